#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace halvory {

// SHA-256 and HMAC-SHA-256 (libcrypto), enough to derive identifiers; the incremental form
// keeps what it is given until Finish, so it is not meant for bulk data.
class Sha256 {
public:
    using Digest = std::array<uint8_t, 32>;

    static Digest Hash(std::string_view data);
    static Digest Hmac(std::string_view key, std::string_view message);
    // Lower-case hex of the first `bytes` bytes of the digest.
    static std::string Hex(const Digest& digest, std::size_t bytes = 32);

    void Update(std::string_view data) { data_.append(data); }
    Digest Finish();

private:
    std::string data_;
};

}  // namespace halvory
