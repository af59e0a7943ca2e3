/*
 * Checks how an answer is broken into words, placed on rows of at most 9 characters and reported
 * when it doesn't fit. The parameterized cases compare rows and separator marks, while the single
 * tests cover tokenizing, the logged errors and the compact form. Check is tested on its own and
 * then against a reference built from the other functions. LogLines collects the logged errors, so
 * a test can demand an exact message or none at all.
 */
#include "solving/AnswerLayout.h"

#include <gtest/gtest.h>

#include "platform/text/Utf8.h"
#include "solving/LogLines.h"

namespace halvory {
namespace {

// The layout holds its rows decoded, one element per character; they are encoded again to compare
// with plain literals.
std::vector<std::string> Rows(const AnswerRows& layout) {
    std::vector<std::string> out;
    for (const auto& row : layout.rows)
        out.push_back(EncodeUtf8(row));
    return out;
}

struct LayoutCase {
    const char* answer;
    std::vector<std::string> rows;  // padded to three rows
    // The row of the word before the separator, and the text shown there: "-" for a hyphen and
    // "..." for "~".
    std::vector<std::pair<std::size_t, std::string>> marks;
};

class AnswerLayoutRows : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(AnswerLayoutRows, PlacesWordsAndMarks) {
    const LayoutCase& c = GetParam();
    // Must exist before Layout runs in order to catch its errors.
    test::LogLines log;
    const AnswerRows layout = AnswerLayout::Layout(c.answer, 3);
    EXPECT_EQ(Rows(layout), c.rows);
    std::vector<std::pair<std::size_t, std::string>> marks;
    for (const auto& m : layout.marks)
        marks.emplace_back(m.row, m.text);
    EXPECT_EQ(marks, c.marks);
    // The streamed part is evaluated only when the check fails, so front is not called on an empty
    // list.
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
}

// A word joins the current row if the row, one gap and the word come to 9 or less. "A BB CCC" is 8
// long, and DDDD would make 13, so it opens row 1; there 4 + 1 + 5 = 10 sends EEEEE to row 2.
// "CAFÉ CAFÉ" is 9 characters but 11 bytes in UTF-8, so counting bytes would break it.
INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerLayoutRows,
    ::testing::Values(
        // 4 + 1 + 5 > 9: the second word opens row 1; 4 + 1 + 4 = 9 shares row 0 with a gap.
        LayoutCase{"BLUE WHALE", {"BLUE", "WHALE", ""}, {}},
        LayoutCase{"DOGS BARK", {"DOGS BARK", "", ""}, {}},
        LayoutCase{"SPIDERMAN", {"SPIDERMAN", "", ""}, {}}, LayoutCase{"T-REX", {"T", "REX", ""}, {{0, "-"}}},
        LayoutCase{"BUTTER~FLY", {"BUTTER", "FLY", ""}, {{0, "..."}}},
        // Only the first hyphen of a word splits; later words still fill the current row.
        LayoutCase{"ICE CREAM-CONE", {"ICE CREAM", "CONE", ""}, {{0, "-"}}},
        LayoutCase{"UP AND DOWN", {"UP AND", "DOWN", ""}, {}},
        LayoutCase{"A BB CCC DDDD EEEEE", {"A BB CCC", "DDDD", "EEEEE"}, {}},
        // Accented letters and "Ñ" are one character each.
        LayoutCase{"ÑANDÚ AZUL", {"ÑANDÚ", "AZUL", ""}, {}},
        LayoutCase{"CAFÉ CAFÉ", {"CAFÉ CAFÉ", "", ""}, {}},
        LayoutCase{"TIC-TAC TOE", {"TIC", "TAC TOE", ""}, {{0, "-"}}}));

// A hyphen is taken before "~" even if it comes later in the word, and the rest after the first
// split stays whole. Two blanks in a row leave an empty token between them, and tabs around a
// token are trimmed.
TEST(AnswerLayout, TokenizeSplitsFirstSeparatorAndTrims) {
    EXPECT_EQ(AnswerLayout::Tokenize("A-B-C"), (std::vector<std::string>{"A", "-", "B-C"}));
    EXPECT_EQ(AnswerLayout::Tokenize("A~B-C"), (std::vector<std::string>{"A~B", "-", "C"}));
    EXPECT_EQ(AnswerLayout::Tokenize("X  Y"), (std::vector<std::string>{"X", "", "Y"}));
    EXPECT_EQ(AnswerLayout::Tokenize("AB\t-\tCD"), (std::vector<std::string>{"AB", "-", "CD"}));
}

TEST(AnswerLayout, LongWordKeepsOneRowAndLogs) {
    test::LogLines log;
    // A word of 12 letters is neither cut nor wrapped; it overflows its row and one error is
    // logged.
    const AnswerRows layout = AnswerLayout::Layout("HIPPOPOTAMUS", 3);
    EXPECT_EQ(Rows(layout), (std::vector<std::string>{"HIPPOPOTAMUS", "", ""}));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0],
              "Parece que hay la linea [HIPPOPOTAMUS] en HIPPOPOTAMUS es de más de 9 de largo.");
}

