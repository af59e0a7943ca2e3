#include "solving/SolutionMatch.h"

#include "platform/text/CaseMap.h"
#include "platform/text/Utf8.h"

namespace halvory {
namespace {

// Upper case without the given characters; "Ñ" read as "N" when asked. Outside text may come
// decomposed, and the content is composed, so both meet in NFC first.
std::u32string CanonicalOfComposed(std::u32string_view composed, std::u32string_view removed,
                                   bool plainEnye) {
    std::u32string out;
    for (char32_t c : ToUpper(composed)) {
        if (removed.find(c) != std::u32string_view::npos)
            continue;
        if (plainEnye && c == U'\u00D1')
            c = U'N';
        out.push_back(c);
    }
    return out;
}

std::u32string Canonical(std::string_view text, std::u32string_view removed, bool plainEnye) {
    return CanonicalOfComposed(DecodeUtf8(Nfc(text)), removed, plainEnye);
}

}  // namespace

bool SolutionMatch::IsSolutionMatch(std::string_view compactedSolution, std::string_view userInput) {
    return MatchForm(compactedSolution) == InputMatchForm(userInput);
}

std::u32string SolutionMatch::MatchForm(std::string_view compactedSolution) {
    return Canonical(compactedSolution, U"", true);
}

std::u32string SolutionMatch::InputMatchForm(std::string_view userInput) {
    return Canonical(userInput, U" -.", true);
}

std::u32string SolutionMatch::ComposedInputMatchForm(std::u32string_view composedInput) {
    return CanonicalOfComposed(composedInput, U" -.", true);
}

bool SolutionMatch::IsWholeSolution(std::string_view compactedSolution, std::string_view playerInput) {
    return Canonical(compactedSolution, U"", false) == Canonical(playerInput, U" -~.", false);
}

}  // namespace halvory
