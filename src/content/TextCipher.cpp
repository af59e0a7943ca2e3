#include "content/TextCipher.h"

#include "platform/log/Log.h"
#include "platform/text/Base64.h"
#include "platform/text/Utf8.h"

namespace halvory {

std::string ExtensionMethods::ToAscii(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : DecodeUtf8(text))
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

std::string ExtensionMethods::Encrypt(std::string_view originalText, std::string_view key) {
    if (key.empty()) {
        Log::Error("Encrypt: the key is empty");
        return {};
    }
    std::string bytes = ToAscii(originalText);
    const std::string keyBytes = ToAscii(key);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned sum =
            static_cast<unsigned char>(bytes[i]) + static_cast<unsigned char>(keyBytes[i % keyBytes.size()]);
        bytes[i] = static_cast<char>(sum % 255);
    }
    return Base64Encode(bytes);
}

std::string ExtensionMethods::Decrypt(std::string_view encryptedText, std::string_view key) {
    if (key.empty()) {
        Log::Error("Decrypt: the key is empty");
        return {};
    }
    auto bytes = Base64Decode(encryptedText);
    if (!bytes) {
        Log::Error("Decrypt: the text is not Base64");
        return {};
    }
    const std::string keyBytes = ToAscii(key);
    for (std::size_t i = 0; i < bytes->size(); ++i) {
        const int value = static_cast<unsigned char>((*bytes)[i]) -
                          static_cast<unsigned char>(keyBytes[i % keyBytes.size()]) + 255;
        const int plain = value % 255;
        (*bytes)[i] = plain < 0x80 ? static_cast<char>(plain) : '?';  // the ASCII decoder's stand-in
    }
    return std::move(*bytes);
}

}  // namespace halvory
