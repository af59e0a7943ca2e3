/*
 * Checks ParseRequestHead on plain text, with no socket or process involved. The input is the
 * request line and the header lines joined by CRLF, without the blank line that ends a head,
 * followed by the limits for the number of header lines and for the body length. A status of 0
 * means the head was accepted; otherwise it is the HTTP status that refuses it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HttpRequestHead.h"

namespace halvory::server {
namespace {

TEST(RequestHeadTest, GoodHeadsGiveWhatTheServerNeeds) {
    // Names in either case, blanks around the 12, a full URL with a query, "close" as the second
    // item of a list and a repeated X-Forwarded-For, joined in order, all meet in one head.
    const RequestHead head = ParseRequestHead(
        "POST http://maker.example/halvory/report/login?x=1 HTTP/1.1\r\ncontent-length:  12 \r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nConnection: Upgrade, close\r\n"
        "X-Forwarded-For: 10.0.0.1\r\nx-forwarded-for: 10.0.0.2\r\nExpect: 100-continue",
        64, 100);
    EXPECT_EQ(head.status, 0) << head.error;
    EXPECT_EQ(head.method, "POST");
    EXPECT_EQ(head.path, "/halvory/report/login");
    EXPECT_EQ(head.contentLength, 12u);
    EXPECT_EQ(head.contentType, "application/x-www-form-urlencoded");
    EXPECT_FALSE(head.keepAlive);
    EXPECT_TRUE(head.expectContinue);
    EXPECT_EQ(head.forwardedFor, "10.0.0.1, 10.0.0.2");

    EXPECT_FALSE(ParseRequestHead("GET / HTTP/1.0", 64, 100).keepAlive);
    EXPECT_TRUE(ParseRequestHead("GET / HTTP/1.0\r\nConnection: keep-alive", 64, 100).keepAlive);
    EXPECT_TRUE(ParseRequestHead("GET / HTTP/1.1", 64, 100).keepAlive);
}

TEST(RequestHeadTest, BadHeadsGetTheirStatus) {
    std::string many = "POST / HTTP/1.1";
    for (int i = 0; i < 5; ++i)
        many += "\r\nX-" + std::to_string(i) + ": 1";
    // With limits of 4 lines and 100 bytes, 5 lines and a length of 101 are each just one too
    // many. The NUL case gives its length, 27, because a plain literal would end at the NUL.
    const std::vector<std::pair<std::string, int>> cases = {
        {many, 431},
        {"POST / HTTP/1.1\r\nContent-Length: 101", 413},
        {"POST / HTTP/1.1\r\nContent-Length: 1e3", 400},
        {"POST / HTTP/1.1\r\nContent-Length: -1", 400},
        {"POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4", 400},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked", 411},
        {"POST / HTTP/1.1\r\nX-Smuggle: a\nContent-Length: 5", 400},
        {std::string("POST / HTTP/1.1\r\nX-Nul: a\0b", 27), 400},
        {"POST / HTTP/1.1\r\n folded: value", 400},
        {"POST / HTTP/1.1\r\nNo colon", 400},
        {"POST / HTTP/1.1\r\nBad Name: 1", 400},
        {"POST /a b HTTP/1.1", 400},
        {"POST  HTTP/1.1", 400},
        {"POST /\x01 HTTP/1.1", 400},
        {"POST / HTTP/2.0", 505},
        {"", 400},
    };
    for (const auto& [text, status] : cases)
        EXPECT_EQ(ParseRequestHead(text, 4, 100).status, status) << text;
}

}  // namespace
}  // namespace halvory::server
