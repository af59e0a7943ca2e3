/*
 * Computes SHA-256 digests and HMACs in one libcrypto call each, throwing std::runtime_error when
 * the call fails or the length is not that of a Digest, and writes digests as hex.
 */
#include "platform/device/Sha256.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

namespace halvory {

Sha256::Digest Sha256::Hash(std::string_view data) {
    Digest digest{};
    unsigned int length = 0;
    if (!EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr) ||
        length != digest.size())
        throw std::runtime_error("SHA-256 is not available from libcrypto");
    return digest;
}

Sha256::Digest Sha256::Hmac(std::string_view key, std::string_view message) {
    Digest digest{};
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest.data(),
              &length) ||
        length != digest.size())
        throw std::runtime_error("HMAC-SHA-256 is not available from libcrypto");
    return digest;
}

// Hashes everything held in data_ at once and then empties it, so the object can start on a new
// message.
Sha256::Digest Sha256::Finish() {
    Digest digest = Hash(data_);
    data_.clear();
    return digest;
}

std::string Sha256::Hex(const Digest& digest, std::size_t bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    // Asking for more bytes than the digest has gives them all; byte 0xaf becomes "af".
    for (std::size_t i = 0; i < bytes && i < digest.size(); ++i) {
        text += kDigits[digest[i] >> 4];
        text += kDigits[digest[i] & 15];
    }
    return text;
}

}  // namespace halvory
