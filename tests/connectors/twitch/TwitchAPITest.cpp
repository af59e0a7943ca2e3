/*
 * Drives the Twitch connector, through its hub, against IRC servers on the loopback address, and
 * checks what it reports, what it sends and which chat it relays. Settings are written before
 * Start builds the hub and connector, or are followed by ReadSettings when a connector already
 * exists. Connect then begins an attempt, and RunUntil or RunFor steps frames that move game time
 * on while the server's threads answer in real time. The outcome is read from two recorded lists,
 * reports and messages, which keep growing until a test clears them, and from the lines and
 * connections the server has counted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <regex>
#include <string>

#include "connectors/twitch/TwitchFixture.h"
#include "content/config/LogCapture.h"
#include "support/TempDir.h"

namespace halvory::test {
namespace {

using namespace std::chrono_literals;
using CS = ConnectionState;

// Counts log lines that contain the text, so a line holding it twice still counts once. The cast
// turns the signed difference type of std::count_if into the int the expectations compare with.
int CountLines(const LogCapture& log, const std::string& part) {
    return static_cast<int>(std::count_if(log.lines.begin(), log.lines.end(), [&](const LogCapture::Line& l) {
        return l.message.find(part) != std::string::npos;
    }));
}

// Takes one hub and connector through a full session twice, first over a plain link and then over
// TLS, so the second round also shows that a connector can be pointed at another server after a
// disconnect.
TEST_F(TwitchTest, LogsInAnonymouslyJoinsOnTheWelcomeAndRelaysChat) {
    for (bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "tls" : "plain");
        LocalIrcServer server({.tls = tls});
        ASSERT_TRUE(server.Start());
        UseServer(server);
        // The hub and its callbacks survive into the second round, so both lists are emptied here;
        // otherwise messages[0] would still be the chat line of the first round. Start runs in the
        // first round alone, because a second call would subscribe the recorders to another hub.
        reports.clear();
        messages.clear();
        if (!twitch)
            Start();
        // In the TLS round the connector already exists, so it has to pick up the new port entry
        // and authorities file before it connects.
        twitch->ReadSettings();
        hub->ConnectToTwitch("SomeChannel");
        // Reports carry the name as it was given, "SomeChannel", while the JOIN and the connected
        // id use the lower-case form "somechannel".
        EXPECT_EQ(reports.back(), TwitchReport(CS::Connecting, "SomeChannel"));
        ASSERT_TRUE(RunUntil([&] { return twitch->IsConnected(); }));
        EXPECT_TRUE(server.WaitForJoin("#somechannel", 0ms));
        EXPECT_TRUE(Reported(CS::Connected, "SomeChannel"));
        EXPECT_EQ(twitch->GetCurrentConnectedId(), "somechannel");
        EXPECT_EQ(hub->GetCurrentChannel(), "somechannel");

        const std::vector<std::string> got = server.Received();
        // An ASSERT, because the four index reads below would run past the end of a shorter list.
        ASSERT_GE(got.size(), 4u);
        EXPECT_EQ(got[0], "PASS kappa");
        // regex_match has to cover the whole line, so the guest name ends in exactly four digits
        // from 1 to 9: justinfan1234 fits, justinfan1034 and justinfan12345 do not.
        EXPECT_TRUE(std::regex_match(got[1], std::regex("NICK justinfan[1-9]{4}"))) << got[1];
        EXPECT_EQ(got[2], "CAP REQ :twitch.tv/tags twitch.tv/commands");
        EXPECT_EQ(got[3], "JOIN #somechannel");

        server.SendPrivmsg("viewer", "Hola Mundo",
                           "badges=vip/1,subscriber/6;color=#FF4500;display-name=Viewer");
        ASSERT_TRUE(RunUntil([&] { return !messages.empty(); }));
        // The fields are user name, display name, text, colour, rank and bits. The display name
        // "Viewer" comes out in capitals while the text keeps its case, and of the badges vip/1
        // and subscriber/6 the vip one decides the rank.
        EXPECT_EQ(messages[0], "VIEWER|VIEWER|Hola Mundo|#FF4500|Vip|0");
        hub->DisconnectFromAll();
        EXPECT_EQ(reports.back(), TwitchReport(CS::Disconnected, "Manual"));
        EXPECT_FALSE(twitch->HasLink());
    }
}

// Covers the failures that are final: one Disconnected report with its own reason, and no retry.
// Each case has a fresh server, while the connector is the same throughout.
TEST_F(TwitchTest, AnswersThatMeanNoSuchChannelEndTheConnectionWithTheirReason) {
    Start();
    using Kind = LocalIrcServer::ChannelKind;
    const struct {
        const char* channel;
        Kind kind;
        LocalIrcServer::Greeting greeting;
        const char* reason;
    } cases[] = {
        // The server takes the JOIN of a channel that does not exist and says nothing.
        {"nosuchchannel", Kind::Unknown, LocalIrcServer::Greeting::Welcome, "NotFound"},
        {"gone", Kind::Suspended, LocalIrcServer::Greeting::Welcome, "Suspended"},
        {"barred", Kind::Banned, LocalIrcServer::Greeting::Welcome, "Banned"},
        {"chan", Kind::Live, LocalIrcServer::Greeting::FailureNotice, "LoginRefused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        LocalIrcServer server;
        ASSERT_TRUE(server.Start());
        server.SetGreeting(c.greeting);
        // The last case uses a Live channel, so its refusal can come from the greeting alone and
        // not from the state of the channel.
        server.SetChannel(c.channel, c.kind);
        UseServer(server);
        twitch->ReadSettings();
        reports.clear();
        twitch->Connect(c.channel);
        // The NotFound case has to wait out the fixture's join limit of 120 s. Steps of 0.1 s
        // cover that in about 1200 frames, where the usual sixtieth of a second would take 7200.
        ASSERT_TRUE(RunUntil([&] { return twitch->currentConnectionState == CS::Disconnected; }, 30.0, 0.1));
        // Comparing the whole list also rules out a Connected or Reconnecting report between the
        // two.
        EXPECT_EQ(reports,
                  (std::vector<TwitchReport>{{CS::Connecting, c.channel}, {CS::Disconnected, c.reason}}));
        EXPECT_FALSE(twitch->HasLink());
        // Nothing more is tried: the streamer has to look at the name.
        RunFor(5.0, 0.1);
        EXPECT_EQ(reports.size(), 2u);
        EXPECT_EQ(server.Connections(), 1);
    }
}

// Separates sending the JOIN from being connected: the server takes the JOIN of an unknown channel
// silently, and the connector must stay in Connecting until its limit runs out.
TEST_F(TwitchTest, AChannelIsConnectedOnlyOnceItAnswersTheJoin) {
    LocalIrcServer server;
    ASSERT_TRUE(server.Start());
    server.SetChannel("quiet", LocalIrcServer::ChannelKind::Unknown);
    UseServer(server);
    // Replaces the fixture's 120 s, so the silence ends after about 240 frames of a sixtieth of a
    // second. That still leaves many frames to look at the state after the JOIN has gone out.
    Set("twitch_join_timeout_seconds", "4");
    Start();
    twitch->Connect("quiet");
    ASSERT_TRUE(RunUntil([&] {
        return server.WaitForReceived([](const std::string& l) { return l == "JOIN #quiet"; }, 0ms);
    }));
    // Our JOIN went out, and still nothing: not Connected.
    EXPECT_EQ(twitch->currentConnectionState, CS::Connecting);
    // Waits for any way out of Connecting, so a wrong Connected would end the wait at once and
    // fail the checks below instead of running into the time limit.
    ASSERT_TRUE(RunUntil([&] { return twitch->currentConnectionState != CS::Connecting; }));
    EXPECT_EQ(reports.back(), TwitchReport(CS::Disconnected, "NotFound"));
    EXPECT_FALSE(Reported(CS::Connected, "quiet"));
}

// Feeds Connect names that would change the meaning of the JOIN line: a comma separates two
// channels in IRC, a space ends the parameter, and CR LF would begin a second command. An overlong
// and an empty name are refused in the same way.
TEST_F(TwitchTest, NamesThatCannotBeAChannelAreRefusedBeforeAnythingIsSent) {
    LocalIrcServer server;
    ASSERT_TRUE(server.Start());
    UseServer(server);
    Start();
    for (const std::string& name : {std::string("#a,#b"), std::string("abc def"), std::string(5000, 'x'),
                                    std::string("a\r\nPRIVMSG #x :hi"), std::string("")}) {
        reports.clear();
        twitch->Connect(name);
        // No frame has run since Connect, so the refusal has to be reported within the call
        // itself. The message prints at most 20 characters, which keeps the name of 5000 out of
        // the test output.
        EXPECT_EQ(reports.back(), TwitchReport(CS::Disconnected, "InvalidChannel")) << name.substr(0, 20);
        EXPECT_FALSE(twitch->HasLink());
    }
    // A second of frames gives a wrongly started attempt time to reach the server before its
    // connections are counted.
    RunFor(1.0);
    EXPECT_EQ(server.Connections(), 0);
    // Pins the length limit from both sides, 25 characters accepted and 26 refused, and shows that
    // capitals, digits and underscores are allowed.
    EXPECT_TRUE(TwitchAPI::IsValidChannel(std::string(25, 'a')));
    EXPECT_FALSE(TwitchAPI::IsValidChannel(std::string(26, 'a')));
    EXPECT_TRUE(TwitchAPI::IsValidChannel("Some_Name_42"));
}

// Covers failures that may pass: a server that accepts and stays silent, and one that closes at
// once. The connector must go on trying and report Reconnecting with the reason, not Disconnected.
TEST_F(TwitchTest, PassingFailuresKeepRetryingUntilTheStreamerDisconnects) {
    Start();
    const struct {
        LocalIrcServer::Greeting greeting;
        const char* reason;
    } cases[] = {
        {LocalIrcServer::Greeting::Silent, "Timeout"},
        {LocalIrcServer::Greeting::CloseAtOnce, "Socket"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        LocalIrcServer server;
        ASSERT_TRUE(server.Start());
        server.SetGreeting(c.greeting);
        UseServer(server);
        twitch->ReadSettings();
        reports.clear();
        twitch->Connect("chan");
        // Three connections mean the first attempt and two retries, so a connector that retried
        // just once would not get through. The 0.25 s steps shorten the pauses in real time.
        ASSERT_TRUE(RunUntil([&] { return server.Connections() >= 3; }, 60.0, 0.25));
        EXPECT_EQ(reports.front(), TwitchReport(CS::Connecting, "chan"));
        EXPECT_TRUE(Reported(CS::Reconnecting, c.reason));
        EXPECT_FALSE(Reported(CS::Disconnected, c.reason));
        EXPECT_TRUE(twitch->IsRetrying());
        // The reason is a C string, so one side is made a std::string to compare the text; two
        // pointers would compare addresses.
        EXPECT_EQ(twitch->RetryReason(), c.reason == std::string("Timeout") ? DisconnectionReason::Timeout
                                                                            : DisconnectionReason::Socket);
        // Once the server behaves, the next try gets through.
        server.SetGreeting(LocalIrcServer::Greeting::Welcome);
        ASSERT_TRUE(RunUntil([&] { return twitch->IsConnected(); }, 60.0, 0.1));
        EXPECT_TRUE(twitch->Recovered());
        // Ends the session by hand while this round's server still exists, so no retry is left
        // running when the next round starts another one.
        hub->DisconnectFromAll();
    }
}

// Nothing listens on either port, so every attempt fails at connecting, before any IRC is spoken.
// The connector has to report Offline and keep trying.
TEST_F(TwitchTest, AnUnreachableServerIsOfflineAtOnceAndRetried) {
    UsePorts(std::to_string(ClosedPort()) + "/plain," + std::to_string(ClosedPort()) + "/tls");
    Start();
    LogCapture log;
    twitch->Connect("chan");
    ASSERT_TRUE(RunUntil([&] { return twitch->IsRetrying(); }));
    EXPECT_EQ(reports.back(), TwitchReport(CS::Reconnecting, "Offline"));
    // One attempt goes through both port entries and logs a line for each, so two lines stand for
    // one complete attempt. The wait for six lines further down therefore means three attempts.
    EXPECT_EQ(CountLines(log, "Twitch chat: could not connect to 127.0.0.1 port"), 2) << log.all;
    // The retry lies in the future, so a pause comes before the second attempt. A RECONNECT from
    // the server is treated differently: its retry is due at once.
    EXPECT_GT(twitch->NextRetryAt(), clock.Now());
    ASSERT_TRUE(
        RunUntil([&] { return CountLines(log, "could not connect to 127.0.0.1 port") >= 6; }, 30.0, 0.1));
    EXPECT_TRUE(twitch->IsRetrying());
    hub->DisconnectFromAll();
    EXPECT_EQ(reports.back(), TwitchReport(CS::Disconnected, "Manual"));
}

// A certificate that cannot be checked is final, like a refused login. The plain server stands
// second in the port list to show that the connector does not give up encryption to get through.
TEST_F(TwitchTest, CertificatesThatCannotBeCheckedEndWithTheirOwnReason) {
    LocalIrcServer server({.tls = true});
    ASSERT_TRUE(server.Start());
    LocalIrcServer plain;
    ASSERT_TRUE(plain.Start());
    TempDir dir;
    // The stream that writes this file is a temporary, closed at the end of its statement, so the
    // text is on disk before the connector is told to read it.
    const std::string badCa = (dir / "bad.pem").string();
    { std::ofstream(badCa) << "not a certificate"; }
    Start();
    const struct {
        const char* what;
        std::string caFile;
    } cases[] = {
        {"self-signed, not trusted", ""},
        {"unreadable authorities file", badCa},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A plain port after the TLS one must not be fallen back to.
        UsePorts(server.PortEntry() + "," + plain.PortEntry());
        Set("twitch_irc_ca_file", c.caFile);
        twitch->ReadSettings();
        reports.clear();
        twitch->Connect("chan");
        // Leaving Connecting in any direction ends the wait, so a wrong Connected or Reconnecting
        // shows up in the report check instead of as a timeout.
        ASSERT_TRUE(RunUntil([&] { return twitch->currentConnectionState != CS::Connecting; }));
        EXPECT_EQ(reports.back(), TwitchReport(CS::Disconnected, "Certificate"));
    }
    // Checked after both rounds, because one plain server serves them both and a connection in
    // either would count.
    EXPECT_EQ(plain.Connections(), 0);
}

// Compares two kinds of loss. A closed link waits before its retry, while a RECONNECT line from
// the server makes the retry due immediately, even though an earlier loss has already lengthened
// the pause.
TEST_F(TwitchTest, ReconnectFromTheServerComesBackAtOnce) {
    LocalIrcServer server;
    ASSERT_TRUE(server.Start());
    UseServer(server);
    Start();
    // A first loss grows the pause, which RECONNECT must not wait for.
    ASSERT_TRUE(ConnectedTo(server, "chan"));
    server.CloseAll();
    // The loss has to be seen first. Until a frame notices the close, IsConnected still answers
    // for the old link and the next wait could end too early.
    ASSERT_TRUE(RunUntil([&] { return twitch->IsRetrying(); }));
    ASSERT_TRUE(RunUntil([&] { return twitch->IsConnected() && server.WaitForJoin("#chan", 0ms); }, 30.0));
    reports.clear();
    server.SendReconnect();
    ASSERT_TRUE(RunUntil([&] { return twitch->IsRetrying(); }));
    EXPECT_EQ(reports.back(), TwitchReport(CS::Reconnecting, "ConnectionLost"));
    // The retry time is not later than the present, so the next frame may connect without any
    // pause.
    EXPECT_LE(twitch->NextRetryAt(), clock.Now());
    // The third connection is the one after RECONNECT: the first was the login and the second
    // followed CloseAll.
    ASSERT_TRUE(RunUntil([&] { return server.Connections() >= 3; }));
    ASSERT_TRUE(RunUntil([&] { return twitch->IsConnected(); }));
    EXPECT_TRUE(twitch->Recovered());
}

// Shows that complete lines, not bytes, count as signs of life. If single bytes restarted the
// quiet spell, the link would stay up and the wait below would run out.
TEST_F(TwitchTest, ALinkThatDripsBytesWithoutEndingALineIsDead) {
    // Far apart, so a PING timed by the quiet spell's limit shows.
    Set("stream_ping_after_seconds", "2");
    Set("stream_ping_timeout_seconds", "6");
    LocalIrcServer server;
    ASSERT_TRUE(server.Start());
    UseServer(server);
    Start();
    ASSERT_TRUE(ConnectedTo(server, "chan"));
    // An answered PING would be a complete line and keep the link alive, so the answers are
    // switched off once the channel is joined.
    server.SetAnswerPings(false);
    int frames = 0;
    ASSERT_TRUE(RunUntil([&] {
        // The condition runs once before each frame, so it also serves as a timer: every 30 frames
        // is half a second of game time, well inside the quiet spell of 2 s.
        if (++frames % 30 == 0)
            server.SendBytes("x");
        return !twitch->IsConnected();
    }));
    EXPECT_EQ(reports.back(), TwitchReport(CS::Reconnecting, "ConnectionLost"));
}

// Checks who cancels and with what reason: the connector reports Canceled, the hub reports Manual,
// and a cancel with nothing in progress leaves the last report as it was.
TEST_F(TwitchTest, CancellingWhileConnecting) {
    LocalIrcServer server;
    ASSERT_TRUE(server.Start());
    server.SetGreeting(LocalIrcServer::Greeting::Silent);
    UseServer(server);
    Start();
    twitch->Connect("chan");
    // Cancelled before a single frame has run, so the attempt has to be given up even when it has
    // hardly begun.
    twitch->CancelConnectionProcess();
    EXPECT_EQ(reports.back(), TwitchReport(CS::Disconnected, "Canceled"));
    // The hub cancels with Manual, which the screens show as no error.
    twitch->Connect("chan");
    // The second attempt is let through to the server first, so this cancel meets a link that is
    // already open and waiting for a greeting.
    ASSERT_TRUE(RunUntil([&] { return server.Connections() >= 1; }));
    ASSERT_EQ(twitch->currentConnectionState, CS::Connecting);
    hub->CancelConnectionProcess();
    EXPECT_EQ(reports.back(), TwitchReport(CS::Disconnected, "Manual"));
    twitch->CancelConnectionProcess();
    EXPECT_EQ(reports.back(), TwitchReport(CS::Disconnected, "Manual"));
}

// Connecting must not block the game loop. The frames that run between Connect and the logged
// failure are counted, and a connector that waited inside a frame would leave just a few.
TEST_F(TwitchTest, FramesKeepTheirPaceWhileAConnectionIsPending) {
    // A plain server never answers a TLS hello: the handshake hangs until its time limit.
    LocalIrcServer server;
    ASSERT_TRUE(server.Start());
    // The entry is written by hand because the server's own PortEntry would describe it as plain,
    // and the point is to speak TLS to a port that does not.
    UsePorts(std::to_string(server.port()) + "/tls");
    Set("twitch_connect_timeout_seconds", "2");
    Start();
    LogCapture log;
    const int before = Time::frameCount;
    twitch->Connect("chan");
    EXPECT_EQ(twitch->currentConnectionState, CS::Connecting);
    int framesWhilePending = 0;
    // Each call that finds no failure in the log adds one, so the counter holds the frames that
    // ran while the attempt was still open.
    ASSERT_TRUE(RunUntil([&] {
        if (CountLines(log, "could not connect") > 0)
            return true;
        ++framesWhilePending;
        return false;
    }));
    // Every frame ran while the port was pending; none waited for it.
    EXPECT_GT(framesWhilePending, 20);
    EXPECT_GT(Time::frameCount - before, 20);
    EXPECT_NE(log.all.find("no connection within 2000 ms"), std::string::npos) << log.all;
}

// Follows a link whose other end stops answering without closing. A quiet link with answered PINGs
// has to stay up, a frozen one has to be dropped at a predictable time, and the connector then has
// to return to the channel unaided.
TEST_F(TwitchTest, AHalfOpenLinkIsNoticedWithinItsLimitsAndRecovered) {
    // Far apart, so a PING timed by the quiet spell's limit shows.
    Set("stream_ping_after_seconds", "2");
    Set("stream_ping_timeout_seconds", "6");
    LocalIrcServer server;
    ASSERT_TRUE(server.Start());
    UseServer(server);
    Start();
    ASSERT_TRUE(ConnectedTo(server, "chan"));

    // An answered PING keeps a quiet link.
    RunFor(10.0);
    EXPECT_TRUE(twitch->IsConnected());
    auto pings = [&] {
        const auto got = server.Received();
        return std::count(got.begin(), got.end(), "PING :tmi.twitch.tv");
    };
    // With a quiet spell of 2 s, ten seconds have room for several PINGs. Asking for two shows
    // that the spell starts afresh after an answer.
    EXPECT_GE(pings(), 2);

    // Frozen once its last line has been read here. The clock stands still while that line
    // crosses, so the quiet spell starts at a known time however loaded the machine is.
    const auto answered = pings();
    // Waits for one PING more than were counted, so the last message follows right behind it and
    // the next PING is a whole quiet spell away.
    ASSERT_TRUE(RunUntil([&] { return pings() > answered; }));
    server.SendPrivmsg("viewer", "last words");
    ASSERT_TRUE(RunUntil([&] { return !messages.empty(); }, 15.0, 0.0));
    server.Freeze();
    const double frozenAt = clock.Now();
    ASSERT_TRUE(RunUntil([&] { return !twitch->IsConnected(); }));
    const double noticedAfter = clock.Now() - frozenAt;
    EXPECT_EQ(reports.back(), TwitchReport(CS::Reconnecting, "ConnectionLost"));
    // Quiet spell, the writer's pause, the PING's limit (game time), a frame's slack either side.
    EXPECT_GE(noticedAfter, 2.0 + 6.0 - 0.1);
    EXPECT_LE(noticedAfter, 2.0 + TwitchAPI::kCommandPause + 6.0 + 0.1);
    // Removes "last words", which would otherwise satisfy the wait for "back" at the end of the
    // test.
    messages.clear();
    EXPECT_EQ(hub->currentStreamingPlatform, StreamingPlatform::None);
    EXPECT_TRUE(twitch->IsReconnecting());

    // It reconnects by itself and joins again.
    reports.clear();
    ASSERT_TRUE(RunUntil([&] { return twitch->IsConnected() && server.WaitForJoin("#chan", 0ms); }));
    // The list was cleared after the loss, so a single entry means the retry succeeded without
    // announcing Connecting again and without another failure.
    EXPECT_EQ(reports, (std::vector<TwitchReport>{{CS::Connected, "chan"}}));
    EXPECT_TRUE(twitch->Recovered());
    EXPECT_EQ(server.Connections(), 2);
    EXPECT_EQ(twitch->Health().reconnects, 1);
    EXPECT_EQ(hub->currentStreamingPlatform, StreamingPlatform::Twitch);
    server.SendPrivmsg("viewer", "back");
    ASSERT_TRUE(RunUntil([&] { return !messages.empty(); }));
}

// Keeps the server refusing after a loss, to see the pauses grow, and then checks that a manual
// disconnect ends the retries for good.
TEST_F(TwitchTest, AClosedLinkReconnectsWithGrowingPausesUntilTheStreamerStopsIt) {
    LocalIrcServer server;
    ASSERT_TRUE(server.Start());
    UseServer(server);
    Start();
    ASSERT_TRUE(ConnectedTo(server, "chan"));

    // Set before the links are closed, so that even the first retry meets a server that hangs up.
    server.SetGreeting(LocalIrcServer::Greeting::CloseAtOnce);
    server.CloseAll();
    ASSERT_TRUE(RunUntil([&] { return Reported(CS::Reconnecting, "ConnectionLost"); }));
    // Each failed attempt reports its reason and waits longer before the next.
    ASSERT_TRUE(RunUntil([&] { return server.Connections() >= 4; }, 30.0, 0.1));
    EXPECT_TRUE(Reported(CS::Reconnecting, "Socket"));
    EXPECT_GE(twitch->NextReconnectPause(), 8.0);
    EXPECT_GE(twitch->Health().reconnects, 3);

    hub->DisconnectFromAll();
    EXPECT_FALSE(twitch->IsReconnecting());
    const int connections = server.Connections();
    // Runs 70 s of game time in about 280 frames, far beyond the 8 s that the pause had at least
    // reached, so a retry left scheduled would have time to connect.
    RunFor(70.0, 0.25);
    EXPECT_EQ(server.Connections(), connections);
}

// Sends far more chat than a frame would normally bring, to show that the way from the socket to
// the hub's callback loses, repeats and reorders nothing.
TEST_F(TwitchTest, AFloodOfTwentyThousandLinesArrivesWholeAndInOrder) {
    LocalIrcServer server;
    ASSERT_TRUE(server.Start());
    UseServer(server);
    Start();
    ASSERT_TRUE(ConnectedTo(server, "chan"));
    server.Flood(20'000);
    ASSERT_TRUE(RunUntil([&] { return messages.size() >= 20'000; }, 60.0));
    bool inOrder = true;
    for (int i = 0; i < 20'000; ++i)
        inOrder = inOrder && messages[static_cast<std::size_t>(i)] ==
                                 "VIEWER" + std::to_string(i) + "|VIEWER" + std::to_string(i) + "|line " +
                                     std::to_string(i) + "|#1E90FF|Sub|0";
    EXPECT_TRUE(inOrder);
    // The wait accepts 20,000 or more, so the exact size is checked separately to catch a line
    // delivered twice.
    EXPECT_EQ(messages.size(), 20'000u);
    EXPECT_EQ(twitch->Health().linesDropped, 0);
    EXPECT_GT(twitch->Health().linesPerMinute, 0);
}

// Sends a mix of lines that must not reach the chat and then one good message. The good one
// doubles as a marker: lines are handled in order, so once it has arrived the others have been
// dealt with.
TEST_F(TwitchTest, GarbageBinaryAndOverlongLinesAreDroppedAndChatGoesOn) {
    LocalIrcServer server;
    ASSERT_TRUE(server.Start());
    UseServer(server);
    Start();
    ASSERT_TRUE(ConnectedTo(server, "chan"));
    LogCapture log;
    // The length is given because the text begins with a zero byte, at which a plain C string
    // would end. It is 4 raw bytes, 8 for " garbage" and 2 for CR LF, 14 in all.
    server.SendBytes(std::string("\x00\x01\xff\xfe garbage\r\n", 14));
    server.SendLine("@badges= PRIVMSG #chan :no prefix");
    server.SendLine(":!@host PRIVMSG #chan :no login");
    server.SendLine(":nightbot!nightbot@x PRIVMSG #chan :a bot");
    server.SendLine("@a=b :u!u@h PRIVMSG #chan :" + std::string(100'000, 'x'));
    server.SendPrivmsg("viewer", "after \xff bytes");
    ASSERT_TRUE(RunUntil([&] { return !messages.empty(); }));
    // A line without tags leaves the display name empty and falls back to white and the Viewer
    // rank. The lone byte FF is not valid UTF-8 and arrives as EF BF BD, the replacement
    // character.
    EXPECT_EQ(messages, (std::vector<std::string>{"VIEWER||after \xEF\xBF\xBD bytes|#FFFFFF|Viewer|0"}));
    // Five unwanted lines went in but three are counted, so this figure is not simply the number
    // of lines that were kept from the chat.
    EXPECT_EQ(twitch->Health().linesDropped, 3);
    EXPECT_TRUE(twitch->IsConnected());
    EXPECT_GE(CountLines(log, "unreadable chat line"), 2) << log.all;
}

TEST_F(TwitchTest, PingsFromTheServerAreAnswered) {
    LocalIrcServer server;
    ASSERT_TRUE(server.Start());
    UseServer(server);
    Start();
    ASSERT_TRUE(ConnectedTo(server, "chan"));
    server.SendLine("PING :tmi.twitch.tv");
    // The answer has to repeat the text of the PING, so the whole line is compared and not just
    // the command.
    ASSERT_TRUE(RunUntil([&] {
        return server.WaitForReceived([](const std::string& l) { return l == "PONG :tmi.twitch.tv"; }, 0ms);
    }));
}

}  // namespace
}  // namespace halvory::test
