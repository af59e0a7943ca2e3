#include "connectors/twitch/TwitchChatParser.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "connectors/ChatText.h"
#include "platform/text/CaseMap.h"
#include "platform/text/Utf8.h"

namespace halvory::TwitchChatParser {
namespace {

bool IsAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');  // \t \n \v \f \r
}

std::string_view TrimAscii(std::string_view text) {
    while (!text.empty() && IsAsciiSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsAsciiSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Tag values escape ";", spaces and backslashes.
std::string UnescapeTagValue(std::string_view value) {
    if (value.find('\\') == std::string_view::npos)
        return std::string(value);
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            if (value[i] != '\\')
                out += value[i];
            continue;
        }
        const char next = value[++i];
        switch (next) {
            case 's':
                out += ' ';
                break;
            case ':':
                out += ';';
                break;
            case 'r':
                out += '\r';
                break;
            case 'n':
                out += '\n';
                break;
            default:
                out += next;
        }
    }
    return out;
}

bool IsHexColour(std::string_view value) {
    if (value.size() != 7 || value[0] != '#')
        return false;
    for (char c : value.substr(1)) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex)
            return false;
    }
    return true;
}

// The highest rank whose badge name stands before any '/' of the tag: one pass over the few
// '/' instead of a search of the whole tag per rank.
ViewerRank RankOfBadges(std::string_view tag) {
    bool mod = false, vip = false, sub = false;
    for (std::size_t slash = tag.find('/'); slash != std::string_view::npos;
         slash = tag.find('/', slash + 1)) {
        const std::string_view before = tag.substr(0, slash);
        if (before.ends_with("broadcaster"))
            return ViewerRank::Streamer;
        mod = mod || before.ends_with("moderator");
        vip = vip || before.ends_with("vip");
        sub = sub || before.ends_with("founder") || before.ends_with("subscriber");
    }
    if (mod)
        return ViewerRank::Mod;
    if (vip)
        return ViewerRank::Vip;
    return sub ? ViewerRank::Sub : ViewerRank::Viewer;
}

// One of the four tags we read, by its first letter (the caller has looked at it).
void ReadTag(std::string_view tag, ChatMessage& out) {
    switch (tag[0]) {
        case 'b':
            if (tag.starts_with("badges=")) {
                const ViewerRank rank = RankOfBadges(tag);
                if (rank != ViewerRank::Viewer)
                    out.viewerRank = rank;
            } else if (tag.starts_with("bits=")) {
                const std::string_view value = tag.substr(5);
                int32_t bits = 0;
                const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), bits);
                if (ec == std::errc() && end == value.data() + value.size())
                    out.donation = bits;
            }
            break;
        case 'c':
            // Anything but "#RRGGBB" keeps the colour, so a hostile value never reaches markup.
            if (tag.starts_with("color=") && IsHexColour(tag.substr(6)))
                out.hexColor.assign(tag.substr(6));
            break;
        default:
            if (tag.starts_with("display-name=")) {
                const std::string_view value = tag.substr(13);
                if (value.empty())
                    out.displayName.clear();
                else if (value.find('\\') == std::string_view::npos)
                    out.displayName = ToUpper(TrimAscii(value));
                else
                    out.displayName = ToUpper(TrimAscii(UnescapeTagValue(value)));
            }
    }
}

// The tags are most of a line's bytes and few of them matter: the ';' between them and the
// space after them are found sixteen bytes at a time, and only a tag whose first letter could
// be one we read is looked at. Returns where the tags end (npos: no space, so no line).
// `emotes` gets the first emotes tag's value, so the tags are not searched again for it.
std::size_t ReadTags(std::string_view line, std::size_t from, ChatMessage& out, std::string_view& emotes) {
    const char* const data = line.data();
    const std::size_t size = line.size();
    std::size_t tagStart = from;
    bool emotesSeen = false;
    auto tagEndsAt = [&](std::size_t at) {
        if (at > tagStart) {
            const char first = data[tagStart];
            const std::string_view tag(data + tagStart, at - tagStart);
            if (first == 'b' || first == 'c' || first == 'd') {
                ReadTag(tag, out);
            } else if (first == 'e' && !emotesSeen && tag.starts_with("emotes=")) {
                emotes = tag.substr(7);
                emotesSeen = true;
            }
        }
        tagStart = at + 1;
    };
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i semis = _mm_set1_epi8(';');
    const __m128i spaces = _mm_set1_epi8(' ');
    // Two blocks a step: a line's tags are thirty blocks or so, and the step costs more than a tag.
    for (; i + 32 <= size; i += 32) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 16));
        const std::uint32_t semi = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, semis))) |
                                   static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, semis)))
                                       << 16;
        const std::uint32_t space =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, spaces))) |
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, spaces))) << 16;
        // Tags end at the first space: only the ';' before it count.
        const std::uint32_t before = space ? (space & (0u - space)) - 1 : 0xFFFFFFFFu;
        for (std::uint32_t found = semi & before; found; found &= found - 1)
            tagEndsAt(i + static_cast<std::size_t>(std::countr_zero(found)));
        if (space) {
            const std::size_t end = i + static_cast<std::size_t>(std::countr_zero(space));
            tagEndsAt(end);
            return end;
        }
    }
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const unsigned semi = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, semis)));
        const unsigned space = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, spaces)));
        const unsigned before = space ? (space & (0u - space)) - 1 : 0xFFFFu;
        for (unsigned found = semi & before; found; found &= found - 1)
            tagEndsAt(i + static_cast<std::size_t>(std::countr_zero(found)));
        if (space) {
            const std::size_t end = i + static_cast<std::size_t>(std::countr_zero(space));
            tagEndsAt(end);
            return end;
        }
    }
