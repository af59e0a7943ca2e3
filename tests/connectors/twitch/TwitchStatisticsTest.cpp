/*
 * Checks the stream figures that the Twitch connector fetches over HTTP while its chat link is up.
 * A local server plays both the identity service and the API, and the chat runs against a local
 * IRC server. A token is obtained with the application's credentials, the login is turned into a
 * user id, and that id is used to ask for viewers and followers. The hub announces each finished
 * round through a callback, which the tests count while they move the manual clock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

#include "connectors/twitch/TwitchFixture.h"
#include "content/config/LogCapture.h"
#include "support/LocalHttpServer.h"

namespace halvory::test {
namespace {

using namespace std::chrono_literals;

// The identity service and the HTTP API, as far as the figures need them.
class LocalTwitchApi {
public:
    // Registers the handlers that make up the chain of requests. Each one checks what the step
    // before it handed out, so a wrong token or id gets an error status and no figures come back.
    LocalTwitchApi() {
        auto& s = http.Server();
        s.Post("/oauth2/token", [this](const httplib::Request& req, httplib::Response& res) {
            ++requests;
            const bool ok = req.get_param_value("client_id") == "appid0123456789" &&
                            req.get_param_value("client_secret") == "shh-client-secret" &&
                            req.get_param_value("grant_type") == "client_credentials";
            res.status = ok ? 200 : 400;
            res.set_content(ok ? R"({"access_token":"tok-secret-123","expires_in":5000})" : "{}",
                            "application/json");
        });
        // Later requests must carry both the token issued above and the client id. The handlers
        // capture this lambda by copy, because they are still called after the constructor has
        // returned.
        auto authorised = [](const httplib::Request& req) {
            return req.get_header_value("Authorization") == "Bearer tok-secret-123" &&
                   req.get_header_value("Client-ID") == "appid0123456789";
        };
        s.Get("/helix/users", [this, authorised](const httplib::Request& req, httplib::Response& res) {
            ++requests;
            if (!authorised(req) || req.get_param_value("login") != "chan") {
                res.status = 401;
                return;
            }
            res.set_content(R"({"data":[{"id":"4242","login":"chan"}]})", "application/json");
        });
        s.Get("/helix/streams", [this, authorised](const httplib::Request& req, httplib::Response& res) {
            ++requests;
            if (!authorised(req) || req.get_param_value("user_id") != "4242") {
                res.status = 401;
                return;
            }
            // An offline channel is a successful answer with an empty list, not an error, and the
            // connector has to read it as zero viewers.
            res.set_content(live ? R"({"data":[{"viewer_count":17}]})" : R"({"data":[]})",
                            "application/json");
        });
        s.Get("/helix/channels/followers",
              [this, authorised](const httplib::Request& req, httplib::Response& res) {
                  ++requests;
                  if (!authorised(req) || req.get_param_value("broadcaster_id") != "4242") {
                      res.status = 401;
                      return;
                  }
                  res.set_content(R"({"total":99,"data":[]})", "application/json");
              });
    }
    LocalHttpServer http;
    // Atomic, like the live flag, because the handlers run on the HTTP server's threads while the
    // test reads the counter or sets the flag from its own.
    std::atomic<int> requests{0};
    std::atomic<bool> live{false};
};

// Follows two rounds of figures, the first with the stream offline and the second live, and then
// checks that a disconnect clears them and stops further requests.
TEST_F(TwitchTest, FiguresComeEveryFiveMinutesAndAnOfflineChannelHasNoViewers) {
    LocalTwitchApi api;
    ASSERT_TRUE(api.http.Start());
    LocalIrcServer irc;
    ASSERT_TRUE(irc.Start());
    UseServer(irc);
    // Both hosts lead to the same local server, which tells the two services apart by path.
    Set("twitch_identity_host", api.http.Url(""));
    Set("twitch_api_host", api.http.Url(""));
    Set("twitch_client_id", "appid0123456789");
    Set("twitch_client_secret", "shh-client-secret");
    // Five minutes of this clock pass in moments of real time, so on a loaded machine a PING's answer
    // could come "late" and the link start again, with a first round of its own: no PING here.
    Set("stream_ping_after_seconds", "3600");
    LogCapture log;
    Start();
    int downloads = 0;
    hub->callbackOnStreamExtraInfoDownloaded.Subscribe([&] { ++downloads; });
    ASSERT_TRUE(ConnectedTo(irc, "chan"));
    const double connectedAt = clock.Now();

    ASSERT_TRUE(RunUntil([&] { return downloads == 1; }, 20.0, 0.25));
    // The half second allows for the gap between the moment the link came up and the frame in
    // which connectedAt was read, plus the steps of 0.25 s.
    EXPECT_GE(clock.Now() - connectedAt, TwitchAPI::kFirstStatistics - 0.5);
    EXPECT_EQ(hub->GetCurrentViewers(), 0);
    // The followers arrive although the stream is offline, so an empty stream list does not end
    // the round early.
    EXPECT_EQ(hub->GetCurrentFollowers(), 99);

    // Switched between the rounds, so the 17 viewers can come from nothing but a second request.
    api.live = true;
    ASSERT_TRUE(RunUntil([&] { return downloads == 2; }, 30.0, 1.0 / 3.0));
    EXPECT_GE(clock.Now() - connectedAt, TwitchAPI::kFirstStatistics + TwitchAPI::kStatisticsPeriod - 0.5);
    EXPECT_EQ(hub->GetCurrentViewers(), 17);
    EXPECT_TRUE(twitch->IsConnected());

    // Neither the application's secret nor its token is ever written out.
    EXPECT_EQ(log.all.find("shh-client-secret"), std::string::npos);
    EXPECT_EQ(log.all.find("tok-secret-123"), std::string::npos);
    EXPECT_EQ(log.all.find("kappa"), std::string::npos);

    // Disconnected, the figures are gone and a run does nothing.
    hub->DisconnectFromAll();
    EXPECT_EQ(twitch->viewerCount, 0);
    // Without a connection the follower count is -1, which keeps "not known" apart from a channel
    // with no followers, while the viewer count goes back to 0.
    EXPECT_EQ(twitch->GetFollowerCount(), -1);
    const int asked = api.requests;
    // Starts a run by hand on a disconnected connector. The second of frames lets a request reach
    // the server if one was sent, and the counter must not have moved.
    twitch->GetStreamExtraDataLoop();
    RunFor(1.0);
    EXPECT_EQ(api.requests, asked);
}

// The hosts are set but no client id or secret, so chat has to work as usual while not even a
// token is requested. The log must say that the figures are off.
TEST_F(TwitchTest, WithoutApplicationCredentialsNoFiguresAreAskedFor) {
    LocalTwitchApi api;
    ASSERT_TRUE(api.http.Start());
    LocalIrcServer irc;
    ASSERT_TRUE(irc.Start());
    UseServer(irc);
    Set("twitch_identity_host", api.http.Url(""));
    Set("twitch_api_host", api.http.Url(""));
    LogCapture log;
    Start();
    ASSERT_TRUE(ConnectedTo(irc, "chan"));
    RunFor(12.0, 0.25);
    EXPECT_EQ(api.requests, 0);
    EXPECT_NE(log.all.find("Twitch stream figures are off"), std::string::npos) << log.all;
    EXPECT_EQ(hub->GetCurrentFollowers(), 0);
}

}  // namespace
}  // namespace halvory::test
