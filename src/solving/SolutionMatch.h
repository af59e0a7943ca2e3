#pragma once

#include <string>
#include <string_view>

namespace halvory {

// Whole-text comparisons of a typed or chatted answer with the compacted solution. Case
// follows en-US rules, per code point; accents count.
class SolutionMatch {
public:
    // Ignores case, blanks, "-", "." and the difference between "Ñ" and "N".
    static bool IsSolutionMatch(std::string_view compactedSolution, std::string_view userInput);
    // The two sides IsSolutionMatch compares, for a caller that judges many inputs against
    // one solution.
    static std::u32string MatchForm(std::string_view compactedSolution);
    static std::u32string InputMatchForm(std::string_view userInput);
    // The same for input already composed (NFC) and decoded.
    static std::u32string ComposedInputMatchForm(std::u32string_view composedInput);
    // Ignores case, blanks, "-", "~" and ".".
    static bool IsWholeSolution(std::string_view compactedSolution, std::string_view playerInput);
};

}  // namespace halvory
