/*
 * Turns the text of a request head into a RequestHead. ParseRequestHead checks the request line,
 * then walks the header lines once, keeping the few the server acts on and checking the form of
 * the others. The first fault ends the parse with a status and a message, so a caller must test
 * status before it uses the other fields.
 */
#include "HttpRequestHead.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace halvory::server {
namespace {

// The casts matter: std::tolower is undefined for negative values, and bytes from 0x80 up are
// negative where char is signed.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Whole items are compared, with blanks trimmed: "keep-alive, Close" holds the token "close", but
// "closed" does not.
bool HasToken(std::string_view list, std::string_view token) {
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t'))
            item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t'))
            item.remove_suffix(1);
        if (EqualsNoCase(item, token))
            return true;
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

// strchr also finds the zero that ends its string, so a NUL would pass as a token character. The
// parser must therefore call HasControl on the text first, as it does.
bool IsTokenChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// A tab is allowed inside a value; every other control character is not.
bool HasControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\t') || u == 0x7f;
    });
}

}  // namespace

RequestHead ParseRequestHead(std::string_view head, int maxHeaders, std::size_t maxBody) {
    RequestHead out;
    auto fail = [&](int status, std::string why) {
        out.status = status;
        out.error = std::move(why);
        return out;
    };
    // `head` comes without its closing blank line, so a request with no headers has no "\r\n" and
    // lineEnd is npos.
    std::size_t lineEnd = head.find("\r\n");
    const std::string_view line = head.substr(0, lineEnd);
    const std::size_t sp1 = line.find(' ');
    // Exactly two blanks are wanted: "GET /a HTTP/1.1" passes, while "GET /a" and a line with a
    // third blank are refused.
    const std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos)
        return fail(400, "Bad request: a broken request line");
    const std::string_view method = line.substr(0, sp1);
    std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string_view version = line.substr(sp2 + 1);
    if (HasControl(line))
        return fail(400, "Bad request: control characters in the request line");
    if (method.empty() || !std::all_of(method.begin(), method.end(), IsTokenChar) || target.empty())
        return fail(400, "Bad request: a broken request line");
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return fail(505, "Only HTTP/1.0 and HTTP/1.1 are spoken here");
    if (target.starts_with("http://") || target.starts_with("https://")) {
        const std::size_t slash = target.find('/', target.find("//") + 2);
        target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
    }
    out.method = std::string(method);
    out.path = std::string(target.substr(0, target.find_first_of("?#")));
    out.keepAlive = version == "HTTP/1.1";
    bool haveLength = false;
    std::size_t length = 0;
    int count = 0;
    while (lineEnd != std::string_view::npos && lineEnd + 2 < head.size()) {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        // On the last line lineEnd is npos, so the count is larger than what is left and substr
        // stops at the end.
        const std::string_view header = head.substr(start, lineEnd - start);
        if (++count > maxHeaders)
            return fail(431, "Too many header lines (at most " + std::to_string(maxHeaders) + ")");
        if (HasControl(header))
            return fail(400, "Bad request: control characters in a header");
        const std::size_t colon = header.find(':');
        // Token characters must run right up to the colon, so "Host : x" is refused, and so is a
        // line that starts with a blank to continue the one before.
        if (colon == 0 || colon == std::string_view::npos ||
            !std::all_of(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(colon), IsTokenChar))
            return fail(400, "Bad request: a broken header line");
        const std::string_view name = header.substr(0, colon);
        std::string_view value = header.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.remove_suffix(1);
        if (EqualsNoCase(name, "Content-Length")) {
            std::size_t parsed = 0;
            // At most 18 digits keep the value below 10^18, which fits in 64 bits. A sign or a
            // list such as "5, 5" is refused.
            const bool digits =
                !value.empty() && value.size() <= 18 &&
                std::all_of(value.begin(), value.end(), [](char d) { return d >= '0' && d <= '9'; });
            if (digits)
                for (char d : value)
                    parsed = parsed * 10 + static_cast<std::size_t>(d - '0');
            // A repeated header passes if it gives the same length; two different lengths would
            // leave the body's end in doubt.
            if (!digits || (haveLength && parsed != length))
                return fail(400, "Bad request: a broken Content-Length");
            haveLength = true;
            length = parsed;
        } else if (EqualsNoCase(name, "Transfer-Encoding")) {
            // The caller finds the body's end by Content-Length alone, so a chunked body could not
            // be told from the next request.
            return fail(411, "Send the body with a Content-Length");
        } else if (EqualsNoCase(name, "Connection")) {
            if (HasToken(value, "close"))
                out.keepAlive = false;
            else if (HasToken(value, "keep-alive"))
                out.keepAlive = true;
        } else if (EqualsNoCase(name, "Content-Type")) {
            out.contentType = std::string(value);
        } else if (EqualsNoCase(name, "Expect")) {
            out.expectContinue = EqualsNoCase(value, "100-continue");
        } else if (EqualsNoCase(name, "X-Forwarded-For")) {
            // Repeated headers join in the order sent: "a" and "b" give "a, b".
            if (!out.forwardedFor.empty())
                out.forwardedFor += ", ";
            out.forwardedFor += value;
        }
    }
    // Without a Content-Length the length is 0 and the request has no body. A length equal to
    // maxBody still passes.
    if (length > maxBody)
        return fail(413, "Request too large");
    out.contentLength = length;
    return out;
}

}  // namespace halvory::server
