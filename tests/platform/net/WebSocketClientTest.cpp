#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/WebSocketClient.h"
#include "support/LocalEventBridge.h"
#include "support/LocalWebSocketServer.h"
#include "support/TestCertificate.h"

namespace halvory {
namespace {

using namespace std::chrono_literals;
using test::LocalEventBridge;

// The handlers capture `this`, so a Recorder has to stay where it was made for as long as the
// client is polled.
struct Recorder {
    explicit Recorder(WebSocketClient& client) {
        client.OnOpen.Subscribe([this] { ++opens; });
        client.OnMessage.Subscribe([this](const std::string& text) { messages.push_back(text); });
        // Every close is kept, not just the last, so a test can tell one report from two. wasOpen
        // separates a connection that ended from an attempt that never opened.
        client.OnClosed.Subscribe([this](bool wasOpen, const std::string& why) {
            closes.push_back(why);
            lastWasOpen = wasOpen;
        });
    }
    int opens = 0;
    std::vector<std::string> messages;
    std::vector<std::string> closes;
    bool lastWasOpen = false;
};

// Polls until `done` holds or the deadline passes.
bool PollUntil(WebSocketClient& client, const std::function<bool()>& done,
               std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // A condition that already holds returns true without a single poll.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        client.Poll();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(WebSocketClientTest, OpensReceivesInOrderAndHearsThePeerClose) {
    LocalEventBridge bridge;
    ASSERT_TRUE(bridge.Start());
    WebSocketClient client;
    Recorder seen(client);
    client.Open(bridge.Url("/live?room=1"));
    // Open only starts the attempt; the result is heard in a later poll.
    EXPECT_EQ(client.state(), WebSocketClient::State::Connecting);
    ASSERT_TRUE(PollUntil(client, [&] { return seen.opens == 1; }));
    EXPECT_EQ(client.state(), WebSocketClient::State::Open);
    // The path and the query reach the server unchanged.
    ASSERT_EQ(bridge.Targets(), std::vector<std::string>{"/live?room=1"});

    bridge.Send("one");
    // A message this long can arrive in several reads, yet it has to be raised once, whole, and
    // between its two short neighbours.
    bridge.Send(std::string(100'000, 'x'));
    bridge.Send("three");
    ASSERT_TRUE(PollUntil(client, [&] { return seen.messages.size() == 3; }));
    EXPECT_EQ(seen.messages[0], "one");
    EXPECT_EQ(seen.messages[1].size(), 100'000u);
    EXPECT_EQ(seen.messages[2], "three");

    bridge.CloseAll();
    ASSERT_TRUE(PollUntil(client, [&] { return !seen.closes.empty(); }));
    EXPECT_TRUE(seen.lastWasOpen);
    // An orderly close has its own wording; the cut connection further down must say "connection
    // lost" instead.
    EXPECT_NE(seen.closes[0].find("closed by the peer"), std::string::npos) << seen.closes[0];
    EXPECT_EQ(client.state(), WebSocketClient::State::Closed);
}

// Every way an attempt can fail ends in one OnClosed with wasOpen false, within the limit.
// wss:// checks the server's certificate and its name; a checked link carries both ways.
TEST(WebSocketClientTest, SecureAddressesCheckTheCertificateAndTheName) {
    const auto cert = test::TestCertificate::Make("localhost");
    test::LocalWebSocketServer server(test::LocalWebSocketServer::Tls{cert.certPem, cert.keyPem});
    server.OnMessage([&](int client, const std::string& text) { server.Send(client, "echo " + text); });
    ASSERT_TRUE(server.Start());
    struct Case {
        const char* name;
        std::string url;
        bool trusted;
        const char* reasonPart;  // null: opens
    };
    const std::vector<Case> cases = {
        {"trusted and named", server.Url("/app/key?protocol=7", "localhost"), true, nullptr},
        {"another name", server.Url("/", "127.0.0.1"), true, "certificate"},
        {"not trusted", server.Url("/", "localhost"), false, "certificate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WebSocketClient client(WebSocketClient::Options{.connectTimeout = 3s});
        // The untrusted case gets the authority of a second certificate, also made for
        // "localhost", so a real authority file is in use and only the signer is wrong.
        if (c.trusted)
            client.SetCertificateAuthorities(cert.caFile);
        else
            client.SetCertificateAuthorities(test::TestCertificate::Make("localhost").caFile);
        Recorder seen(client);
        client.Open(c.url);
        // Waits for either result, so an unexpected one fails at the checks below and not after
        // the full 10 s.
        ASSERT_TRUE(PollUntil(client, [&] { return seen.opens == 1 || !seen.closes.empty(); }));
        if (c.reasonPart == nullptr) {
            ASSERT_EQ(seen.opens, 1) << (seen.closes.empty() ? "" : seen.closes[0]);
            // Send goes out and the server's echo comes back, which shows the link carrying data
            // both ways.
            EXPECT_TRUE(client.Send("hello"));
            ASSERT_TRUE(PollUntil(client, [&] { return !seen.messages.empty(); }));
            EXPECT_EQ(seen.messages[0], "echo hello");
        } else {
            EXPECT_EQ(seen.opens, 0);
            ASSERT_EQ(seen.closes.size(), 1u);
            EXPECT_NE(seen.closes[0].find(c.reasonPart), std::string::npos) << seen.closes[0];
        }
    }
}

TEST(WebSocketClientTest, FailedAttemptsReportOnceWithAReason) {
    struct Case {
        const char* name;
        LocalEventBridge::Handshake mode;
        bool useUnusedPort;
        const char* url;  // instead of the bridge's when set
        const char* reasonPart;
    };
    const std::vector<Case> cases = {
        {"nothing listening", LocalEventBridge::Handshake::Accept, true, nullptr, "refused"},
        {"handshake never answered", LocalEventBridge::Handshake::Silent, false, nullptr, "timed out"},
        {"handshake slower than the limit", LocalEventBridge::Handshake::Slow, false, nullptr, "timed out"},
        {"connection refused at once", LocalEventBridge::Handshake::Refuse, false, nullptr,
         "handshake failed"},
        {"secure address, nothing listening", LocalEventBridge::Handshake::Accept, false,
         "wss://127.0.0.1:1/", "refused"},
        {"not an address", LocalEventBridge::Handshake::Accept, false, "127.0.0.1:21213", "ws://"},
        {"bad port", LocalEventBridge::Handshake::Accept, false, "ws://127.0.0.1:99999/", "port"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalEventBridge bridge;
        ASSERT_TRUE(bridge.Start());
        // The 3 s given here is ten times the client's 300 ms limit, so a slow handshake comes too
        // late.
        bridge.SetHandshake(c.mode, 3s);
        WebSocketClient client(WebSocketClient::Options{.connectTimeout = 300ms});
        Recorder seen(client);
        // The row's own address wins, then an unused port, and otherwise the bridge's address.
        std::string url = c.url ? c.url
                          : c.useUnusedPort
                              ? "ws://127.0.0.1:" + std::to_string(LocalEventBridge::UnusedPort()) + "/"
                              : bridge.Url();
        client.Open(url);
        ASSERT_TRUE(PollUntil(
            client, [&] { return !seen.closes.empty(); }, 5s));
        // Nothing more comes afterwards.
        for (int i = 0; i < 20; ++i) {
            client.Poll();
            std::this_thread::sleep_for(1ms);
        }
        // Exactly one close, even after the twenty extra polls above.
        ASSERT_EQ(seen.closes.size(), 1u);
        EXPECT_FALSE(seen.lastWasOpen);
        EXPECT_EQ(seen.opens, 0);
        EXPECT_NE(seen.closes[0].find(c.reasonPart), std::string::npos) << seen.closes[0];
        EXPECT_EQ(client.state(), WebSocketClient::State::Closed);
    }
}

TEST(WebSocketClientTest, ACutConnectionIsReportedAsLost) {
    LocalEventBridge bridge;
    ASSERT_TRUE(bridge.Start());
    WebSocketClient client;
    Recorder seen(client);
    client.Open(bridge.Url());
    ASSERT_TRUE(PollUntil(client, [&] { return seen.opens == 1; }));
    bridge.Drop();
    ASSERT_TRUE(PollUntil(client, [&] { return !seen.closes.empty(); }));
    // The handshake had finished before the cut, so this counts as the end of an open connection
    // and not as a failed attempt.
    EXPECT_TRUE(seen.lastWasOpen);
    EXPECT_NE(seen.closes[0].find("connection lost"), std::string::npos) << seen.closes[0];
}

TEST(WebSocketClientTest, AnOverlongMessageEndsTheConnectionInsteadOfGrowing) {
    LocalEventBridge bridge;
    ASSERT_TRUE(bridge.Start());
    WebSocketClient client(WebSocketClient::Options{.maxMessageBytes = 1000});
    Recorder seen(client);
    client.Open(bridge.Url());
    ASSERT_TRUE(PollUntil(client, [&] { return seen.opens == 1; }));
    bridge.Send(std::string(5000, 'x'));
    ASSERT_TRUE(PollUntil(client, [&] { return !seen.closes.empty(); }));
    // Nothing of the 5000 bytes is raised, not even a first part, and the reason names the limit
    // of 1000.
    EXPECT_TRUE(seen.messages.empty());
    EXPECT_NE(seen.closes[0].find("larger than 1000"), std::string::npos) << seen.closes[0];
}

// After Close, and after a new Open, nothing of the earlier connection is raised.
TEST(WebSocketClientTest, CloseAndReopenSilenceTheEarlierConnection) {
    LocalEventBridge bridge;
    ASSERT_TRUE(bridge.Start());
    WebSocketClient client;
    Recorder seen(client);
    client.Open(bridge.Url());
    ASSERT_TRUE(PollUntil(client, [&] { return seen.opens == 1; }));
    // Close by the caller raises no OnClosed; the empty list of closes at the end of the test
    // depends on it.
    client.Close();
    EXPECT_EQ(client.state(), WebSocketClient::State::Closed);
    bridge.Send("late");
    // Polling goes on after Close until the bridge has seen the client leave, which gives "late"
    // its chance to be raised by mistake.
    ASSERT_TRUE(PollUntil(client, [&] { return bridge.OpenClients() == 0; }));
    client.Open("ws://127.0.0.1:" + std::to_string(LocalEventBridge::UnusedPort()) + "/");
    client.Open(bridge.Url());  // replaces the failing attempt before its failure is heard
    // Two opens for three calls to Open: the replaced attempt adds neither an open nor a close.
    ASSERT_TRUE(PollUntil(client, [&] { return seen.opens == 2; }));
    bridge.Send("fresh");
    ASSERT_TRUE(PollUntil(client, [&] { return !seen.messages.empty(); }));
    // "fresh" alone: "late" belonged to the first connection and must not turn up on the second.
    EXPECT_EQ(seen.messages, std::vector<std::string>{"fresh"});
    EXPECT_TRUE(seen.closes.empty());
}

// A quiet bridge is not a dead one: its answers to the keep-alive pings keep it open.
TEST(WebSocketClientTest, AQuietPeerThatAnswersPingsStaysOpenPastTheIdleLimit) {
    LocalEventBridge bridge;
    ASSERT_TRUE(bridge.Start());
    WebSocketClient client(WebSocketClient::Options{.idleTimeout = 400ms});
    Recorder seen(client);
    client.Open(bridge.Url());
    ASSERT_TRUE(PollUntil(client, [&] { return seen.opens == 1; }));
    // 1200 ms is three times the idle limit of 400 ms. The bridge sends no message in that time,
    // so a client that counted only messages as activity would have closed.
    const auto until = std::chrono::steady_clock::now() + 1200ms;
    while (std::chrono::steady_clock::now() < until) {
        client.Poll();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(seen.closes.empty());
    EXPECT_EQ(client.state(), WebSocketClient::State::Open);
}

}  // namespace
}  // namespace halvory
