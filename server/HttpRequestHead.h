#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace halvory::server {

// What the server takes from a request's line and headers.
struct RequestHead {
    int status = 0;     // 0: good; else the status to answer with (400, 411, 413, 431, 505)
    std::string error;  // why, for that answer
    std::string method, path, contentType, forwardedFor;
    std::size_t contentLength = 0;
    bool keepAlive = true;
    bool expectContinue = false;
};

// `head` is the request up to, not including, the blank line that ends its headers. Bodies come
// with a Content-Length only (chunked gets 411); more than `maxHeaders` lines get 431, a length
// over `maxBody` 413; control characters anywhere but a tab in a value get 400.
RequestHead ParseRequestHead(std::string_view head, int maxHeaders, std::size_t maxBody);

}  // namespace halvory::server
