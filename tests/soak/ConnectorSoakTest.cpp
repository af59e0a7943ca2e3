// The long run of the polled and bridged connectors: each reads a chat that says a line a
// second for HALVORY_SOAK_SECONDS of stream time (30 minutes unless told), on the game's own
// clock, while its stand-in deals a fault every one to three minutes. Every line said while
// the link was up arrives exactly once, none said before the connection arrives, and the run
// tells how long the chat was away.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ConnectorFixture.h"
#include "connectors/kick/KickAPI.h"
#include "connectors/tiktok/TiktokAPI.h"
#include "connectors/youtube/YoutubeAPI.h"
#include "content/PrefNames.h"
#include "platform/net/TiktokLiveClient.h"
#include "platform/prefs/Prefs.h"
#include "support/KickStandIn.h"
#include "support/LocalEventBridge.h"
#include "support/YoutubeStandIn.h"

namespace halvory {
namespace {

using namespace std::chrono_literals;
using test::Fault;
using CS = ConnectionState;

double SoakSeconds() {
    const char* text = std::getenv("HALVORY_SOAK_SECONDS");
    const double seconds = text ? std::atof(text) : 0.0;
    return seconds > 0.0 ? seconds : 1800.0;
}

struct Platform {
    std::function<StreamConnector*()> make;
    std::string channel;
    std::function<void(int n, const std::string& text)> say;
    std::vector<std::pair<const char*, std::function<void()>>> faults;
    std::function<void()> beforeFault;  // optional
};

class ConnectorSoak : public test::ConnectorTest<YoutubeAPI> {
protected:
    ~ConnectorSoak() override { Prefs::DeleteKey(PrefNames::LastTiktokConnection); }

