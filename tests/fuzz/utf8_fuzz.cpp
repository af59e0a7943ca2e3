// libFuzzer entry for the UTF-8 helpers: every chat line, sheet and reply passes through them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "platform/text/Utf8.h"

namespace {

bool IsScalar(char32_t c) {
    return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvory;
    const std::string_view text = fuzz::AsText(data, size);

    // Sanitised text is valid, keeps valid text byte for byte and re-decodes to the same code points.
    const std::u32string decoded = DecodeUtf8(text);
    const std::string clean = SanitizeUtf8(text);
    FUZZ_CHECK(IsValidUtf8(clean));
    FUZZ_CHECK(DecodeUtf8(clean) == decoded);
    FUZZ_CHECK(EncodeUtf8(decoded) == clean);
    FUZZ_CHECK(!IsValidUtf8(text) || clean == text);
    for (char32_t c : decoded)
        FUZZ_CHECK(IsScalar(c));

    FUZZ_CHECK(CodePointLength(text) == decoded.size());
    const std::u16string units = ToUtf16(text);
    FUZZ_CHECK(Utf16Length(text) == units.size());
    FUZZ_CHECK(FromUtf16(units) == clean);

    // Trimming cuts at code point boundaries and leaves no white space at either end.
    const std::string trimmed = Trim(text);
    FUZZ_CHECK(Trim(trimmed) == trimmed);
    FUZZ_CHECK(TrimEnd(TrimStart(text)) == trimmed);
    FUZZ_CHECK(text.find(trimmed) != std::string_view::npos);
    const std::u32string trimmedDecoded = DecodeUtf8(trimmed);
    if (!trimmedDecoded.empty()) {
        FUZZ_CHECK(!IsWhiteSpace(trimmedDecoded.front()));
        FUZZ_CHECK(!IsWhiteSpace(trimmedDecoded.back()));
    }

    // A cut by code points decodes to the same cut of the code points.
    const std::size_t start = size > 0 ? data[0] % 16 : 0;
    const std::size_t count = size > 1 ? data[1] % 32 : std::string_view::npos;
    const std::string cut = SubstringCodePoints(text, start, count);
    FUZZ_CHECK(DecodeUtf8(cut) == (start < decoded.size() ? decoded.substr(start, count) : std::u32string()));

    // Any 32-bit values encode to valid UTF-8; only the non-scalars change (to U+FFFD).
    std::u32string values;
    for (std::size_t i = 0; i + 4 <= size; i += 4)
        values.push_back(static_cast<char32_t>(fuzz::Bits(text.substr(i), 4)));
    const std::string encoded = EncodeUtf8(values);
    FUZZ_CHECK(IsValidUtf8(encoded));
    const std::u32string back = DecodeUtf8(encoded);
    FUZZ_CHECK(back.size() == values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        FUZZ_CHECK(back[i] == (IsScalar(values[i]) ? values[i] : kReplacementChar));

    FUZZ_CHECK(ReplaceAll(text, trimmed, trimmed) == text);
    return 0;
}
