/*
 * Checks the letters composed for the on-screen keyboard: a key for each answer character, repeats
 * included, with fillers from a fixed alphabet on the rest. Fillers takes the answer back out of a
 * composed keyboard, so that the remainder can be judged alone. The other tests cover the
 * arrangement changing between calls and an answer with more characters than there are keys.
 */
#include "solving/KeyboardLetters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "solving/LogLines.h"

namespace halvory {
namespace {

// Removes each answer character once; what is left must be fillers.
std::vector<std::string> Fillers(std::vector<std::string> keys, const std::vector<std::string>& answer) {
    for (const std::string& ch : answer) {
        auto at = std::find(keys.begin(), keys.end(), ch);
        EXPECT_NE(at, keys.end()) << "no key for " << ch;
        // erase(end()) is undefined behaviour, so a missing character is reported above and then
        // skipped.
        if (at != keys.end())
            keys.erase(at);
    }
    return keys;
}

TEST(KeyboardLetters, AnswerCharactersPlusFillers) {
    struct Case {
        const char* solution;
        std::vector<std::string> characters;
    };
    const Case cases[] = {
        {"DOGS", {"D", "O", "G", "S"}},
        {"BALL", {"B", "A", "L", "L"}},                    // a repeated letter gets two keys
        {"Ñandú7+", {"Ñ", "a", "n", "d", "ú", "7", "+"}},  // own case, accents, digits and signs
    };
    for (const Case& c : cases) {
        const auto keys = KeyboardLetters::Compose(c.solution, 16);
        ASSERT_EQ(keys.size(), 16u) << c.solution;
        for (const std::string& filler : Fillers(keys, c.characters)) {
            // One byte is a whole character here, so filler[0] below loses nothing. DOGS on 16
            // keys leaves 12 of these.
            ASSERT_EQ(filler.size(), 1u);
            EXPECT_NE(KeyboardLetters::kFillerAlphabet.find(filler[0]), std::string_view::npos) << filler;
        }
    }
}

TEST(KeyboardLetters, NewArrangementEachTime) {
    std::set<std::vector<std::string>> seen;
    for (int i = 0; i < 5; ++i)
        seen.insert(KeyboardLetters::Compose("DOGS", 16));
    // The set drops duplicates, so five entries mean that no two arrangements were equal.
    EXPECT_EQ(seen.size(), 5u);
}

TEST(KeyboardLetters, LongerThanKeyboardIsLoggedAndCut) {
    test::LogLines log;
    const auto keys = KeyboardLetters::Compose("ABCDEFGHIJ", 8);
    EXPECT_EQ(keys.size(), 8u);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0], "El nivel ABCDEFGHIJ tiene el nombre demasiado largo para las 8 teclas que hay");
    for (const std::string& key : keys)
        EXPECT_NE(std::string("ABCDEFGHIJ").find(key), std::string::npos);
}

}  // namespace
}  // namespace halvory