    // Runs one platform and checks the chat that came through.
    void Soak(const char* name, Platform p) {
        const double length = SoakSeconds();
        constexpr double kStep = 0.05;
        std::mt19937 random(7);
        std::uniform_real_distribution<double> nextFault(60.0, 180.0);

        for (int i = 0; i < 3; ++i)
            p.say(i, "history " + std::to_string(i));
        StreamConnector* c = p.make();
        c->Connect(p.channel);
        ASSERT_TRUE(RunUntil([&] { return c->IsConnected(); }, 20s)) << name;

        struct Said {
            std::string text;
            bool up;
        };
        std::vector<Said> said;
        std::map<std::string, int> arrived;
        std::vector<double> arrivals;
        std::size_t seenLines = 0;
        double nextLine = Time::realtimeAsDouble + 1.0;
        double faultAt = Time::realtimeAsDouble + nextFault(random);
        // When the fault not yet recovered from was dealt, on the wall clock (a hanging request's
        // time limit is the wall clock's); none when there is none.
        std::optional<std::chrono::steady_clock::time_point> faultedAt;
        double downSince = -1.0, downTime = 0.0;
        std::size_t reportsSeen = reports.size();
        int faults = 0, n = 3;
        const double start = Time::realtimeAsDouble;
        while (Time::realtimeAsDouble - start < length) {
            Frame(kStep);
            const double now = Time::realtimeAsDouble;
            for (; seenLines < lines.size(); ++seenLines) {
                ++arrived[lines[seenLines].message];
                arrivals.push_back(now);
            }
            for (; reportsSeen < reports.size(); ++reportsSeen) {
                const auto& r = reports[reportsSeen];
                if (r.state == CS::Connected) {
                    faultedAt.reset();
                    if (downSince >= 0.0)
                        downTime += now - downSince;
                    downSince = -1.0;
                } else if (downSince < 0.0) {
                    downSince = now;
                }
                ASSERT_NE(r.state, CS::Disconnected) << name << ": the connection ended (" << r.text << ")";
            }
            // A fault that needed no reconnect is over once the slowest request would have failed.
            if (faultedAt && downSince < 0.0 && std::chrono::steady_clock::now() - *faultedAt > 4s)
                faultedAt.reset();
            if (now >= nextLine) {
                nextLine += 1.0;
                const std::string text = "line " + std::to_string(n);
                said.push_back({text, c->IsConnected() && !faultedAt});
                p.say(n++, text);
            }
            if (now >= faultAt) {
                const auto& fault = p.faults[faults % p.faults.size()];
                if (p.beforeFault)
                    p.beforeFault();
                fault.second();
                std::cout << name << ": fault \"" << fault.first << "\" before line " << n << std::endl;
                ++faults;
                faultedAt = std::chrono::steady_clock::now();
                faultAt = now + nextFault(random);
            }
        }
        // The last lines get their time to arrive.
        RunFor(5.0, kStep);
        for (; seenLines < lines.size(); ++seenLines)
            ++arrived[lines[seenLines].message];
        if (downSince >= 0.0)
            downTime += Time::realtimeAsDouble - downSince;

        int up = 0, lostUp = 0, twice = 0, history = 0, lostDown = 0;
        for (const Said& s : said) {
            const int times = arrived.contains(s.text) ? arrived[s.text] : 0;
            twice += times > 1;
            if (s.up) {
                ++up;
                lostUp += times == 0;
                if (times == 0 && lostUp <= 5)
                    std::cout << name << ": lost while up: " << s.text << std::endl;
            } else {
                lostDown += times == 0;
            }
        }
        for (const auto& [text, times] : arrived)
            history += text.rfind("history", 0) == 0 ? times : 0;
        double longestGap = 0.0;
        for (std::size_t i = 1; i < arrivals.size(); ++i)
            longestGap = std::max(longestGap, arrivals[i] - arrivals[i - 1]);
        std::cout << name << " soak: " << length << " s, " << said.size() << " lines said (" << up
                  << " while up), " << lostUp << " lost while up, " << lostDown << " lost while down, "
                  << twice << " twice, " << history << " history, " << faults << " faults, "
                  << c->Health().reconnects << " reconnects, " << static_cast<int>(downTime)
                  << " s without chat, longest gap " << static_cast<int>(longestGap * 10) / 10.0 << " s"
                  << std::endl;
        EXPECT_EQ(lostUp, 0) << name;
        EXPECT_EQ(twice, 0) << name;
        EXPECT_EQ(history, 0) << name;
        EXPECT_GE(faults, static_cast<int>(length / 180.0)) << name;
        c->Disconnect(DisconnectionReason::Manual);
    }
};

TEST_F(ConnectorSoak, Youtube) {
    test::YoutubeStandIn site;
    ASSERT_TRUE(site.Start());
    site.AddLiveVideo("Vid_1", "c0");
    site.SetNext(test::YoutubeStandIn::Next::Invalidation, 1000);
    settings.Set("youtube_web_origin", site.Origin(), Settings::Source::Flag);
    Platform p;
    p.make = [&] { return MakeOf<YoutubeAPI>(); };
    p.channel = "Vid_1";
    p.say = [&](int, const std::string& text) {
        site.Post("Vid_1", test::YoutubeStandIn::Text("Ana", text));
    };
    p.faults = {
        {"poll fails", [&] { site.chatFault.Set(Fault::Fail, {}, 1); }},
        {"poll cut off", [&] { site.chatFault.Set(Fault::Drop, {}, 1); }},
        {"poll rate limited", [&] { site.chatFault.Set(Fault::RateLimit, {}, 1); }},
        {"poll never answers", [&] { site.chatFault.Set(Fault::Slow, 3s, 1); }},
        {"poll garbled, then the page fails",
         [&] {
             site.chatFault.Set(Fault::Malformed, {}, 1);
             site.watchFault.Set(Fault::Fail, {}, 1);
         }},
        {"the chat loses its continuation",
         [&] { site.QueueChat(test::YoutubeStandIn::ChatResponse({}, std::nullopt)); }},
    };
    Soak("YouTube", p);
}

TEST_F(ConnectorSoak, Kick) {
    test::KickStandIn site;
    ASSERT_TRUE(site.Start());
    site.AddChannel("streamer", "668", 10, 10);
    settings.Set("kick_origin", site.Origin(), Settings::Source::Flag);
    settings.Set("kick_pusher_url", site.PushUrl(), Settings::Source::Flag);
    Platform p;
    p.make = [&] { return MakeOf<KickAPI>(); };
    p.channel = "streamer";
    // Kick's times are whole seconds of the site's clock: a line a second keeps them apart.
    p.say = [&](int n, const std::string& text) {
        const int h = n / 3600, m = (n / 60) % 60, s = n % 60;
        char at[32];
        std::snprintf(at, sizeof at, "2026-12-25T%02d:%02d:%02dZ", h % 24, m, s);
        site.Post("668", {.id = "m" + std::to_string(n),
                          .createdAt = at,
                          .username = "amy",
                          .content = text,
                          .color = "#FF0000",
                          .badges = {}});
    };
    p.faults = {
        {"push link dropped", [&] { site.DropPush(); }},
        {"push asks to reconnect", [&] { site.PushError(4200); }},
        {"push busy", [&] { site.PushError(4100); }},
    };
    Soak("Kick", p);
}

TEST_F(ConnectorSoak, Tiktok) {
    test::LocalEventBridge bridge;
    ASSERT_TRUE(bridge.Start());
    settings.Set("tiktok_bridge_url", bridge.Url(), Settings::Source::Flag);
    Prefs::DeleteKey(PrefNames::LastTiktokConnection);
    auto client = std::make_unique<TiktokLiveClient>(WebSocketClient::Options{.connectTimeout = 1s});
    Platform p;
    p.make = [&] { return MakeOf<TiktokAPI>([&](TiktokAPI& t) { t.UseClient(*client); }); };
    p.channel = "streamer_x";
    // The bridge says it is connected on every new connection, as bridges do.
    std::atomic<int> handshakes{0};
    p.say = [&](int, const std::string& text) {
        if (bridge.Handshakes() > handshakes) {
            handshakes = bridge.Handshakes();
            bridge.SendEventFor("streamer_x", "connected", R"({"uniqueId":"streamer_x"})");
        }
        bridge.SendEventFor("streamer_x", "chat",
                            R"({"uniqueId":"fan","nickname":"Fan","comment":")" + text + "\"}");
    };
    // TikTok's 8 s between attempts is the wall clock's; the run's clock is the game's.
    p.beforeFault = [] { Prefs::DeleteKey(PrefNames::LastTiktokConnection); };
    p.faults = {
        {"bridge restarts", [&] { bridge.Drop(); }},
        {"bridge closes", [&] { bridge.CloseAll(); }},
    };
    // The first connection: the bridge's hello.
    std::thread hello([&] {
        if (bridge.WaitForHandshakes(1, 20s)) {
            handshakes = 1;
            bridge.SendEventFor("streamer_x", "connected", R"({"uniqueId":"streamer_x"})");
        }
    });
    Soak("TikTok", p);
    hello.join();
}

}  // namespace
}  // namespace halvory
