// How each of the polled and bridged connectors meets every kind of failure its platform
// deals out: what passes is retried by the shared rule and comes back by itself; only "not
// found", "not live", "ended" and "no bridge" end a connection, each with its own reason.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ConnectorFixture.h"
#include "connectors/StreamConnector.h"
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
using test::KickStandIn;
using test::LocalEventBridge;
using test::Report;
using test::YoutubeStandIn;
using CS = ConnectionState;

// The three platforms' stand-ins, fresh for every case.
struct World {
    YoutubeStandIn youtube;
    KickStandIn kick;
    LocalEventBridge bridge;
    bool bridgeDown = false;  // the bridge's address has nothing listening
};

class ConnectorFailures : public test::ConnectorTest<YoutubeAPI> {
public:
    // For the cases' steps.
    using ConnectorTest::Jump;
    using ConnectorTest::Reported;
    using ConnectorTest::reports;
    using ConnectorTest::RunFor;
    using ConnectorTest::RunUntil;

protected:
    ~ConnectorFailures() override { Prefs::DeleteKey(PrefNames::LastTiktokConnection); }

    StreamConnector* MakeFor(StreamingPlatform platform, World& world) {
        settings.Set("youtube_web_origin", world.youtube.Origin(), Settings::Source::Flag);
        settings.Set("youtube_api_origin", world.youtube.Origin(), Settings::Source::Flag);
        settings.Set("kick_origin", world.kick.Origin(), Settings::Source::Flag);
        settings.Set("kick_pusher_url", world.kick.PushUrl(), Settings::Source::Flag);
        settings.Set("tiktok_bridge_url",
                     world.bridgeDown
                         ? "ws://127.0.0.1:" + std::to_string(LocalEventBridge::UnusedPort()) + "/"
                         : world.bridge.Url(),
                     Settings::Source::Flag);
        Prefs::DeleteKey(PrefNames::LastTiktokConnection);
        switch (platform) {
            case StreamingPlatform::Youtube:
                return MakeOf<YoutubeAPI>();
            case StreamingPlatform::Kick:
                return MakeOf<KickAPI>();
            default:
                client =
                    std::make_unique<TiktokLiveClient>(WebSocketClient::Options{.connectTimeout = 300ms});
                return MakeOf<TiktokAPI>([this](TiktokAPI& t) { t.UseClient(*client); });
        }
    }

    std::unique_ptr<TiktokLiveClient> client;
};

