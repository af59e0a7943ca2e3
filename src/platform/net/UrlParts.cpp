/*
 * Splits outside text into address parts with curl's URL API and answers questions about them.
 * ParseUrl copies each part out of a temporary curl handle, so a UrlParts owns its strings;
 * Segments, QueryValue and OnDomain then work on those strings alone.
 */
#include "platform/net/UrlParts.h"

#include <curl/curl.h>

#include <memory>

#include "platform/text/Ascii.h"

namespace halvory {
namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// A part that the address lacks makes curl return an error, which becomes an empty string here.
// Curl allocates the value, so it is copied and then released with curl_free.
std::string Part(CURLU* url, CURLUPart part, unsigned int flags) {
    char* value = nullptr;
    if (curl_url_get(url, part, &value, flags) != CURLUE_OK || !value)
        return {};
    std::string out(value);
    curl_free(value);
    return out;
}

std::string Decoded(std::string_view text) {
    int length = 0;
    char* value = curl_easy_unescape(nullptr, text.data(), static_cast<int>(text.size()), &length);
    if (!value)
        return {};
    // The length is passed because decoded text may hold a zero byte, from %00, where a C string
    // would end.
    std::string out(value, static_cast<std::size_t>(length));
    curl_free(value);
    return out;
}

}  // namespace

std::optional<UrlParts> ParseUrl(std::string_view text) {
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url)
        return std::nullopt;
    const std::string copy(text);
    // Spaces are let through so that a name with a blank reaches the channel check and is
    // refused there with a clear text, not as an unreadable address.
    if (curl_url_set(url.get(), CURLUPART_URL, copy.c_str(),
                     CURLU_DEFAULT_SCHEME | CURLU_NON_SUPPORT_SCHEME | CURLU_ALLOW_SPACE) != CURLUE_OK)
        return std::nullopt;
    UrlParts parts;
    parts.scheme = AsciiLower(Part(url.get(), CURLUPART_SCHEME, 0));
    parts.host = AsciiLower(Part(url.get(), CURLUPART_HOST, CURLU_URLDECODE));
    parts.path = Part(url.get(), CURLUPART_PATH, CURLU_URLDECODE);
    // Left encoded, since decoding first would turn a %26 inside a value into a separator;
    // QueryValue decodes after splitting.
    parts.query = Part(url.get(), CURLUPART_QUERY, 0);
    parts.fragment = Part(url.get(), CURLUPART_FRAGMENT, CURLU_URLDECODE);
    if (parts.host.empty())
        return std::nullopt;
    return parts;
}

std::vector<std::string> UrlParts::Segments() const {
    std::vector<std::string> out;
    std::string_view rest = path;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        if (!segment.empty())
            out.emplace_back(segment);
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    return out;
}

std::string UrlParts::QueryValue(std::string_view name) const {
    std::string_view rest = query;
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        const std::size_t eq = pair.find('=');
        // Names are compared as sent and the first match wins: in "a=1&b=2&b=3", b gives 2.
        if (pair.substr(0, eq) == name)
            return eq == std::string_view::npos ? std::string() : Decoded(pair.substr(eq + 1));
        if (amp == std::string_view::npos)
            break;
        rest.remove_prefix(amp + 1);
    }
    return {};
}

bool UrlParts::OnDomain(std::string_view domain) const {
    if (domain.empty())
        return false;
    if (host == domain)
        return true;
    // A dot must stand right before the suffix: for "m.twitch.tv" (11) and "twitch.tv" (9) index 1
    // is checked, while "nottwitch.tv" has a "t" at index 2 and fails.
    return host.size() > domain.size() && host.ends_with(domain) &&
           host[host.size() - domain.size() - 1] == '.';
}

}  // namespace halvory
