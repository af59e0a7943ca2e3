#include "platform/net/HttpRequest.h"

namespace halvory {

namespace {

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

}  // namespace

std::string HttpRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (EqualsIgnoreAsciiCase(key, name))
            return value;
    }
    return {};
}

WaitAwaiter HttpRequest::Wait() {
    return Until([self = shared_from_this()] { return self->IsDone(); });
}

}  // namespace halvory
