#pragma once

#include <string>
#include <string_view>

namespace halvory {

// Outside text (a channel or video name) made safe for one path segment or query value:
// every byte but the unreserved ones is percent-encoded, so it cannot change the address.
inline std::string UrlPiece(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' ||
            u == '_' || u == '.' || u == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

}  // namespace halvory
