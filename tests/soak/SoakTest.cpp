#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

#include "ChatStandIns.h"
#include "GameBinary.h"
#include "support/ClosedPort.h"
#include "support/LocalIrcServer.h"

namespace halvory::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// One "stream run:" line of the game's log.
struct RunStats {
    long long frames = 0, longestMs = 0, residentMb = 0, lines = -1;
    double busiestMs = -1;
};

std::vector<RunStats> RunStatsOf(const std::string& log) {
    std::vector<RunStats> all;
    constexpr std::string_view mark = "stream run: ";
    for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
        const std::string line = log.substr(at, log.find('\n', at) - at);
        RunStats s;
        std::sscanf(line.c_str(), "stream run: %lld frames, longest %lld ms, resident %lld MB", &s.frames,
                    &s.longestMs, &s.residentMb);
        if (const std::size_t twitch = line.find("Twitch "); twitch != std::string::npos)
            s.lines = std::atoll(line.c_str() + twitch + 7);
        if (const std::size_t busiest = line.find("busiest "); busiest != std::string::npos)
            s.busiestMs = std::atof(line.c_str() + busiest + 8);
        all.push_back(s);
    }
    return all;
}

// "Twitch health: Connected, 2987 lines/min, last line 0 s ago, 3 reconnects, 0 lines dropped"
struct Health {
    // Minus 1 marks a number that was not found in the line.
    long long perMinute = -1, reconnects = -1, dropped = -1;
};

// Lines in any state other than Connected are passed over. The line quoted above gives 2987, 3 and
// 0: the numbers are read right after the mark, after "ago, " (5 characters) and after
// "reconnects, " (12 characters).
std::vector<Health> HealthOf(const std::string& log) {
    std::vector<Health> all;
    constexpr std::string_view mark = "Twitch health: Connected, ";
    for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
        const std::string line = log.substr(at, log.find('\n', at) - at);
        Health h;
        h.perMinute = std::atoll(line.c_str() + mark.size());
        const std::size_t agoEnd = line.find("ago, ");
        if (agoEnd != std::string::npos)
            h.reconnects = std::atoll(line.c_str() + agoEnd + 5);
        const std::size_t comma = line.find("reconnects, ");
        if (comma != std::string::npos)
            h.dropped = std::atoll(line.c_str() + comma + 12);
        all.push_back(h);
    }
    return all;
}

// The last opened level, cut at its first blank. The result is empty while no level has been
// opened.
std::string CurrentLevel(const std::string& log) {
    const std::vector<std::string> levels = LevelsOpened(log);
    return levels.empty() ? std::string() : levels.back().substr(0, levels.back().find(' '));
}

// The game's slow-frame lines (--slow-frame-ms), so a failed limit says where the time went.
void PrintSlowFrames(const std::string& log) {
    constexpr std::string_view mark = "slow frame ";
    for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
        std::cout << "  " << log.substr(at, log.find('\n', at) - at) << "\n";
}

// The game headless on the local chat server's `channel`, its script pressing the main
// screen's button for the unattended mode. `extraArgs` and `extraEnv` go to the game as given.
std::unique_ptr<GameProcess> LaunchUnattended(const TempDir& dir, const LocalIrcServer& irc,
                                              const std::string& channel,
                                              const std::vector<std::string>& extraArgs = {},
                                              const std::vector<std::string>& extraEnv = {}) {
    const std::filesystem::path script = dir / "afk.txt";
    std::ofstream(script)
        << "waitfor Juego/Canvas/MainPanel/AfkButton\nclick Juego/Canvas/MainPanel/AfkButton\n";
    return std::make_unique<GameProcess>(
        dir,
        Joined({{"--headless", "--data-dir", (dir / "data").string(), "--language", "English",
                 "--privacy-notice", "false", "--script", script.string()},
                TwitchArgs(irc, channel),
                extraArgs}),
        extraEnv);
}

// The game has joined `channel` and the unattended mode has opened its first level.
testing::AssertionResult UnattendedModeOn(GameProcess& game, LocalIrcServer& irc,
                                          const std::string& channel) {
    if (!irc.WaitForJoin("#" + channel, 30s))
        return testing::AssertionFailure() << "no JOIN of #" << channel << "\n" << game.ErrSoFar();
    if (!game.WaitForLog(">>> Level ", 120))
        return testing::AssertionFailure() << "the unattended mode did not start\n" << game.ErrSoFar();
    return testing::AssertionSuccess();
}

