/*
 * Turns application/x-www-form-urlencoded bodies into ordered name/value lists and back, and
 * checks that text is well-formed UTF-8. ParseForm cuts the raw body at '&' and '=' first and runs
 * PercentDecode on the pieces afterwards, so an escaped separator stays part of its value.
 * EncodeForm escapes whatever would confuse that split, which is why its output can be parsed
 * again. The functions share no state, so threads may call them at the same time.
 */
#include "FormParser.h"

namespace halvory::server {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<Form> Fail(std::string* error, std::string why) {
    if (error)
        *error = std::move(why);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> PercentDecode(std::string_view text, bool plusIsBlank) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Both digits must be there: "%4" has size 2 and i + 2 is 2, so it is refused, while
            // "%41" passes and gives 'A'.
            if (i + 2 >= text.size())
                return std::nullopt;
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (c == '+' && plusIsBlank) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<Form> ParseForm(std::string_view body, std::string* error) {
    Form form;
    std::size_t start = 0;
    // After the last piece start is size + 1, which ends the loop. A body ending in '&' gives one
    // more, empty piece, and an empty body gives an empty form, not an error.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos)
            end = body.size();
        const std::string_view piece = body.substr(start, end - start);
        start = end + 1;
        if (piece.empty())
            continue;
        // The first '=' separates, so "a=b=c" is the field "a" with the value "b=c".
        const std::size_t equals = piece.find('=');
        if (equals == std::string_view::npos)
            return Fail(error, "a form piece without '='");
        std::optional<std::string> name = PercentDecode(piece.substr(0, equals), true);
        std::optional<std::string> value = PercentDecode(piece.substr(equals + 1), true);
        if (!name || !value)
            return Fail(error, "a broken %-escape");
        if (name->empty())
            return Fail(error, "a field without a name");
        // Names are compared after decoding, so "%61=1&a=2" counts as giving "a" twice. The field
        // limit keeps this linear search short.
        for (const auto& [known, ignored] : form) {
            if (known == *name)
                return Fail(error, "the field " + known + " is given twice");
        }
        if (form.size() == kMaxFormFields)
            return Fail(error, "more than " + std::to_string(kMaxFormFields) + " fields");
        form.emplace_back(std::move(*name), std::move(*value));
    }
    return form;
}

std::string EncodeForm(const Form& form) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    auto encode = [](std::string& out, std::string_view text) {
        for (char c : text) {
            // A plain char can be negative for bytes above 0x7F, and the shift would then index
            // outside kHex. As unsigned, byte 0xC3 becomes "%C3".
            const auto u = static_cast<unsigned char>(c);
            if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' ||
                u == '_' || u == '.' || u == '~') {
                out += c;
            } else {
                out += '%';
                out += kHex[u >> 4];
                out += kHex[u & 0x0f];
            }
        }
    };
    std::string body;
    for (const auto& [name, value] : form) {
        if (!body.empty())
            body += '&';
        encode(body, name);
        body += '=';
        encode(body, value);
    }
    return body;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 0x82 and ends as
            // 0x20AC.
            cp = (cp << 6) | (next & 0x3F);
        }
        // A code point must use its shortest form: C0 AF would decode to 0x2F, which fits in one
        // byte, so it is refused. Surrogates and values above 0x10FFFF are refused as well.
        const bool overlong =
            (length == 2 && cp < 0x80) || (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
        if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

}  // namespace halvory::server