TEST_F(ConnectorFailures, EachFailureHasItsReasonAndOnlyTheFinalOnesEnd) {
    using Step = std::function<void(World&, ConnectorFailures&)>;
    struct Case {
        const char* name;
        StreamingPlatform platform;
        const char* channel;
        Step before;                  // before connecting
        Step after;                   // right after
        std::vector<Report> reports;  // after Connecting
    };
    const auto none = [](World&, ConnectorFailures&) {};
    auto yt = [](auto change) { return Step([change](World& w, ConnectorFailures&) { change(w.youtube); }); };
    auto kick = [](auto change) { return Step([change](World& w, ConnectorFailures&) { change(w.kick); }); };
    const Report connected{CS::Connected, "Vid_1"};
    const Report kickUp{CS::Connected, "streamer"};
    const Report tiktokUp{CS::Connected, "streamer_x"};
    auto again = [](const char* reason) { return Report{CS::Reconnecting, reason}; };
    // `step` once the connection is up.
    auto later = [](Step step) {
        return Step([step](World& w, ConnectorFailures& t) {
            ASSERT_TRUE(t.RunUntil([&] { return t.Reported(CS::Connected); }));
            step(w, t);
        });
    };
    auto ended = [](const char* reason) { return Report{CS::Disconnected, reason}; };
    // The bridge says it is connected once a client has opened it (the n-th time).
    auto bridgeConnects = [](int handshake) {
        return Step([handshake](World& w, ConnectorFailures& t) {
            ASSERT_TRUE(t.RunUntil([&] { return w.bridge.Handshakes() >= handshake; }));
            w.bridge.SendEvent("connected", R"({"roomId":"7"})");
        });
    };

    const std::vector<Case> cases = {
        // YouTube
        {"YouTube: the video is not live",
         StreamingPlatform::Youtube,
         "NotLive000",
         none,
         none,
         {ended("NotFound")}},
        {"YouTube: the watch page fails once",
         StreamingPlatform::Youtube,
         "Vid_1",
         yt([](auto& s) { s.watchFault.Set(Fault::Fail, {}, 1); }),
         none,
         {again("ServerError"), connected}},
        {"YouTube: the watch page never answers once",
         StreamingPlatform::Youtube,
         "Vid_1",
         yt([](auto& s) { s.watchFault.Set(Fault::Slow, 5s, 1); }),
         none,
         {again("Timeout"), connected}},
        {"YouTube: a poll is refused once",
         StreamingPlatform::Youtube,
         "Vid_1",
         yt([](auto& s) { s.chatFault.Set(Fault::Refuse, {}, 1); }),
         none,
         {again("Refused"), connected}},
        {"YouTube: a poll is rate limited once",
         StreamingPlatform::Youtube,
         "Vid_1",
         yt([](auto& s) { s.chatFault.Set(Fault::RateLimit, {}, 1); }),
         none,
         {again("RateLimited"), connected}},
        {"YouTube: a poll is cut off once",
         StreamingPlatform::Youtube,
         "Vid_1",
         yt([](auto& s) { s.chatFault.Set(Fault::Drop, {}, 1); }),
         none,
         {again("ConnectionLost"), connected}},
        {"YouTube: a poll is not JSON once",
         StreamingPlatform::Youtube,
         "Vid_1",
         yt([](auto& s) { s.chatFault.Set(Fault::Malformed, {}, 1); }),
         none,
         {again("ServerError"), connected}},
        {"YouTube: a poll far above a real one",
         StreamingPlatform::Youtube,
         "Vid_1",
         yt([](auto& s) { s.chatFault.Set(Fault::Huge, {}, 1); }),
         none,
         {again("ServerError"), connected}},
        {"YouTube: a later poll fails",
         StreamingPlatform::Youtube,
         "Vid_1",
         none,
         later(yt([](auto& s) { s.chatFault.Set(Fault::Fail, {}, 1); })),
         {connected, again("ServerError"), connected}},
        {"YouTube: the stream ends",
         StreamingPlatform::Youtube,
         "Vid_1",
         none,
         later(yt([](auto& s) { s.EndVideo("Vid_1"); })),
         {connected, ended("NotFound")}},
        // Kick
        {"Kick: no such channel", StreamingPlatform::Kick, "nobody", none, none, {ended("NotFound")}},
        {"Kick: a record without an id",
         StreamingPlatform::Kick,
         "noid",
         kick([](auto& s) { s.SetChannelBody("noid", R"({"followers_count":3,"livestream":null})"); }),
         none,
         {ended("NotFound")}},
        {"Kick: a bot check instead of the record",
         StreamingPlatform::Kick,
         "streamer",
         kick([](auto& s) { s.channelFault.Set(Fault::Challenge, {}, 1); }),
         none,
         {again("Challenge"), kickUp}},
        {"Kick: the record fails once",
         StreamingPlatform::Kick,
         "streamer",
         kick([](auto& s) { s.channelFault.Set(Fault::Fail, {}, 1); }),
         none,
         {again("ServerError"), kickUp}},
        {"Kick: the record is rate limited once",
         StreamingPlatform::Kick,
         "streamer",
         kick([](auto& s) { s.channelFault.Set(Fault::RateLimit, {}, 1); }),
         none,
         {again("RateLimited"), kickUp}},
        {"Kick: the record is refused once",
         StreamingPlatform::Kick,
         "streamer",
         kick([](auto& s) { s.channelFault.Set(Fault::Refuse, {}, 1); }),
         none,
         {again("Refused"), kickUp}},
        {"Kick: the record never answers once",
         StreamingPlatform::Kick,
         "streamer",
         kick([](auto& s) { s.channelFault.Set(Fault::Slow, 5s, 1); }),
         none,
         {again("Timeout"), kickUp}},
        {"Kick: the record is not JSON once",
         StreamingPlatform::Kick,
         "streamer",
         kick([](auto& s) { s.channelFault.Set(Fault::Malformed, {}, 1); }),
         none,
         {again("ServerError"), kickUp}},
        {"Kick: the push link drops",
         StreamingPlatform::Kick,
         "streamer",
         none,
         later(kick([](auto& s) { s.DropPush(); })),
         {kickUp, again("ConnectionLost"), kickUp}},
        {"Kick: a polled list fails once",
         StreamingPlatform::Kick,
         "streamer",
         kick([](auto& s) { s.RefusePush(true); }),
         later(kick([](auto& s) { s.messagesFault.Set(Fault::Fail, {}, 1); })),
         {kickUp, again("ServerError"), kickUp}},
        {"Kick: a polled list far above a real one",
         StreamingPlatform::Kick,
         "streamer",
         kick([](auto& s) { s.RefusePush(true); }),
         later(kick([](auto& s) { s.messagesFault.Set(Fault::Huge, {}, 1); })),
         {kickUp, again("ServerError"), kickUp}},
        {"Kick: a bot check instead of a polled list",
         StreamingPlatform::Kick,
         "streamer",
         kick([](auto& s) { s.RefusePush(true); }),
         later(kick([](auto& s) { s.messagesFault.Set(Fault::Challenge, {}, 1); })),
         {kickUp, again("Challenge"), kickUp}},
        // TikTok
        {"TikTok: no bridge running",
         StreamingPlatform::Tiktok,
         "streamer_x",
         [](World& w, ConnectorFailures&) { w.bridgeDown = true; },
         none,
         {ended("NoBridge")}},
        {"TikTok: the bridge refuses",
         StreamingPlatform::Tiktok,
         "streamer_x",
         [](World& w, ConnectorFailures&) { w.bridge.SetHandshake(LocalEventBridge::Handshake::Refuse); },
         none,
         {ended("NoBridge")}},
        {"TikTok: the bridge opens but says nothing",
         StreamingPlatform::Tiktok,
         "streamer_x",
         none,
         [](World& w, ConnectorFailures& t) {
             ASSERT_TRUE(t.RunUntil([&] { return w.bridge.Handshakes() >= 1; }));
             t.RunFor(1.0);
             t.Jump(15.0);
         },
         {ended("TiktokRandomIssue")}},
        {"TikTok: the bridge relays another account",
         StreamingPlatform::Tiktok,
         "streamer_x",
         none,
         [](World& w, ConnectorFailures& t) {
             ASSERT_TRUE(t.RunUntil([&] { return w.bridge.Handshakes() >= 1; }));
             w.bridge.SendEvent("connected", R"({"uniqueId":"someone_else"})");
         },
         {ended("OtherAccount")}},
        {"TikTok: the broadcast ends",
         StreamingPlatform::Tiktok,
         "streamer_x",
         none,
         [bridgeConnects, later](World& w, ConnectorFailures& t) {
             bridgeConnects(1)(w, t);
             later([](World& w2, ConnectorFailures&) { w2.bridge.SendEvent("disconnected", "{}"); })(w, t);
         },
         {tiktokUp, ended("Manual")}},
        {"TikTok: the bridge restarts",
         StreamingPlatform::Tiktok,
         "streamer_x",
         none,
         [bridgeConnects](World& w, ConnectorFailures& t) {
             bridgeConnects(1)(w, t);
             ASSERT_TRUE(t.RunUntil([&] { return t.Reported(CS::Connected); }));
             Prefs::DeleteKey(PrefNames::LastTiktokConnection);  // the 8 s pause is the wall clock's
             w.bridge.Drop();
             bridgeConnects(2)(w, t);
         },
         {tiktokUp, again("ConnectionLost"), tiktokUp}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        ASSERT_TRUE(world.youtube.Start() && world.kick.Start() && world.bridge.Start());
        world.youtube.AddLiveVideo("Vid_1", "c0");
        world.kick.AddChannel("streamer", "668", 1, 1);
        c.before(world, *this);
        reports.clear();
        StreamConnector* connector = MakeFor(c.platform, world);
        connector->Connect(c.channel);
        c.after(world, *this);
        const std::size_t want = c.reports.size() + 1;
        ASSERT_TRUE(RunUntil([&] { return reports.size() >= want; }, 15s))
            << ::testing::PrintToString(reports);
        std::vector<Report> expected = {{CS::Connecting, c.channel}};
        expected.insert(expected.end(), c.reports.begin(), c.reports.end());
        EXPECT_EQ(reports, expected);
        EXPECT_EQ(connector->currentConnectionState, c.reports.back().state);
        connector->node()->Destroy();
        Frame();
    }
}

}  // namespace
}  // namespace halvory
