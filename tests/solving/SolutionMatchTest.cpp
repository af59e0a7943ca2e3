#include "solving/SolutionMatch.h"

#include <gtest/gtest.h>

namespace halvory {
namespace {

struct MatchCase {
    const char* solution;  // compacted
    const char* input;
    bool isSolutionMatch;
    bool isWholeSolution;
};

TEST(SolutionMatch, ComparesAsTheChatAndTheWholeTextEntryDo) {
    const MatchCase cases[] = {
        {"TREX", "trex", true, true},
        {"TREX", "t-rex", true, true},
        {"TREX", " T R E X ", true, true},
        {"TREX", "T.REX", true, true},
        {"TREX", "T~REX", false, true},  // only the whole-text entry drops "~"
        {"TREX", "TREXX", false, false},
        {"ÑANDÚ", "nandú", true, false},  // "N" for "Ñ" only in the chat comparison
        {"ÑANDÚ", "ñandú", true, true},
        {"ÑANDÚ", "ÑANDU", false, false},      // accents count
        {"CAFÉ", "cafe\xCC\x81", true, true},  // a decomposed accent is the same letter
        {"İSTANBUL", "istanbul", false, false},
        {"ISTANBUL", "istanbul", true, true},  // en-US rules: "i" is "I"
        {"STRASSE", "straße", false, false},   // simple mapping: "ß" stays one letter
        {"", "", true, true},
        {"AB", "", false, false},
    };
    for (const MatchCase& c : cases) {
        EXPECT_EQ(SolutionMatch::IsSolutionMatch(c.solution, c.input), c.isSolutionMatch)
            << c.solution << " / " << c.input;
        EXPECT_EQ(SolutionMatch::IsWholeSolution(c.solution, c.input), c.isWholeSolution)
            << c.solution << " / " << c.input;
    }
}

}  // namespace
}  // namespace halvory
