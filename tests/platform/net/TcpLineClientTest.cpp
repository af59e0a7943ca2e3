/*
 * Drives TcpLineClient against a LocalIrcServer on the loopback address, over plain TCP and TLS.
 * The client's work is done on the shared AsioLoop, so the tests wait through PumpUntil, which
 * polls that loop and checks a condition between polls. Connect stores the client's answer in an
 * Outcome, and ReadAll drains the lines waiting in the client. The cases cover exchanged lines,
 * failed connects, framing and size limits, a reader slower than the sender, and a peer that
 * closes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/AsioLoop.h"
#include "platform/net/TcpLineClient.h"
#include "support/ClosedPort.h"
#include "support/LocalIrcServer.h"

namespace halvory {
namespace {

using namespace std::chrono_literals;
using test::LocalIrcServer;

// Polls the game's loop, as the frame pump does, until `done` or the deadline.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is checked before the first poll and again after each one. A condition that
    // takes lines from the client therefore has to keep them somewhere outside itself.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        AsioLoop::Shared().Poll();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// `reported` tells "no answer yet" from "answered no", since ok is false in both.
struct Outcome {
    bool reported = false;
    bool ok = false;
    std::string why;
};

// The callback holds a reference to the outcome, which has to stay alive until the answer has
// come.
void Connect(TcpLineClient& client, int port, bool tls, Outcome& outcome) {
    client.Connect("127.0.0.1", port, tls, [&outcome](bool ok, const std::string& why) {
        outcome = {true, ok, why};
    });
}

std::vector<std::string> ReadAll(TcpLineClient& client) {
    std::vector<std::string> lines;
    std::string line;
    while (client.ReadLine(line))
        lines.push_back(line);
    return lines;
}

TEST(TcpLineClient, ExchangesLinesPlainAndOverTls) {
    for (bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "tls" : "plain");
        LocalIrcServer server({.tls = tls});
        ASSERT_TRUE(server.Start());
        TcpLineOptions options;
        // The test server's certificate comes from an authority of its own, which the client must
        // be told about for the TLS round to pass.
        options.caFile = server.caFile().string();
        TcpLineClient client(options);
        Outcome outcome;
        Connect(client, server.port(), tls, outcome);
        // Nothing happens inside Connect: the answer comes from a later poll.
        EXPECT_FALSE(outcome.reported);
        ASSERT_TRUE(PumpUntil([&] { return outcome.reported; }));
        ASSERT_TRUE(outcome.ok) << outcome.why;

        client.WriteLine("NICK justinfan1234\r\nQUIT");  // a line break never starts a second command
        client.WriteLine("JOIN #chan");
        // A wait of 0 ms only asks. Blocking here would hold up the thread that polls the loop,
        // and with it the client's own writes.
        ASSERT_TRUE(PumpUntil([&] { return server.WaitForJoin("#chan", 0ms); }));
        // What followed the line break in the first WriteLine is gone: no QUIT arrives, alone or
        // joined to the NICK line.
        EXPECT_EQ(server.Received(), (std::vector<std::string>{"NICK justinfan1234", "JOIN #chan"}));
        server.SendPrivmsg("viewer", "hola", "color=#FF0000");
        std::vector<std::string> lines;
        ASSERT_TRUE(PumpUntil([&] {
            // The welcome and the message may arrive in different polls, and ReadAll removes what
            // it returns, so the lines are gathered across calls.
            for (auto& l : ReadAll(client))
                lines.push_back(l);
            return !lines.empty() && lines.back().find("PRIVMSG") != std::string::npos;
        }));
        EXPECT_EQ(lines.front(), ":tmi.twitch.tv 001 justinfan1234 :Welcome, GLHF!");
        // No tags: this client never asked for them.
        EXPECT_EQ(lines.back(), ":viewer!viewer@viewer.tmi.twitch.tv PRIVMSG #chan :hola");
    }
}

TEST(TcpLineClient, FailuresAreReportedNotThrown) {
    {
        SCOPED_TRACE("refused");
        TcpLineClient client;
        Outcome outcome;
        Connect(client, test::ClosedPort(), false, outcome);
        ASSERT_TRUE(PumpUntil([&] { return outcome.reported; }));
        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(client.IsClosed());
    }
    {
        SCOPED_TRACE("a certificate nobody vouches for");
        LocalIrcServer server({.tls = true});
        ASSERT_TRUE(server.Start());
        TcpLineOptions options;
        options.caFile = "";  // the system's authorities do not know it
        TcpLineClient client(options);
        Outcome outcome;
        Connect(client, server.port(), true, outcome);
        ASSERT_TRUE(PumpUntil([&] { return outcome.reported; }));
        EXPECT_FALSE(outcome.ok);
        // The server is listening, so the TCP connect works; the reason has to point at the TLS
        // step that failed.
        EXPECT_NE(outcome.why.find("TLS"), std::string::npos) << outcome.why;
    }
    {
        SCOPED_TRACE("a handshake that never comes");
        LocalIrcServer server;  // plain: it never answers a TLS hello
        ASSERT_TRUE(server.Start());
        TcpLineOptions options;
        // The TCP connect succeeds and then nothing is said, so only this limit can end the
        // attempt. It is far below PumpUntil's 10 s, and the reason names it.
        options.connectTimeout = 300ms;
        TcpLineClient client(options);
        Outcome outcome;
        Connect(client, server.port(), true, outcome);
        ASSERT_TRUE(PumpUntil([&] { return outcome.reported; }));
        EXPECT_FALSE(outcome.ok);
        EXPECT_NE(outcome.why.find("300 ms"), std::string::npos) << outcome.why;
    }
    {
        SCOPED_TRACE("bad port");
        TcpLineClient client;
        Outcome outcome;
        // Ports end at 65535. Cut to 16 bits, 70000 would become 4464, a valid port, so the number
        // has to be refused and not wrapped.
        Connect(client, 70000, false, outcome);
        ASSERT_TRUE(PumpUntil([&] { return outcome.reported; }));
        EXPECT_FALSE(outcome.ok);
    }
}

TEST(TcpLineClient, OverlongGarbageAndBinaryLinesNeitherBreakFramingNorGrowMemory) {
    LocalIrcServer server;
    ASSERT_TRUE(server.Start());
    TcpLineOptions options;
    options.maxLineBytes = 1000;
    TcpLineClient client(options);
    Outcome outcome;
    Connect(client, server.port(), false, outcome);
    ASSERT_TRUE(PumpUntil([&] { return outcome.reported && outcome.ok; }));
    ASSERT_TRUE(server.WaitForConnections(1));

    // The length is passed because the text starts with a null byte, at which a plain C string
    // would end.
    std::string binary("\x00\xff\xfe\x01\x80 bytes", 12);
    // Both "\r\n" and a bare "\n" end a line. The five million x's exceed the 1000-byte limit and
    // are dropped whole, the binary line comes through unchanged, and the two bare line ends after
    // it give two empty lines.
    server.SendBytes("first\r\n" + std::string(5'000'000, 'x') + "\r\n" + binary + "\n\r\n\n" + "last\r\n");
    std::vector<std::string> lines;
    ASSERT_TRUE(PumpUntil([&] {
        for (auto& l : ReadAll(client))
            lines.push_back(l);
        return !lines.empty() && lines.back() == "last";
    }));
    EXPECT_EQ(lines, (std::vector<std::string>{"first", binary, "", "", "last"}));
    EXPECT_EQ(client.droppedLines(), 1u);
}

TEST(TcpLineClient, AFloodWaitsAtTheServerInsteadOfBeingDropped) {
    LocalIrcServer server;
    ASSERT_TRUE(server.Start());
    TcpLineOptions options;
    // The flood below is 20,000 lines, forty times this limit, so the client cannot take it in at
    // one go.
    options.maxWaitingLines = 500;
    TcpLineClient client(options);
    Outcome outcome;
    Connect(client, server.port(), false, outcome);
    ASSERT_TRUE(PumpUntil([&] { return outcome.reported && outcome.ok; }));
    client.WriteLine("NICK justinfan1111");
    client.WriteLine("JOIN #flood");
    ASSERT_TRUE(PumpUntil([&] { return server.WaitForJoin("#flood", 0ms); }));
    server.Flood(20'000);

    int next = 0;
    std::size_t mostWaiting = 0;
    bool inOrder = true;
    std::string line;
    // At 50 lines a round the flood needs at least 400 rounds, each with a 1 ms sleep, hence the
    // longer limit of 30 s.
    ASSERT_TRUE(PumpUntil(
        [&] {
            // Measured before this round's reads, when the queue left by the last poll is at its
            // fullest.
            mostWaiting = std::max(mostWaiting, client.WaitingLines());
            // A slow reader: a few lines a poll.
            for (int i = 0; i < 50 && client.ReadLine(line); ++i) {
                const auto at = line.find(" :line ");
                if (at == std::string::npos)
                    continue;
                inOrder = inOrder && line.substr(at + 7) == std::to_string(next);
                ++next;
            }
            return next == 20'000;
        },
        30s))
        << next;
    EXPECT_TRUE(inOrder);
    // One read past the limit at most, never the whole flood.
    EXPECT_LT(mostWaiting, 2'000u);
}

TEST(TcpLineClient, APeerThatClosesLeavesItsLastLinesReadable) {
    LocalIrcServer server;
    ASSERT_TRUE(server.Start());
    TcpLineClient client;
    Outcome outcome;
    Connect(client, server.port(), false, outcome);
    ASSERT_TRUE(PumpUntil([&] { return outcome.reported && outcome.ok; }));
    ASSERT_TRUE(server.WaitForConnections(1));
    server.SendLine("goodbye");
    // The line is left unread on purpose, so that it is still waiting in the client when the
    // connection goes.
    ASSERT_TRUE(PumpUntil([&] { return client.WaitingLines() == 1; }));
    server.CloseAll();
    ASSERT_TRUE(PumpUntil([&] { return client.IsClosed(); }));
    std::string line;
    ASSERT_TRUE(client.ReadLine(line));
    EXPECT_EQ(line, "goodbye");
    EXPECT_FALSE(client.closeReason().empty());
    // Nothing is checked after this; the call just has to return.
    client.WriteLine("ignored once closed");
}

}  // namespace
}  // namespace halvory