// The unattended mode on the local chat server for an hour of wall time at 50 chat lines a
// second from many viewers, the link dropped every ten minutes.
TEST(SoakTest, AnHourOfUnattendedStreamingLosesNothingAndStaysSteady) {
    const char* given = std::getenv("HALVORY_SOAK_SECONDS");
    const auto duration = std::chrono::seconds(given ? std::atoi(given) : 3600);
    const auto dropEvery = duration / 6;
    constexpr int kLinesPerSecond = 50;
    constexpr int kViewers = 500;

    LocalIrcServer irc;
    ASSERT_TRUE(irc.Start());
    TempDir dir;
    const std::unique_ptr<GameProcess> running =
        LaunchUnattended(dir, irc, "soakchannel", {"--slow-frame-ms", "100"});
    GameProcess& game = *running;
    ASSERT_TRUE(UnattendedModeOn(game, irc, "soakchannel"));

    long long sent = 0, wins = 0;
    int drops = 0;
    double droppedSpells = 0;
    const auto start = Clock::now();
    auto next = start;
    auto nextDrop = start + dropEvery;
    auto nextAnswer = start + 30s;
    while (Clock::now() - start < duration) {
        if (Clock::now() >= nextDrop && drops < 5) {
            // A quiet second, the link reset, and chat again once the game has joined anew.
            std::this_thread::sleep_for(1s);
            const auto dropped = Clock::now();
            irc.CloseAll();
            ++drops;
            ASSERT_TRUE(irc.WaitForConnections(drops + 1, 60s)) << "no reconnection after drop " << drops;
            ASSERT_TRUE(irc.WaitForJoin("#soakchannel", 60s)) << "no JOIN after drop " << drops;
            droppedSpells += std::chrono::duration<double>(Clock::now() - dropped).count();
            nextDrop += dropEvery;
            next = Clock::now();
        }
        if (Clock::now() >= nextAnswer) {
            nextAnswer += 30s;
            const std::string answer = TypedAnswer(CurrentLevel(game.ErrSoFar()));
            if (!answer.empty()) {
                irc.SendPrivmsg("winner" + std::to_string(wins % 7), answer);
                ++sent;
                ++wins;
            }
        }
        irc.SendPrivmsg("viewer" + std::to_string(sent % kViewers), "guess number " + std::to_string(sent));
        ++sent;
        next += std::chrono::microseconds(1'000'000 / kLinesPerSecond);
        std::this_thread::sleep_until(next);
    }
    const auto ended = Clock::now();
    // The next once-a-minute line counts every line sent.
    std::vector<RunStats> stats;
    while (Clock::now() - ended < 75s) {
        stats = RunStatsOf(game.ErrSoFar());
        if (!stats.empty() && stats.back().lines == sent)
            break;
        std::this_thread::sleep_for(1s);
    }
    ASSERT_TRUE(game.Running()) << game.ErrSoFar().substr(0, 20000);
    const std::string log = game.ErrSoFar();
    game.Kill(SIGKILL);

    ASSERT_GE(stats.size(), 2u) << log.substr(0, 20000);
    long long longest = 0;
    for (const RunStats& s : stats)
        longest = std::max(longest, s.longestMs);
    const RunStats& first = stats.front();
    const RunStats& last = stats.back();
    const std::vector<Health> health = HealthOf(log);
    long long steadyMin = 1 << 30, steadyMax = 0;
    for (std::size_t i = 1; i + 1 < health.size(); ++i) {
        steadyMin = std::min(steadyMin, health[i].perMinute);
        steadyMax = std::max(steadyMax, health[i].perMinute);
    }
    std::cout << "soak: " << std::chrono::duration_cast<std::chrono::seconds>(duration).count() << " s, "
              << sent << " lines sent (" << wins << " right answers), " << last.lines << " received, "
              << (sent - last.lines) << " lost; " << drops << " drops, " << droppedSpells
              << " s without a link; "
              << "longest frame " << longest << " ms; resident " << first.residentMb
              << " MB after the first minute, " << last.residentMb << " MB at the end; health lines/min "
              << (steadyMax > 0 ? std::to_string(steadyMin) + ".." + std::to_string(steadyMax) : "-")
              << ", reconnects " << (health.empty() ? -1 : health.back().reconnects) << ", dropped "
              << (health.empty() ? -1 : health.back().dropped) << "\n";
    PrintSlowFrames(log);

    EXPECT_EQ(last.lines, sent) << "lines lost outside the dropped spells";
    EXPECT_LE(longest, 100) << "a frame over 100 ms";
    EXPECT_LE(last.residentMb, first.residentMb * 11 / 10 + 1) << "memory grew";
    // The connector's own health line comes once a minute of an unbroken link: a short run
    // with drops every few seconds has none.
    if (duration < std::chrono::minutes(5) && health.empty())
        return;
    ASSERT_FALSE(health.empty());
    EXPECT_EQ(health.back().reconnects, drops);
    EXPECT_EQ(health.back().dropped, 0);
    if (health.size() > 2) {
        // A minute without a drop holds 3,000 lines; a minute with one holds a little less.
        EXPECT_LE(steadyMax, kLinesPerSecond * 60 * 11 / 10);
        EXPECT_GE(steadyMax, kLinesPerSecond * 60 * 9 / 10);
    }
}

