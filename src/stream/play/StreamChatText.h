#pragma once

#include <string>
#include <string_view>

#include "connectors/StreamTypes.h"

namespace halvory {

// The text side of judging and showing chat: the clean-up of a guess, the comparison with
// the answer, and making viewer names and colours safe inside rich-text markup.
class StreamChatText {
public:
    // The ten characters taken out of a guess before it is compared.
    static constexpr std::u32string_view kCharactersToIgnoreFromChat = U" ,.-\u00BF?\u00A1!\u00B4'";

    // ToUpper(Trim(text)), in one pass when the text is plain ASCII.
    static std::string UpperTrimmed(std::string_view text);
    // Turkish letters folded, trimmed, upper-cased, the five acute vowels made plain and the
    // ignored characters removed. Nothing else is touched.
    static std::string CleanMessage(std::string_view message);
    // "Á", "É", "Í", "Ó", "Ú" (and their lower-case forms) as plain vowels.
    static std::string FoldAcuteVowels(std::string_view text);
    // A cleaned guess against the compacted answer. The answer's acute vowels are folded as
    // the guess's were, or an answer holding one could never be guessed in chat.
    static bool IsChatAnswer(std::string_view compactedSolution, std::string_view cleanedGuess);

    // A compacted answer made ready once for the many chat lines judged against it: Matches
    // gives IsChatAnswer(answer, CleanMessage(line)), without the answer's Unicode work per
    // line, and a plain ASCII line is judged without any copy.
    class ChatAnswer {
    public:
        ChatAnswer() = default;
        explicit ChatAnswer(std::string_view compactedSolution);
        const std::string& solution() const { return solution_; }
        bool Matches(std::string_view line) const;

    private:
        std::string solution_;
        std::u32string form_;
    };
    // `cache` made ready for `compactedSolution` if it was for another one.
    static const ChatAnswer& Prepared(ChatAnswer& cache, std::string_view compactedSolution);

    // The text as typed when shown inside markup: every "<" is followed by a zero-width
    // space, so no part of it can open or close a tag.
    static std::string EscapeMarkup(std::string_view text);
    // The colour if it is "#" and six hexadecimal digits; white otherwise.
    static std::string SafeColor(std::string_view hexColor);
    // The name in its colour, as rich text that shows the name exactly as typed.
    static std::string ColoredName(std::string_view name, std::string_view hexColor);

    // The small mark a board shows before a viewer's name: two letters in the platform's colour.
    struct PlatformTag {
        std::string_view letters;
        std::string_view color;
    };
    static PlatformTag TagOf(StreamingPlatform platform);
    // That mark as markup, with the space that follows it; empty for no platform.
    static std::string PlatformMark(StreamingPlatform platform);
    // The platform's mark (smaller, bold), a space, then the name in its colour.
    static std::string MarkedName(StreamingPlatform platform, std::string_view name,
                                  std::string_view hexColor = "#FFFFFF");
};

}  // namespace halvory
