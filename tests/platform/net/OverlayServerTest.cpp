/*
 * Runs a real OverlayServer on the loopback address and talks to it with Beast HTTP and WebSocket
 * clients. The clients block, so they run in std::async tasks while the test thread polls the
 * server; PollWhile ties the two together and hands back the task's result. The fixture serves a
 * temporary folder and keeps the port and the host:port string that its requests present as their
 * own. The cases cover which files and hosts are answered, state pushed over WebSocket, the port
 * after a stop, and the control endpoint behind its token.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <utility>  // before Boost 1.74's Asio, which needs std::exchange

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <fstream>
#include <future>
#include <string>

#include "platform/net/OverlayServer.h"
#include "support/TempDir.h"

// POSIX leaves this declaration to the program. posix_spawn takes it below so the child gets this
// process's environment.
extern char** environ;

namespace halvory::test {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

// Polls the server on this thread (as the frame loop does) until `work` is done elsewhere.
template <class T>
T PollWhile(OverlayServer& server, std::future<T>& work) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The 1 ms wait doubles as the pause between polls, so the loop does not spin and still
    // notices a finished task quickly.
    while (work.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
        server.Poll();
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "no answer within 10 s";
            break;
        }
    }
    // Hands over the task's result, or rethrows here what the client threw, such as a failed
    // connect.
    return work.get();
}

struct Reply {
    int status = 0;
    std::string body, type;
};

Reply Get(std::uint16_t port, const std::string& target, const std::string& host) {
    net::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    // Beast writes an HTTP version as major times ten plus minor, so 11 is HTTP/1.1.
    http::request<http::empty_body> request{http::verb::get, target, 11};
    request.set(http::field::host, host);
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    beast::error_code ec;
    http::read(stream, buffer, response, ec);
    // The header value is a view into the response, so it is copied out before the response goes;
    // a missing header gives an empty string.
    return {static_cast<int>(response.result_int()), response.body(),
            std::string(response[http::field::content_type])};
}

class OverlayServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the server starts.
        std::ofstream(dir / "index.html") << "<p>overlay</p>";
        std::ofstream(dir / "overlay.js") << "// page";
        std::ofstream(dir / "notes.txt") << "not served";
        std::filesystem::create_directory(dir / "sub");
        std::ofstream(dir / "sub" / "inner.html") << "not served";
        std::string error;
        // No port is asked for, so the real one is read back afterwards. A fatal failure in SetUp
        // makes gtest skip the test body, so no case runs without a server.
        ASSERT_TRUE(server.Start({.root = dir.Path()}, &error)) << error;
        port = server.Port();
        own = "127.0.0.1:" + std::to_string(port);
    }

    // Get blocks until the server answers, and the server is polled on this thread, so the request
    // needs a thread of its own. The captures by reference hold because PollWhile returns only
    // after the task has ended.
    Reply Fetch(const std::string& target, std::string host = "") {
        auto work =
            std::async(std::launch::async, [&] { return Get(port, target, host.empty() ? own : host); });
        return PollWhile(server, work);
    }

    // Declared before the server, so it is destroyed after it and the served folder outlives its
    // user.
    TempDir dir;
    OverlayServer server;
    std::uint16_t port = 0;
    std::string own;
};

TEST_F(OverlayServerTest, ServesOnlyPlainFilesOfItsFolderToItsOwnHost) {
    // The root path stands for index.html, and the query after it plays no part in choosing the
    // file.
    const Reply page = Fetch("/?view=level");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body, "<p>overlay</p>");
    EXPECT_EQ(page.type, "text/html; charset=utf-8");
    EXPECT_EQ(Fetch("/overlay.js").status, 200);

    // notes.txt and sub/inner.html do exist, so their 404 is a refusal and not a missing file. The
    // %2e%2e row is ".." percent-encoded, and /.html has an extension but no name before it.
    const struct {
        const char* target;
        int status;
    } refused[] = {{"/notes.txt", 404},     {"/sub/inner.html", 404}, {"/../index.html", 404},
                   {"/%2e%2e/x.html", 404}, {"/.html", 404},          {"/missing.html", 404}};
    for (const auto& c : refused)
        EXPECT_EQ(Fetch(c.target).status, c.status) << c.target;
    // A page elsewhere reaching in under a rebound name.
    EXPECT_EQ(Fetch("/", "evil.example:" + std::to_string(port)).status, 403);
    // The loopback name passes as well as the address; in the line above the port is the same, so
    // the name alone earns the 403.
    EXPECT_EQ(Fetch("/", "localhost:" + std::to_string(port)).status, 200);
}

// A WebSocket client on its own thread: connects with `origin` (none when empty), then
// reads `count` messages.
std::vector<std::string> Listen(std::uint16_t port, const std::string& origin, int count, bool* refused) {
    net::io_context io;
    websocket::stream<beast::tcp_stream> ws(io);
    beast::get_lowest_layer(ws).connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    beast::get_lowest_layer(ws).expires_after(std::chrono::seconds(10));
    // The decorator runs on the upgrade request before it is sent, which is where an Origin header
    // can be added to it.
    ws.set_option(websocket::stream_base::decorator([&](websocket::request_type& request) {
        if (!origin.empty())
            request.set(http::field::origin, origin);
    }));
    beast::error_code ec;
    ws.handshake("127.0.0.1:" + std::to_string(port), "/ws", ec);
    *refused = static_cast<bool>(ec);
    std::vector<std::string> got;
    // A refused handshake leaves ec set, so nothing is read and the list is empty. A close part of
    // the way through ends the loop with the messages received so far.
    for (int i = 0; i < count && !ec; ++i) {
        beast::flat_buffer buffer;
        ws.read(buffer, ec);
        if (!ec)
            got.push_back(beast::buffers_to_string(buffer.data()));
    }
    return got;
}

TEST_F(OverlayServerTest, PushesTheLatestStateToEveryPageOfItsOwnOrigin) {
    // Nobody is connected yet: the server has to keep this state and give it to each page that
    // joins, which is why it heads both lists below.
    server.Broadcast("state 1");
    bool refusedA = false, refusedB = false, refusedForeign = false;
    // One page names the server's own origin, one sends no Origin at all, and the third names a
    // foreign one.
    auto a = std::async(std::launch::async, [&] { return Listen(port, "http://" + own, 3, &refusedA); });
    auto b = std::async(std::launch::async, [&] { return Listen(port, "", 3, &refusedB); });
    auto foreign = std::async(std::launch::async,
                              [&] { return Listen(port, "https://evil.example", 1, &refusedForeign); });
    EXPECT_TRUE(PollWhile(server, foreign).empty());
    EXPECT_TRUE(refusedForeign);

    // Both pages are in and have the state they joined at; then every change reaches both.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A page is counted only as polling takes it in. Past the deadline the loop just ends, and the
    // assertion below reports it.
    while (server.ClientCount() < 2 && std::chrono::steady_clock::now() < deadline)
        server.Poll();
    ASSERT_EQ(server.ClientCount(), 2u);
    for (int i = 0; i < 20; ++i)  // the first message is written before the next ones
        server.Poll();
    server.Broadcast("state 2");
    // These polls give "state 2" time to go out by itself before "state 3" replaces it as the
    // latest.
    for (int i = 0; i < 20; ++i)
        server.Poll();
    server.Broadcast("state 3");
    // Polling for the first page serves the second as well, so it does not matter which is waited
    // for first.
    const std::vector<std::string> gotA = PollWhile(server, a), gotB = PollWhile(server, b);
    EXPECT_FALSE(refusedA);
    EXPECT_FALSE(refusedB);
    EXPECT_EQ(gotA, (std::vector<std::string>{"state 1", "state 2", "state 3"}));
    EXPECT_EQ(gotB, gotA);
}

TEST_F(OverlayServerTest, StoppingClosesThePagesAndFreesThePort) {
    bool refused = false;
    // No state was broadcast, so the page sits in its first read until the connection ends.
    auto page = std::async(std::launch::async, [&] { return Listen(port, "", 2, &refused); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.ClientCount() < 1 && std::chrono::steady_clock::now() < deadline)
        server.Poll();
    server.Stop();
    EXPECT_FALSE(server.Running());
    // A plain get() with no polling after Stop: the close has to reach the page without another
    // Poll.
    EXPECT_TRUE(page.get().empty()) << "the page sees the close";

    // Asks for the very same port while the stopped server object still exists, so Stop itself
    // must have let go of it.
    OverlayServer again;
    EXPECT_TRUE(again.Start({.root = dir.Path(), .port = port}));
    EXPECT_EQ(again.Port(), port);
}

TEST_F(OverlayServerTest, AProgramTheGameStartsDoesNotKeepThePort) {
    pid_t child = 0;
    char sleepPath[] = "/bin/sleep", seconds[] = "30";
    char* argv[] = {sleepPath, seconds, nullptr};
    // A child inherits descriptors that are not marked close-on-exec, and an inherited listening
    // socket would hold the port after Stop. No file actions are passed, so nothing is closed for
    // the child here. The sleep keeps it alive through the restart.
    ASSERT_EQ(posix_spawn(&child, argv[0], nullptr, nullptr, argv, environ), 0);
    server.Stop();
    OverlayServer again;
    std::string error;
    EXPECT_TRUE(again.Start({.root = dir.Path(), .port = port}, &error)) << error;
    kill(child, SIGKILL);
    // Collects the killed child, so no zombie stays behind in the test process.
    waitpid(child, nullptr, 0);
}

TEST(OverlayServer, ATakenPortIsAClearError) {
    TempDir dir;
    OverlayServer first, second;
    ASSERT_TRUE(first.Start({.root = dir.Path()}));
    std::string error;
    EXPECT_FALSE(second.Start({.root = dir.Path(), .port = first.Port()}, &error));
    EXPECT_FALSE(error.empty());
}

// Always sends the server's own Host, so a refusal comes from the verb, path or token and not from
// the host check. An empty authorization sends no such header.
Reply Call(std::uint16_t port, http::verb verb, const std::string& target, const std::string& authorization,
           const std::string& body) {
    net::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    http::request<http::string_body> request{verb, target, 11};
    request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    if (!authorization.empty())
        request.set(http::field::authorization, authorization);
    request.body() = body;
    // Sets Content-Length from the body, so it has to come after the body is filled in.
    request.prepare_payload();
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    beast::error_code ec;
    http::read(stream, buffer, response, ec);
    return {static_cast<int>(response.result_int()), response.body(),
            std::string(response[http::field::content_type])};
}

// Only a POST with the exact token reaches the handler; without a token there is no endpoint.
TEST(OverlayServerControl, OnlyTheRightTokenReachesTheHandler) {
    TempDir dir;
    OverlayServer server;
    std::vector<std::pair<std::string, std::string>> calls;
    server.SetControlHandler([&calls](const std::string& action, const std::string& body) {
        calls.emplace_back(action, body);
        return OverlayServer::ControlReply{202, R"({"ok":true})"};
    });
    ASSERT_TRUE(server.Start({.root = dir.Path(), .controlToken = "s3cret-token"}));
    const std::uint16_t port = server.Port();
    auto call = [&](http::verb verb, const std::string& target, const std::string& auth,
                    const std::string& body = "") {
        auto work = std::async(std::launch::async, [&] { return Call(port, verb, target, auth, body); });
        return PollWhile(server, work);
    };
    // Each bad token differs in one way: the case of its last letter, a shorter or longer text, or
    // the scheme. The GET row carries the right token, so its 405 is due to the verb alone.
    const struct {
        const char* name;
        http::verb verb;
        const char* auth;
        int status;
    } refused[] = {
        {"no token", http::verb::post, "", 401},
        {"wrong token", http::verb::post, "Bearer s3cret-tokeN", 401},
        {"a prefix of it", http::verb::post, "Bearer s3cret", 401},
        {"longer", http::verb::post, "Bearer s3cret-token2", 401},
        {"not bearer", http::verb::post, "Basic s3cret-token", 401},
        {"GET", http::verb::get, "Bearer s3cret-token", 405},
    };
    for (const auto& c : refused)
        EXPECT_EQ(call(c.verb, "/control/next", c.auth).status, c.status) << c.name;
    EXPECT_TRUE(calls.empty());

    // The part after /control/ becomes the action, so this arrives at the handler as "connect"
    // with the body unchanged.
    const Reply reply = call(http::verb::post, "/control/connect", "Bearer s3cret-token", "kick.com/anna");
    EXPECT_EQ(reply.status, 202);
    // The handler returned the JSON without a line end; the server adds the newline.
    EXPECT_EQ(reply.body, "{\"ok\":true}\n");
    EXPECT_EQ(reply.type, "application/json");
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, std::string>>{{"connect", "kick.com/anna"}}));

    // The handler stays set through the restart, but no token is given this time. "Bearer " with
    // nothing after it must not count as matching the absent token. The port is read again, since
    // none was asked for.
    server.Stop();
    ASSERT_TRUE(server.Start({.root = dir.Path()}));
    const std::uint16_t plain = server.Port();
    auto work = std::async(std::launch::async,
                           [&] { return Call(plain, http::verb::post, "/control/next", "Bearer ", ""); });
    EXPECT_EQ(PollWhile(server, work).status, 404) << "no token set: no control endpoint";
    EXPECT_EQ(calls.size(), 1u);
}

}  // namespace
}  // namespace halvory::test
