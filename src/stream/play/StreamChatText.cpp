/*
 * Prepares chat text for two uses: judging a line against the solution, and showing a viewer's
 * name inside rich text. For judging, both sides are brought to one form, with acute accents
 * folded and ignored characters left out. ChatAnswer keeps the solution's form ready, so each line
 * costs only its own clean-up, and its shorter paths have to agree with what CleanMessage would
 * give. For showing, names are escaped and colours checked before they enter a tag.
 */
#include "stream/play/StreamChatText.h"

#include "content/ExtensionMethods.h"
#include "platform/text/Ascii.h"
#include "platform/text/CaseMap.h"
#include "platform/text/Utf8.h"
#include "solving/SolutionMatch.h"

namespace halvory {
namespace {

// Both cases go to the plain capital, so a lower-case accented vowel comes out in upper case even
// where no ToUpper has run. Other letters, such as Ñ, stay as they are.
char32_t PlainVowel(char32_t c) {
    switch (c) {
        case U'\u00C1':
        case U'\u00E1':
            return U'A';
        case U'\u00C9':
        case U'\u00E9':
            return U'E';
        case U'\u00CD':
        case U'\u00ED':
            return U'I';
        case U'\u00D3':
        case U'\u00F3':
            return U'O';
        case U'\u00DA':
        case U'\u00FA':
            return U'U';
        default:
            return c;
    }
}

bool IsAscii(std::string_view text) {
    // A byte of 0x80 or more sets the top bit, and the OR keeps it. Empty text counts as ASCII.
    unsigned char any = 0;
    for (char c : text)
        any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

// Trim on ASCII text.
std::string_view TrimmedAscii(std::string_view text) {
    std::size_t first = 0, last = text.size();
    while (first < last && IsWhiteSpace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && IsWhiteSpace(static_cast<unsigned char>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

}  // namespace

std::string StreamChatText::FoldAcuteVowels(std::string_view text) {
    // Chat may deliver decomposed accents; the content is composed.
    std::u32string chars = DecodeUtf8(Nfc(text));
    for (char32_t& c : chars)
        c = PlainVowel(c);
    return EncodeUtf8(chars);
}

std::string StreamChatText::CleanMessage(std::string_view message) {
    const std::string folded = ExtensionMethods::ReplaceTurkishCharacters(message);
    // Composition has to come before PlainVowel, which knows only the composed letters: an O
    // followed by a combining acute would otherwise keep its mark. With both steps "canción"
    // becomes CANCION.
    std::u32string chars = DecodeUtf8(Nfc(ToUpper(Trim(folded))));
    std::u32string out;
    out.reserve(chars.size());
    for (char32_t c : chars) {
        c = PlainVowel(c);
        if (kCharactersToIgnoreFromChat.find(c) == std::u32string_view::npos)
            out.push_back(c);
    }
    return EncodeUtf8(out);
}

bool StreamChatText::IsChatAnswer(std::string_view compactedSolution, std::string_view cleanedGuess) {
    return SolutionMatch::IsSolutionMatch(FoldAcuteVowels(compactedSolution), cleanedGuess);
}

std::string StreamChatText::UpperTrimmed(std::string_view text) {
    if (!IsAscii(text))
        return ToUpper(TrimView(text));
    const std::string_view trimmed = TrimmedAscii(text);
    std::string out(trimmed);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - ('a' - 'A'));
    }
    return out;
}

StreamChatText::ChatAnswer::ChatAnswer(std::string_view compactedSolution)
    : solution_(compactedSolution), form_(SolutionMatch::MatchForm(FoldAcuteVowels(compactedSolution))) {}

bool StreamChatText::ChatAnswer::Matches(std::string_view line) const {
    if (!IsAscii(line)) {
        // Composition leaves alone a text whose code points all lie below U+0300, where the
        // combining marks begin: such a line, most accented chat, needs neither Nfc pass.
        std::string folded;
        std::string_view text = line;
        // The Turkish capital and dotless I both start with this byte.
        if (line.find('\xC4') != std::string_view::npos) {
            folded = ExtensionMethods::ReplaceTurkishCharacters(line);
            text = folded;
        }
        std::u32string chars = DecodeUtf8(ToUpper(TrimView(text)));
        for (char32_t& c : chars) {
            // CleanMessage starts again from the untouched line, so the vowels already folded in
            // chars do not matter.
            if (c >= U'\u0300')
                return form_ == SolutionMatch::InputMatchForm(CleanMessage(line));
            c = PlainVowel(c);
        }
        std::erase_if(chars, [](char32_t c) {
            return kCharactersToIgnoreFromChat.find(c) != std::u32string_view::npos;
        });
        return form_ == SolutionMatch::ComposedInputMatchForm(chars);
    }
    // On ASCII the clean-up and the match form come down to: trim, upper-case a to z, and
    // leave out the ignored characters (the match form's " -." are among them).
    std::size_t matched = 0;
    for (const char byte : TrimmedAscii(line)) {
        char32_t c = static_cast<unsigned char>(byte);
        if (c >= U'a' && c <= U'z')
            c -= U'a' - U'A';
        if (kCharactersToIgnoreFromChat.find(c) != std::u32string_view::npos)
            continue;
        // With the form SOL, "s-o l" matches. "sola" fails at its last letter, because matched is
        // already 3, and "so" ends with matched at 2 and fails the final test.
        if (matched == form_.size() || form_[matched] != c)
            return false;
        ++matched;
    }
    return matched == form_.size();
}

const StreamChatText::ChatAnswer& StreamChatText::Prepared(ChatAnswer& cache,
                                                           std::string_view compactedSolution) {
    // The form is rebuilt only when the solution differs, so this can be asked for every chat
    // line. The result refers to the caller's cache and must not outlive it.
    if (cache.solution() != compactedSolution)
        cache = ChatAnswer(compactedSolution);
    return cache;
}

std::string StreamChatText::EscapeMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out.push_back(c);
        // The zero-width space keeps a name such as "<b>" from being read as a tag, yet it looks
        // the same. Going byte by byte is enough, since '<' does not occur inside a longer UTF-8
        // sequence.
        if (c == '<')
            out += "\u200B";
    }
    return out;
}

std::string StreamChatText::SafeColor(std::string_view hexColor) {
    // Only '#' and six hex digits pass, because the value is placed inside a tag, which a stray
    // '>' would end early. "#12AB3" is one digit short and gives white.
    if (hexColor.size() == 7 && hexColor[0] == '#') {
        bool hex = true;
        for (std::size_t i = 1; i < 7; ++i)
            hex = hex && HexValue(hexColor[i]) >= 0;
        if (hex)
            return std::string(hexColor);
    }
    return "#FFFFFF";
}

std::string StreamChatText::ColoredName(std::string_view name, std::string_view hexColor) {
    return "<color=" + SafeColor(hexColor) + ">" + EscapeMarkup(name) + "</color>";
}

StreamChatText::PlatformTag StreamChatText::TagOf(StreamingPlatform platform) {
    switch (platform) {
        case StreamingPlatform::Twitch:
            return {"TW", "#A970FF"};
        case StreamingPlatform::Youtube:
            return {"YT", "#FF4E45"};
        case StreamingPlatform::Kick:
            return {"KI", "#53FC18"};
        case StreamingPlatform::Tiktok:
            return {"TT", "#25F4EE"};
        default:
            return {"", "#FFFFFF"};
    }
}

std::string StreamChatText::PlatformMark(StreamingPlatform platform) {
    const PlatformTag tag = TagOf(platform);
    std::string out;
    // A platform without letters gives an empty mark, without the trailing space, so the name
    // stands alone.
    if (!tag.letters.empty()) {
        out += "<size=75%><b><color=";
        out += tag.color;
        out += ">";
        out += tag.letters;
        out += "</color></b></size> ";
    }
    return out;
}

std::string StreamChatText::MarkedName(StreamingPlatform platform, std::string_view name,
                                       std::string_view hexColor) {
    return PlatformMark(platform) + ColoredName(name, hexColor);
}

}  // namespace halvory