TEST(AnswerLayout, LostWordsAndMissingRowsAreReported) {
    // Words without a row are dropped, and the loss is noticed by comparing the letters placed
    // with those of the answer.
    test::LogLines log;
    // The fourth word finds no row: the row counter stops at 2.
    const AnswerRows layout = AnswerLayout::Layout("AAAAA BBBBB CCCCC DDDDD", 3);
    EXPECT_EQ(Rows(layout), (std::vector<std::string>{"AAAAA", "BBBBB", "CCCCC"}));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0],
              "Texto no se ha generado correctamente. Es AAAAABBBBBCCCCC en lugar de AAAAABBBBBCCCCCDDDDD");

    // Cleared so that the count below covers the second layout alone.
    log.errors.clear();
    const AnswerRows twoRows = AnswerLayout::Layout("AAAAA BBBBB CCCCC", 2);
    // Three rows come back although two were allowed; the shortage is reported in the log and not
    // by cutting the result.
    EXPECT_EQ(twoRows.rows.size(), 3u);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("necesita 3 filas y solo hay 2"), std::string::npos);
}

// The check a content author gets before a player meets the answer.
TEST(AnswerLayout, CheckNamesWhatCannotBeShownOrTyped) {
    struct Case {
        const char* answer;
        std::vector<std::string> found;  // a piece of each problem, in order
    };
    // The first failing answer has 7 + 7 + 7 + 1 = 22 letters for 21 keys. HIPPOPOTAMUS gives two
    // problems, the check's own first and then the layout's, so the order of the pieces matters.
    const Case cases[] = {
        {"ÉLÉPHANT", {}},
        {"CAFÉ AU LAIT", {}},
        {"T-REX", {}},
        {"ABCDEFG HIJKLMN OPQRSTU V", {"has 22 letters to type and the keyboard has 21 keys"}},
        {"HIPPOPOTAMUS", {"the word HIPPOPOTAMUS is longer than a row of 9", "de más de 9 de largo"}},
        {"AAAAA BBBBB CCCCC DDDDD", {"Texto no se ha generado"}},
        {"SR. NOBODY", {"holds a \".\""}},
    };
    test::LogLines log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const std::vector<std::string> problems = AnswerLayout::Check(c.answer, 3, 21);
        // Ends the test on a wrong number of problems, since the loop below indexes both lists
        // together.
        ASSERT_EQ(problems.size(), c.found.size()) << (problems.empty() ? "" : problems[0]);
        for (std::size_t i = 0; i < problems.size(); ++i)
            EXPECT_NE(problems[i].find(c.found[i]), std::string::npos) << problems[i];
    }
    EXPECT_TRUE(log.errors.empty()) << "the check reports, it does not log";
}

// Plain answers are checked on lengths alone; what they give must be what the layout itself
// finds. Words of every length around a row's limit, blanks doubled and at the ends.
TEST(AnswerLayout, CheckOfPlainAnswersAgreesWithTheLayout) {
    // Lengths 0, 1, 3, 4, 5, 8, 9 and 10, on both sides of the limit of 9. The empty word produces
    // the doubled blanks and those at the ends.
    const std::vector<std::string> words = {"",      "A",        "BCD",       "EFGH",
                                            "IJKLM", "NOPQRSTU", "VWXYZABCD", "EFGHIJKLMN"};
    // Spells out the full path: letters against keys, then overlong tokens, then whatever the
    // layout finds. This overload of Layout appends to the given list instead of logging. The
    // lists are compared whole, so the order of these steps is part of what is tested.
    auto reference = [](const std::string& answer, std::size_t rows, std::size_t keys) {
        std::vector<std::string> problems;
        const std::size_t letters = CodePointLength(AnswerLayout::CompactSolution(answer));
        if (letters > keys) {
            problems.push_back(answer + " has " + std::to_string(letters) +
                               " letters to type and the keyboard has " + std::to_string(keys) + " keys");
        }
        for (const std::string& token : AnswerLayout::Tokenize(answer)) {
            if (CodePointLength(token) > AnswerLayout::kMaxRowLength)
                problems.push_back("the word " + token + " is longer than a row of 9");
        }
        AnswerLayout::Layout(answer, rows, problems);
        return problems;
    };
    test::LogLines log;
    std::size_t checked = 0, withProblems = 0;
    for (std::size_t a = 0; a < words.size(); ++a) {
        for (std::size_t b = 0; b < words.size(); ++b) {
            for (std::size_t c = 0; c < words.size(); ++c) {
                // Takes 0, 3 and 6, where 0 stands for no fourth word. With three row counts and
                // two keyboards this makes 8 * 8 * 8 * 3 * 3 * 2 = 9,216 comparisons.
                for (std::size_t d = 0; d < words.size(); d += 3) {
                    std::string answer = words[a] + " " + words[b] + " " + words[c];
                    if (d > 0)
                        answer += " " + words[d];
                    for (std::size_t rows = 1; rows <= 3; ++rows) {
                        for (std::size_t keys : {10u, 21u}) {
                            const auto expected = reference(answer, rows, keys);
                            ASSERT_EQ(AnswerLayout::Check(answer, rows, keys), expected)
                                << "'" << answer << "' in " << rows << " rows, " << keys << " keys";
                            ++checked;
                            withProblems += expected.empty() ? 0 : 1;
                        }
                    }
                }
            }
        }
    }
    // Makes sure that the sweep met answers with problems and answers without; otherwise the
    // agreement would prove little.
    EXPECT_GT(withProblems, 0u);
    EXPECT_LT(withProblems, checked);
    EXPECT_TRUE(log.errors.empty());
}

// Blanks, dots, "~" and hyphens go, while case and accented letters stay as they are. Here every
// hyphen is dropped, not just the first of a word.
TEST(AnswerLayout, CompactSolutionDropsBlanksAndSeparators) {
    EXPECT_EQ(AnswerLayout::CompactSolution("T-REX"), "TREX");
    EXPECT_EQ(AnswerLayout::CompactSolution("Sr. ÑU~ES - X"), "SrÑUESX");
    EXPECT_EQ(AnswerLayout::CompactSolution(""), "");
}

}  // namespace
}  // namespace halvory
