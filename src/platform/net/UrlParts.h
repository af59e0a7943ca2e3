#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvory {

// An address split by curl's URL parser: the one place outside text is read as a URL.
struct UrlParts {
    std::string scheme;  // lower case
    std::string host;    // lower case, without a port
    std::string path;    // percent-decoded, starting with "/"
    std::string query;   // as sent, without "?"
    std::string fragment;

    // The path's non-empty segments, in order.
    std::vector<std::string> Segments() const;
    // A query parameter's value, percent-decoded; empty when absent.
    std::string QueryValue(std::string_view name) const;
    // The host is `domain` or one of its subdomains ("m.twitch.tv" is on "twitch.tv").
    bool OnDomain(std::string_view domain) const;
};

// Reads `text` as an address; without a scheme it is taken as https. Empty when curl
// refuses it (no host, bad characters, a port out of range...).
std::optional<UrlParts> ParseUrl(std::string_view text);

}  // namespace halvory