// A viewer of the overlay page: its WebSocket, read and thrown away until the end.
class OverlayWatcher {
public:
    explicit OverlayWatcher(int port) : thread_([this, port] { Run(port); }) {}
    ~OverlayWatcher() {
        stop_ = true;
        if (fd_ >= 0)
            ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        if (fd_ >= 0)
            ::close(fd_);
    }
    long long Bytes() const { return bytes_; }

private:
    void Run(int port) {
        while (!stop_) {
            fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in at{};
            at.sin_family = AF_INET;
            at.sin_port = htons(static_cast<uint16_t>(port));
            at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) {
                const std::string hello = "GET /ws HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                          "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                          "Sec-WebSocket-Version: 13\r\n\r\n";
                ::send(fd_, hello.data(), hello.size(), MSG_NOSIGNAL);
                char buffer[16384];
                ssize_t n;
                while ((n = ::recv(fd_, buffer, sizeof buffer, 0)) > 0)
                    bytes_ += n;
            }
            if (stop_)
                return;
            ::close(fd_);
            fd_ = -1;
            std::this_thread::sleep_for(200ms);
        }
    }

    std::atomic<bool> stop_{false};
    std::atomic<long long> bytes_{0};
    std::atomic<int> fd_{-1};
    std::thread thread_;
};

// A stream on a slow disk: the unattended mode at 50 chat lines a second, a right answer every
// few seconds, the overlay page open, and every durable flush of the process 20 ms late. No
// frame may work past its 16 ms, nor come more than 33 ms after the one before.
// HALVORY_STUTTER_SECONDS shortens it; HALVORY_STUTTER_LOG keeps the game's log in that file.
TEST(SoakTest, HalfAnHourOnASlowDiskWithoutAStutter) {
    const char* given = std::getenv("HALVORY_STUTTER_SECONDS");
    const auto duration = std::chrono::seconds(given ? std::atoi(given) : 1800);
    constexpr int kLinesPerSecond = 50;
    constexpr int kViewers = 500;
    constexpr auto kAnswerEvery = 4s;

    LocalIrcServer irc;
    ASSERT_TRUE(irc.Start());
    TempDir dir;
    const int port = ClosedPort();
    // Frames past the limit log where their time went.
    const std::unique_ptr<GameProcess> running = LaunchUnattended(
        dir, irc, "slowdisk", {"--overlay-port", std::to_string(port), "--slow-frame-ms", "16"},
        {std::string("LD_PRELOAD=") + HALVORY_SLOW_FSYNC, "HALVORY_SLOW_FSYNC_MS=20"});
    GameProcess& game = *running;
    ASSERT_TRUE(game.WaitForLog("overlay for streaming software at http://127.0.0.1:")) << game.ErrSoFar();
    OverlayWatcher overlay(port);
    ASSERT_TRUE(UnattendedModeOn(game, irc, "slowdisk"));

    long long sent = 0, answers = 0;
    const auto start = Clock::now();
    auto next = start;
    auto nextAnswer = start + kAnswerEvery;
    while (Clock::now() - start < duration) {
        if (Clock::now() >= nextAnswer) {
            nextAnswer += kAnswerEvery;
            const std::string answer = TypedAnswer(CurrentLevel(game.ErrSoFar()));
            if (!answer.empty()) {
                irc.SendPrivmsg("winner" + std::to_string(answers % 7), answer);
                ++sent;
                ++answers;
            }
        }
        irc.SendPrivmsg("viewer" + std::to_string(sent % kViewers), "guess number " + std::to_string(sent));
        ++sent;
        next += std::chrono::microseconds(1'000'000 / kLinesPerSecond);
        std::this_thread::sleep_until(next);
    }
    const auto ended = Clock::now();
    std::vector<RunStats> stats;
    while (Clock::now() - ended < 75s) {
        stats = RunStatsOf(game.ErrSoFar());
        if (!stats.empty() && stats.back().lines == sent)
            break;
        std::this_thread::sleep_for(1s);
    }
    ASSERT_TRUE(game.Running()) << game.ErrSoFar().substr(0, 20000);
    const std::string log = game.ErrSoFar();
    game.Kill(SIGKILL);
    if (const char* keep = std::getenv("HALVORY_STUTTER_LOG"))
        std::ofstream(keep) << log;

    ASSERT_FALSE(stats.empty()) << log.substr(0, 20000);
    long long longest = 0;
    double busiest = 0;
    for (const RunStats& s : stats) {
        longest = std::max(longest, s.longestMs);
        busiest = std::max(busiest, s.busiestMs);
    }
    const std::size_t levels = LevelsOpened(log).size();
    std::cout << "stutter soak: " << std::chrono::duration_cast<std::chrono::seconds>(duration).count()
              << " s, " << sent << " lines sent (" << answers << " right answers), " << stats.back().lines
              << " received; " << levels << " levels opened; busiest frame " << busiest
              << " ms, longest frame period " << longest << " ms; overlay read " << overlay.Bytes()
              << " bytes\n";
    for (std::size_t i = 0; i < stats.size(); ++i)
        std::cout << "  minute " << i + 1 << ": busiest frame " << stats[i].busiestMs
                  << " ms, longest period " << stats[i].longestMs << " ms\n";
    PrintSlowFrames(log);

    EXPECT_EQ(stats.back().lines, sent);
    EXPECT_GT(overlay.Bytes(), 0) << "the overlay page never heard from the game";
    EXPECT_GE(levels, 2u) << "no right answer moved the game on";
    EXPECT_LE(busiest, 16.0) << "a frame worked past its budget";
    EXPECT_LE(longest, 33) << "a frame came over two periods late";
}

}  // namespace
}  // namespace halvory::test