#endif
    for (; i < size; ++i) {
        if (data[i] == ' ') {
            tagEndsAt(i);
            return i;
        }
        if (data[i] == ';')
            tagEndsAt(i);
    }
    return std::string_view::npos;
}

// "\x01ACTION text\x01" is how a /me line travels; the text is what was said.
std::string_view StripAction(std::string_view text) {
    constexpr std::string_view kAction =
        "\x01"
        "ACTION ";
    if (text.starts_with(kAction)) {
        text.remove_prefix(kAction.size());
        if (!text.empty() && text.back() == '\x01')
            text.remove_suffix(1);
    }
    return text;
}

}  // namespace

bool ShouldIgnoreUser(std::string_view upperName) {
    return upperName == "NIGHTBOT" || upperName == "STREAMELEMENTS";
}

std::string RemoveEmotes(std::string_view text, std::string_view emotesTag) {
    // Reused, so a line with emotes allocates only the text it keeps.
    thread_local std::vector<std::pair<std::size_t, std::size_t>> places;
    places.clear();
    while (!emotesTag.empty()) {
        const std::size_t slash = emotesTag.find('/');
        std::string_view group = emotesTag.substr(0, slash);
        emotesTag = slash == std::string_view::npos ? std::string_view() : emotesTag.substr(slash + 1);
        const std::size_t colon = group.find(':');
        if (colon == std::string_view::npos || colon == 0)
            continue;
        group.remove_prefix(colon + 1);
        while (!group.empty()) {
            const std::size_t comma = group.find(',');
            const std::string_view place = group.substr(0, comma);
            group = comma == std::string_view::npos ? std::string_view() : group.substr(comma + 1);
            std::size_t from = 0, to = 0;
            const char* end = place.data() + place.size();
            const auto [dash, e1] = std::from_chars(place.data(), end, from);
            if (e1 != std::errc() || dash == end || *dash != '-')
                continue;
            const auto [last, e2] = std::from_chars(dash + 1, end, to);
            if (e2 == std::errc() && last == end && from <= to)
                places.emplace_back(from, to);
        }
    }
    if (places.empty())
        return std::string(text);
    // The places as runs of code points in order: touching or overlapping places are one cut.
    std::sort(places.begin(), places.end());
    std::size_t runs = 0;
    for (const auto& place : places) {
        if (runs > 0 && (place.first == 0 || place.first - 1 <= places[runs - 1].second))
            places[runs - 1].second = std::max(places[runs - 1].second, place.second);
        else
            places[runs++] = place;
    }
    places.resize(runs);
    std::size_t i = 0, index = 0;
    // Moves to code point `target` (or the end), stepping by lead bytes as the chat counts them.
    auto advanceTo = [&](std::size_t target) {
        while (index < target && i < text.size()) {
            const auto lead = static_cast<unsigned char>(text[i]);
            const std::size_t length = lead < 0x80         ? 1
                                       : (lead >> 5) == 6  ? 2
                                       : (lead >> 4) == 14 ? 3
                                       : (lead >> 3) == 30 ? 4
                                                           : 1;
            i += std::min(length, text.size() - i);
            ++index;
        }
    };
    // Each cut leaves one blank; then runs of blanks fold to one and a trailing one goes.
    std::string out;
    out.reserve(text.size());
    std::size_t kept = 0;
    for (const auto& [from, to] : places) {
        advanceTo(from);
        if (i == text.size())
            break;
        out.append(text.substr(kept, i - kept));
        out += ' ';
        advanceTo(to == SIZE_MAX ? to : to + 1);
        kept = i;
    }
    out.append(text.substr(kept));
    std::size_t length = 0;
    for (const char c : out) {
        if (c != ' ' || (length > 0 && out[length - 1] != ' '))
            out[length++] = c;
    }
    if (length > 0 && out[length - 1] == ' ')
        --length;
    out.resize(length);
    return out;
}

std::string RemoveMessageBitTexts(std::string_view message) {
    // "Cheer" and its digits go; then runs of two or more of "\t\n\f\r " become one space.
    constexpr std::string_view kCheer = "Cheer";
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::string text;
    text.reserve(message.size());
    for (std::size_t i = 0; i < message.size();) {
        const std::size_t hit = message.find(kCheer, i);
        if (hit == std::string_view::npos) {
            text.append(message.substr(i));
            break;
        }
        std::size_t end = hit + kCheer.size();
        while (end < message.size() && digit(message[end]))
            ++end;
        // "Cheer" has no overlap with itself, so the next match cannot start inside this one.
        text.append(message.substr(i, (end == hit + kCheer.size() ? end : hit) - i));
        i = end;
    }
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t run = i;
        while (run < text.size() && space(text[run]))
            ++run;
        if (run - i >= 2) {
            text[kept++] = ' ';
            i = run;
        } else {
            text[kept++] = text[i++];
        }
    }
    text.resize(kept);
    return Trim(text);
}

