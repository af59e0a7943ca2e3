// libFuzzer entry for case mapping and composition: answers, ids and chat guesses are
// compared through them, whatever bytes they arrive as.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "platform/text/CaseMap.h"
#include "platform/text/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvory;
    const auto pieces = fuzz::Pieces(fuzz::AsText(data, size), 2);
    const std::string_view text = pieces[0];
    const std::u32string decoded = DecodeUtf8(text);

    // One code point to one code point, always valid UTF-8 out.
    const std::string upper = ToUpper(text), lower = ToLower(text);
    FUZZ_CHECK(IsValidUtf8(upper) && IsValidUtf8(lower));
    FUZZ_CHECK(ToUpper(decoded) == DecodeUtf8(upper));
    FUZZ_CHECK(ToLower(decoded) == DecodeUtf8(lower));
    FUZZ_CHECK(ToUpper(decoded).size() == decoded.size());
    FUZZ_CHECK(ToUpper(upper) == upper);
    FUZZ_CHECK(ToLower(lower) == lower);

    // Comparing ignoring case: reflexive, symmetric, blind to upper-casing.
    const std::string_view other = fuzz::PieceOr(pieces, 1);
    FUZZ_CHECK(EqualsIgnoreCase(text, text));
    FUZZ_CHECK(EqualsIgnoreCase(text, upper));
    FUZZ_CHECK(EqualsIgnoreCase(text, other) == EqualsIgnoreCase(other, text));
    FUZZ_CHECK(EqualsIgnoreCase(text, other) == (ToUpper(text) == ToUpper(other)));

    // Composition: valid out, stable, and ill-formed bytes count as U+FFFD.
    const std::string composed = Nfc(text);
    FUZZ_CHECK(IsValidUtf8(composed));
    FUZZ_CHECK(Nfc(composed) == composed);
    FUZZ_CHECK(Nfc(SanitizeUtf8(text)) == composed);
    FUZZ_CHECK(text.empty() == composed.empty());
    return 0;
}