namespace halvory::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How often each chat line ("soak N") shows in the game's chat log.
std::vector<int> TimesSeen(const std::string& log, long long sent) {
    std::vector<int> seen(static_cast<std::size_t>(sent), 0);
    constexpr std::string_view mark = ": soak ";
    for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
        const long long n = std::atoll(log.c_str() + at + mark.size());
        if (n >= 0 && n < sent)
            ++seen[static_cast<std::size_t>(n)];
    }
    return seen;
}

// A fault every one to three minutes for half an hour (HALVORY_FAULT_SOAK_SECONDS shortens it):
// resets, a frozen link, the server asking for a reconnect, refusals for a while and a restart
// of the server on its port. Chat is sent only while the server holds a joined link; every one
// of those lines must reach the game exactly once.
TEST(SoakTest, HalfAnHourOfFaultsEveryLineSentWhileUpArrivesOnce) {
    const char* given = std::getenv("HALVORY_FAULT_SOAK_SECONDS");
    const auto duration = std::chrono::seconds(given ? std::atoi(given) : 1800);
    constexpr int kLinesPerSecond = 10;
    const std::string channel = "#faultsoak";

    // A port below the system's range for outgoing connections, so that none of the game's
    // attempts while the server is away can take it before the restart binds it again.
    std::srand(23);
    std::unique_ptr<LocalIrcServer> irc;
    int port = 0;
    for (int i = 0; i < 50 && !port; ++i) {
        irc = std::make_unique<LocalIrcServer>(LocalIrcServer::Options{.port = 20000 + std::rand() % 10000});
        if (irc->Start())
            port = irc->port();
    }
    ASSERT_NE(port, 0);
    TempDir dir;
    GameProcess game(dir, Joined({{"--headless", "--data-dir", (dir / "data").string(), "--language",
                                   "English", "--stream-log-chat=true"},
                                  TwitchArgs(*irc, "faultsoak")}));
    ASSERT_TRUE(irc->WaitForJoin(channel, 30s)) << game.ErrSoFar();

    enum Fault { Reset, Freeze, Reconnect, Refuse, Restart, kFaults };
    const char* names[kFaults] = {"reset", "frozen link", "RECONNECT", "refusals", "server restart"};
    // One to three minutes apart; a short run packs them closer.
    const int spacing = static_cast<int>(std::min<long long>(60, duration.count() / 10));
    auto pause = [spacing] { return std::chrono::seconds(spacing + std::rand() % (2 * spacing + 1)); };
    long long sent = 0;
    int faults = 0;
    double down = 0, longest = 0;
    std::vector<std::string> report;
    const auto start = Clock::now();
    auto nextFault = start + pause();
    auto next = start;
    while (Clock::now() - start < duration) {
        if (Clock::now() >= nextFault) {
            const Fault fault = static_cast<Fault>(faults % kFaults);
            // A quiet second first: a line on the wire when the link breaks is not "sent while up".
            std::this_thread::sleep_for(1s);
            const int connections = fault == Restart ? 0 : irc->Connections();
            const auto at = Clock::now();
            switch (fault) {
                case Reset:
                    irc->CloseAll();
                    break;
                case Freeze:
                    irc->Freeze();
                    break;
                case Reconnect:
                    irc->SendReconnect();
                    break;
                case Refuse:
                    irc->SetGreeting(LocalIrcServer::Greeting::CloseAtOnce);
                    irc->CloseAll();
                    std::this_thread::sleep_for(std::chrono::seconds(20 + std::rand() % 21));
                    irc->SetGreeting(LocalIrcServer::Greeting::Welcome);
                    break;
                case Restart:
                    irc.reset();
                    std::this_thread::sleep_for(5s);
                    // Down for a while longer if the port is not free yet, as a real server may be.
                    for (int i = 0; i < 120; ++i) {
                        irc = std::make_unique<LocalIrcServer>(LocalIrcServer::Options{.port = port});
                        if (irc->Start())
                            break;
                        if (i == 0)
                            std::cout << "restart: port " << port << ": " << irc->startError() << "\n";
                        irc.reset();
                        std::this_thread::sleep_for(500ms);
                    }
                    ASSERT_TRUE(irc) << "port " << port << " could not be bound again";
                    break;
                case kFaults:
                    break;
            }
            ++faults;
            // The fault takes effect on the server's thread: the game's next link is a new one.
            ASSERT_TRUE(irc->WaitForConnections(connections + 1, 240s))
                << "no new connection after the " << names[fault] << "\n"
                << game.ErrSoFar().substr(0, 20000);
            ASSERT_TRUE(irc->WaitForJoin(channel, 240s)) << "no JOIN after the " << names[fault] << "\n"
                                                         << game.ErrSoFar().substr(0, 20000);
            const double gap = std::chrono::duration<double>(Clock::now() - at).count();
            down += gap;
            longest = std::max(longest, gap);
            report.push_back(std::string(names[fault]) + " " +
                             std::to_string(static_cast<int>(gap * 10) / 10.0) + " s");
            nextFault = Clock::now() + pause();
            next = Clock::now();
        }
        if (irc->WaitForJoin(channel, 0ms)) {
            // The letters make each line's shape its own, so the log writes every one in full.
            std::string letters;
            for (long long n = sent; n > 0 || letters.empty(); n /= 26)
                letters += static_cast<char>('a' + n % 26);
            irc->SendPrivmsg("viewer" + std::to_string(sent % 97),
                             "soak " + std::to_string(sent) + " " + letters);
            ++sent;
        }
        next += std::chrono::microseconds(1'000'000 / kLinesPerSecond);
        std::this_thread::sleep_until(next);
    }
    // The last lines reach the log.
    std::vector<int> seen;
    for (auto until = Clock::now() + 30s; Clock::now() < until;) {
        seen = TimesSeen(game.ErrSoFar(), sent);
        if (std::count(seen.begin(), seen.end(), 1) == sent)
            break;
        std::this_thread::sleep_for(1s);
    }
    ASSERT_TRUE(game.Running());
    const std::string log = game.ErrSoFar();
    game.Kill(SIGTERM);
    if (const char* keep = std::getenv("HALVORY_FAULT_SOAK_LOG"))
        std::ofstream(keep) << log;
    const long long once = std::count(seen.begin(), seen.end(), 1);
    const long long missing = std::count(seen.begin(), seen.end(), 0);
    std::cout << "fault soak: " << std::chrono::duration_cast<std::chrono::seconds>(duration).count()
              << " s, " << faults << " faults, " << sent << " lines sent while up, " << once
              << " arrived once, " << missing << " missing, " << (sent - once - missing)
              << " more than once; " << down << " s without a joined link in all, longest " << longest
              << " s\n";
    for (const std::string& r : report)
        std::cout << "  " << r << "\n";
    EXPECT_GE(faults, static_cast<int>(duration.count() / (3 * spacing + 80)));
    EXPECT_EQ(once, sent) << missing << " missing";
    EXPECT_EQ(log.find("DISCONNECTED due to"), log.find("DISCONNECTED due to Manual"))
        << "the connection ended by itself";
}

}  // namespace
}  // namespace halvory::test
