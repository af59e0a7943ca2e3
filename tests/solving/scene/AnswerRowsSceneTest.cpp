/*
 * Checks how an answer is laid out on the slot rows and which keys the keyboard offers for it.
 * Build makes the scene from a list of answers and opens the first; Open goes to another by its
 * place in that list. RowTexts, Placed and KeyLetters turn slots and keys into strings to compare.
 * Several tests move between levels on one screen, because rows, marks and offsets changed by one
 * level must be right again for the next.
 */
#include <algorithm>

#include "solving/scene/SolvingFixture.h"

namespace halvory::test {
namespace {

using Rows = std::vector<std::string>;

class AnswerRowsScene : public SolvingScene {};

TEST_F(AnswerRowsScene, WordsShareARowOnlyWhenTheyFitInNine) {
    Build({"BLUE WHALE", "DOGS BARK", "ZEBRA"});
    // BLUE WHALE needs 4 + 1 + 5 = 10 slots and is split; DOGS BARK below needs 4 + 1 + 4 = 9 and
    // stays on one row.
    EXPECT_EQ(RowTexts(), (Rows{"BLUE", "WHALE", ""}));
    Open(1);
    EXPECT_EQ(RowTexts(), (Rows{"DOGS_BARK", "", ""}));
    // The gap is shown, without a frame, and no letter ever goes there.
    SlotLetter* gap = Slot(0, 4);
    EXPECT_TRUE(gap->node()->activeInHierarchy());
    EXPECT_FALSE(gap->buttonFrame->enabled());
    screen->Type("dogsbar");
    EXPECT_EQ(gap->GetCurrentLetterPlaced(), "");
    EXPECT_EQ(Slot(0, 5)->GetCurrentLetterPlaced(), "B");
    // Placed skips the gap, so eight characters stand for the nine slots of the row: seven typed
    // letters and a dot for the K.
    EXPECT_EQ(Placed(), "DOGSBAR.");
    EXPECT_FALSE(screen->Click(gap->node()));  // nothing there to press
    Open(2);
    EXPECT_EQ(RowTexts(), (Rows{"ZEBRA", "", ""}));
    EXPECT_FALSE(Slot(1, 0)->node()->activeInHierarchy());
}

TEST_F(AnswerRowsScene, HyphenAndTildeBreakTheRowWithAMark) {
    Build({"T-REX", "BUTTER~FLY", "ICE CREAM"});
    Node* row0 = Find(GameScreenLayout::AnswerPath("Rows/Row0"));
    Node* mark0 = Find(GameScreenLayout::MarkPath(0));
    EXPECT_EQ(RowTexts(), (Rows{"T", "REX", ""}));
    EXPECT_TRUE(mark0->activeInHierarchy());
    EXPECT_EQ(mark0->GetComponent<Text>()->text(), "-");
    // The row moves 16 units aside while its mark shows, and must return to 0 on a level without
    // one.
    EXPECT_EQ(row0->rect().anchoredPosition.x, 16.0f);
    EXPECT_FALSE(Find(GameScreenLayout::MarkPath(1))->activeInHierarchy());
    EXPECT_EQ(panel().currentCompactedSolution(), "TREX");
    const auto keys = KeyLetters();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "-"), 0);

    Open(1);
    EXPECT_EQ(RowTexts(), (Rows{"BUTTER", "FLY", ""}));
    EXPECT_EQ(mark0->GetComponent<Text>()->text(), "...");
    // 6 + 3 letters: the "~" takes no slot of its own.
    EXPECT_EQ(panel().slotsEnabledInThisLevel.size(), 9u);

    // The next level puts the rows back.
    Open(2);
    EXPECT_FALSE(mark0->activeInHierarchy());
    EXPECT_EQ(row0->rect().anchoredPosition.x, 0.0f);
    EXPECT_EQ(RowTexts(), (Rows{"ICE_CREAM", "", ""}));
}

TEST_F(AnswerRowsScene, LongWordKeepsOneRowAndIsLogged) {
    Build({"HIPPOPOTAMUS"});
    EXPECT_EQ(RowTexts(), (Rows{"HIPPOPOTAMUS", "", ""}));
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        "Parece que hay la linea [HIPPOPOTAMUS] en HIPPOPOTAMUS es de más de 9 de largo."),
              errors.end());
    // Still on screen: the row shrinks to the width of nine slots.
    EXPECT_LT(Find(GameScreenLayout::AnswerPath("Rows/Row0"))->rect().localScale.x, 1.0f);
    screen->Type("hippopotamus");
    EXPECT_TRUE(panel().justSolved);
}

TEST_F(AnswerRowsScene, KeyboardHoldsTheAnswerPlusFillersAnewEachTime) {
    Build({"DOGS", "BALL"});
    std::vector<std::vector<std::string>> seen;
    for (int i = 0; i < 4; ++i) {
        Open(0);
        std::vector<std::string> keys = KeyLetters();
        ASSERT_EQ(keys.size(), static_cast<std::size_t>(GameScreenLayout::kKeyCount));
        for (const char* letter : {"D", "O", "G", "S"}) {
            auto at = std::find(keys.begin(), keys.end(), letter);
            ASSERT_NE(at, keys.end()) << letter;
        }
        // Letters are compared in key order, so the same letters in other places count as a new
        // keyboard.
        EXPECT_EQ(std::find(seen.begin(), seen.end(), keys), seen.end()) << "the same keyboard again";
        seen.push_back(keys);
    }
    // Two Ls, two keys: after the first the second still works.
    Open(1);
    // At least two, not exactly two, because a filler may happen to be another L. The checks below
    // therefore count down from the number found.
    ASSERT_GE(EnabledKeyCount("L"), 2);
    const int ls = EnabledKeyCount("L");
    ClickLetters("BAL");
    EXPECT_EQ(EnabledKeyCount("L"), ls - 1);
    ClickLetters("L");
    EXPECT_TRUE(panel().justSolved);
}

}  // namespace
}  // namespace halvory::test
