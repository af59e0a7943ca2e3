#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace halvory {

// SHA-256 and HMAC-SHA-256, enough to derive identifiers; not meant for bulk data.
class Sha256 {
public:
    using Digest = std::array<uint8_t, 32>;

    static Digest Hash(std::string_view data);
    static Digest Hmac(std::string_view key, std::string_view message);
    // Lower-case hex of the first `bytes` bytes of the digest.
    static std::string Hex(const Digest& digest, std::size_t bytes = 32);

    void Update(std::string_view data);
    Digest Finish();

private:
    void Block(const uint8_t* block);

    std::array<uint32_t, 8> state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::array<uint8_t, 64> buffer_{};
    std::size_t buffered_ = 0;
    uint64_t totalBytes_ = 0;
};

}  // namespace halvory
