// libFuzzer entry for Base64: the enciphered endpoint table and server fields travel in it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "platform/text/Base64.h"

namespace {

bool IsAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvory;
    const std::string_view bytes = fuzz::AsText(data, size);

    // Any bytes encode to padded alphabet text that decodes to them again.
    const std::string encoded = Base64Encode(bytes);
    FUZZ_CHECK(encoded.size() == (size + 2) / 3 * 4);
    for (std::size_t i = 0; i < encoded.size(); ++i)
        FUZZ_CHECK(IsAlphabet(encoded[i]) || (encoded[i] == '=' && i + 2 >= encoded.size()));
    FUZZ_CHECK(Base64Decode(encoded) == std::string(bytes));

    // Any text that decodes gives bytes whose encoding decodes to them; its length follows
    // from the text without blanks and padding.
    if (const auto decoded = Base64Decode(bytes)) {
        std::size_t letters = 0, padding = 0;
        for (char c : bytes) {
            if (IsAlphabet(c))
                ++letters;
            else if (c == '=')
                ++padding;
            else
                FUZZ_CHECK(c == ' ' || c == '\t' || c == '\r' || c == '\n');
        }
        FUZZ_CHECK(padding <= 2);
        FUZZ_CHECK((letters + padding) % 4 == 0);
        FUZZ_CHECK(decoded->size() == letters * 6 / 8);
        FUZZ_CHECK(Base64Decode(Base64Encode(*decoded)) == decoded);
    }
    return 0;
}
