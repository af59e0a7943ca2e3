#include "online/ReportForm.h"

#include "platform/text/Ascii.h"
#include "platform/text/Numbers.h"

namespace halvory {

ReportForm& ReportForm::Add(Property name, std::string_view value) {
    fields_.emplace_back(name(), std::string(value));
    return *this;
}

ReportForm& ReportForm::Add(Property name, int64_t value) {
    fields_.emplace_back(name(), FormatInt(value));
    return *this;
}

ReportForm& ReportForm::AddNamed(std::string_view name, std::string_view value) {
    fields_.emplace_back(std::string(name), std::string(value));
    return *this;
}

ReportForm& ReportForm::AddNamed(std::string_view name, int64_t value) {
    fields_.emplace_back(std::string(name), FormatInt(value));
    return *this;
}

std::string UrlEscape(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const bool unreserved = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                                u == '-' || u == '_' || u == '.' || u == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0x0f];
        }
    }
    return out;
}

bool IsScoreConfirmed(std::string_view body) {
    return AsciiLower(body).find("score uploaded") != std::string::npos;
}

}  // namespace halvory