std::string OptimizeMessage(std::string_view message) {
    std::string_view view = message;
    while (view.size() >= 2 && view[0] == '!' && view[1] == '!')
        view.remove_prefix(1);
    // "! x" is "!x": the "!" stands in front of the rest, trimmed; the rest is cut as a view
    // and copied once at the end.
    const bool joined = view.size() > 1 && view[0] == '!' && view[1] == ' ';
    std::string_view body = ChatText::WithoutTrailingSupplementary(joined ? TrimView(view.substr(1)) : view);
    const bool command = joined || (!body.empty() && body[0] == '!');
    // A joined body already starts with no white space, and "!" is none: trimming "!" + body
    // is trimming the body.
    body = TrimView(body);
    std::string out;
    out.reserve(body.size() + 1);
    if (joined)
        out += '!';
    if (command)
        AppendLower(out, body);
    else
        out.append(body);
    return out;
}

std::string_view SecondField(std::string_view line) {
    std::size_t start = 0;
    if (!line.empty() && line[0] == '@') {
        start = line.find(' ');
        if (start == std::string_view::npos)
            return {};
        ++start;
    }
    const std::size_t space = line.find(' ', start);
    if (space == std::string_view::npos)
        return {};
    const std::size_t end = line.find(' ', space + 1);
    return line.substr(space + 1, end == std::string_view::npos ? std::string_view::npos : end - space - 1);
}

IrcParts SplitIrcLine(std::string_view line) {
    IrcParts parts;
    auto word = [&line]() {
        const std::size_t space = line.find(' ');
        const std::string_view w = line.substr(0, space);
        line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        while (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
        return w;
    };
    if (line.starts_with('@'))
        parts.tags = word().substr(1);
    if (line.starts_with(':'))
        parts.prefix = word().substr(1);
    parts.command = word();
    if (!line.empty() && !line.starts_with(':'))
        parts.target = word();
    if (line.starts_with(':'))
        parts.trailing = line.substr(1);
    return parts;
}

std::string_view TagValue(std::string_view tags, std::string_view name) {
    while (!tags.empty()) {
        const std::size_t semi = tags.find(';');
        const std::string_view tag = tags.substr(0, semi);
        if (tag.size() > name.size() && tag.starts_with(name) && tag[name.size()] == '=')
            return tag.substr(name.size() + 1);
        if (semi == std::string_view::npos)
            break;
        tags.remove_prefix(semi + 1);
    }
    return {};
}

std::string_view PrefixNick(std::string_view prefix) {
    return prefix.substr(0, prefix.find('!'));
}

Result ParseChatInput(std::string_view line) {
    Result result;
    ChatMessage& out = result.message;
    std::string_view rest = line;
    std::string_view emotes;
    if (!rest.empty() && rest[0] == '@') {
        const std::size_t end = ReadTags(rest, 1, out, emotes);
        if (end == std::string_view::npos)
            return result;
        rest.remove_prefix(end + 1);
        while (!rest.empty() && rest[0] == ' ')
            rest.remove_prefix(1);
    }
    // ":login!user@host PRIVMSG #channel :text"
    if (rest.empty() || rest[0] != ':')
        return result;
    rest.remove_prefix(1);
    const std::size_t prefixEnd = rest.find(' ');
    if (prefixEnd == std::string_view::npos)
        return result;
    const std::string_view prefix = rest.substr(0, prefixEnd);
    const std::string_view login = TrimAscii(prefix.substr(0, prefix.find('!')));
    rest.remove_prefix(prefixEnd + 1);
    if (!rest.starts_with("PRIVMSG #"))
        return result;
    // "PRIVMSG #" holds no " :", so the search starts after it.
    const std::size_t textStart = rest.find(" :", 9);
    if (textStart == std::string_view::npos)
        return result;
    std::string_view text = StripAction(rest.substr(textStart + 2));
    // An emote is a picture in the chat, not a word of the guess; a word typed as text has no place here.
    std::string withoutEmotes;
    if (!emotes.empty()) {
        withoutEmotes = RemoveEmotes(text, emotes);
        text = withoutEmotes;
    }

    std::string username = ToUpper(login);
    if (username.empty())
        return result;
    if (ShouldIgnoreUser(username)) {
        result.kind = LineKind::Ignored;
        return result;
    }

    if (IsValidUtf8(text)) {
        out.message = out.donation > 0 ? OptimizeMessage(RemoveMessageBitTexts(text)) : OptimizeMessage(text);
    } else {
        const std::string valid = SanitizeUtf8(text);
        out.message =
            out.donation > 0 ? OptimizeMessage(RemoveMessageBitTexts(valid)) : OptimizeMessage(valid);
    }
    out.username = std::move(username);
    result.kind = LineKind::Chat;
    return result;
}

}  // namespace halvory::TwitchChatParser
