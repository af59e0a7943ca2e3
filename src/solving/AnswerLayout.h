#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace halvory {

// A separator mark shown at the end of a slot row; the row moves right to make room for it.
struct RowMark {
    std::size_t row = 0;
    std::string text;
};

// How an answer text falls into slot rows: one code point per slot, blanks as gaps.
struct AnswerRows {
    std::vector<std::u32string> rows;  // at least as many as the rows asked for
    std::vector<RowMark> marks;
};

// Lays an answer out into rows of at most kMaxRowLength characters. A "-" or "~" inside a
// word breaks it across two rows with a mark at the first; words that fit share a row.
class AnswerLayout {
public:
    static constexpr std::size_t kMaxRowLength = 9;
    static constexpr float kMarkedRowShift = 16.0f;
    static constexpr std::string_view guion = "-";
    static constexpr std::string_view guionTorcido = "~";
    static constexpr std::string_view puntosSuspensivos = "...";

    // The words of the answer, a word's first "-" (else its first "~") split out as a token.
    static std::vector<std::string> Tokenize(std::string_view answer);

    // Rows for `rowCount` authored rows. Authoring faults (a row over the limit, letters lost
    // on the way, more rows than authored) are logged; the layout still comes back.
    static AnswerRows Layout(std::string_view answer, std::size_t rowCount);
    // The same, the faults given back instead of logged.
    static AnswerRows Layout(std::string_view answer, std::size_t rowCount, std::vector<std::string>& faults);

    // What keeps an answer from being shown or typed whole, in words for the log (empty when
    // nothing does): more characters than `keyCount` keys, a word longer than a row, more
    // rows than `rowCount`, a "." no key can type.
    static std::vector<std::string> Check(std::string_view answer, std::size_t rowCount,
                                          std::size_t keyCount);

    // The answer as the player types it: without " ", "~", "-" and ".".
    static std::string CompactSolution(std::string_view answer);
};

}  // namespace halvory
