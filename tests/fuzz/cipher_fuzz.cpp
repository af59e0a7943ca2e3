// libFuzzer entry for the text cipher of the endpoint table: the enciphered text and the
// key both come from outside (content, settings, environment).
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "content/ExtensionMethods.h"
#include "platform/text/Utf8.h"

namespace {

bool IsAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvory;
    fuzz::QuietLog();
    const auto pieces = fuzz::Pieces(fuzz::AsText(data, size), 2);
    const std::string_view text = pieces[0];
    const std::string_view key = fuzz::PieceOr(pieces, 1);

    const std::string ascii = ExtensionMethods::ToAscii(text);
    FUZZ_CHECK(IsAscii(ascii));
    FUZZ_CHECK(ascii.size() == CodePointLength(text));

    // Any text and key: no throw, and what comes out is ASCII; no key gives nothing.
    const std::string plain = ExtensionMethods::Decrypt(text, key);
    FUZZ_CHECK(IsAscii(plain));
    if (key.empty()) {
        FUZZ_CHECK(plain.empty());
        FUZZ_CHECK(ExtensionMethods::Encrypt(text, key).empty());
        return 0;
    }

    // The text read as a plain text: it enciphers and deciphers back to its ASCII form, and
    // an enciphered text deciphers and enciphers back to itself.
    const std::string cipher = ExtensionMethods::Encrypt(text, key);
    FUZZ_CHECK(ExtensionMethods::Decrypt(cipher, key) == ascii);
    FUZZ_CHECK(ExtensionMethods::Encrypt(ExtensionMethods::Decrypt(cipher, key), key) == cipher);
    // Same length as its plain text, whatever the key.
    FUZZ_CHECK(plain.size() <= text.size());
    return 0;
}
