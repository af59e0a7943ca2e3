/*
 * Runs the stream overlay against a real websocket client and compares the JSON states it receives
 * with what the tests change in the game. The fixture fills the settings and makes them active
 * before it adds any component, then steps a frame loop on a clock moved by hand. The page tests
 * change the hub, the boards or the language, run frames until the client's newest state shows it,
 * and then check single fields. The client reads on a thread of its own, so its list of states is
 * shared between threads and is handed out as a copy under a lock. The health line is read
 * straight from its component, without a page.
 */
#include <gtest/gtest.h>

#include <utility>  // before Boost 1.74's Asio, which needs std::exchange

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "connectors/StreamManager.h"
#include "connectors/twitch/TwitchAPI.h"
#include "content/Settings.h"
#include "overlay/StreamHealthLine.h"
#include "overlay/StreamOverlay.h"
#include "platform/input/Input.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/Time.h"
#include "platform/scene/Image.h"
#include "stream/play/StreamGameManager.h"
#include "stream/play/StreamMerge.h"
#include "support/ClosedPort.h"
#include "ui/lang/LanguageManager.h"

namespace halvory::test {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using Json = nlohmann::json;
namespace fs = std::filesystem;

// The overlay page's side of the socket, on its own thread: every state it is pushed.
class PageStandIn {
public:
    // Connects on the calling thread, then leaves the blocking handshake and reads to the new
    // thread so that the test can go on stepping frames. The lambda holds its own copy of the
    // error code. After a failed connect both the handshake and the loop are skipped, the list
    // stays empty, and the test fails at the limit in FramesUntil instead of by an exception.
    explicit PageStandIn(int port) : ws_(io_) {
        beast::error_code ec;
        beast::get_lowest_layer(ws_).connect(
            tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)), ec);
        thread_ = std::thread([this, port, ec]() mutable {
            if (!ec)
                ws_.handshake("127.0.0.1:" + std::to_string(port), "/ws", ec);
            while (!ec) {
                beast::flat_buffer buffer;
                ws_.read(buffer, ec);
                if (!ec) {
                    std::lock_guard lock(mutex_);
                    // With exceptions switched off, text that is not JSON becomes a discarded
                    // value in the list. A throw on this thread would end the whole test program.
                    states_.push_back(Json::parse(beast::buffers_to_string(buffer.data()), nullptr, false));
                }
            }
        });
    }
    ~PageStandIn() {
        // Unblocks the thread's read.
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        // The thread uses the socket, the mutex and the list, so it has to end before those
        // members are destroyed. Without the shutdown above, this join would wait for as long as
        // the server kept the connection open.
        thread_.join();
    }
    // Returns a copy, so callers can look through it without the lock. Two calls may see different
    // lists, which is why tests that check several fields keep one state in a variable first.
    std::vector<Json> States() {
        std::lock_guard lock(mutex_);
        return states_;
    }

private:
    net::io_context io_;
    websocket::stream<beast::tcp_stream> ws_;
    std::mutex mutex_;
    std::vector<Json> states_;
    std::thread thread_;
};

class StreamOverlayTest : public ::testing::Test {
protected:
    StreamOverlayTest() {
        settings.Set("twitch_irc_host", "127.0.0.1", Settings::Source::Flag);
        // Chat connections go to a local port where nothing listens, so an attempt to connect
        // fails on this machine. The health line test uses this to get into the retrying state.
        settings.Set("twitch_irc_ports", std::to_string(ClosedPort()) + "/plain", Settings::Source::Flag);
        port = ClosedPort();
        settings.Set("overlay_port", std::to_string(port), Settings::Source::Flag);
        // Has to come before the components are added below, so that they find these values
        // whenever they first read the settings.
        Settings::InstallActive(&settings);
        loop.SetFrameCap(0);
        Input::Reset();
        input = Subscription(loop.OnInput(), [] { Input::BeginFrame(); });
        // The health line test looks for a StreamHealth node under this panel and does not create
        // that node itself, so the panel is part of the set-up.
        gamePanel = scene.CreateNode("Juego")->AddChild("Canvas")->AddChild("GamePanel");
        hub = scene.CreateNode("StreamManager")->AddComponent<StreamManager>();
        overlay = scene.CreateNode("StreamOverlay")->AddComponent<StreamOverlay>();
        Frame();
    }
    // The body runs before the members are destroyed, so the active pointer is cleared while the
    // settings still exist and cannot dangle into the next test.
    ~StreamOverlayTest() override { Settings::InstallActive(nullptr); }

    void Frame(double dt = 1.0 / 60.0) {
        clock.Advance(dt);
        loop.Step();
    }
    // Moves game time in steps of 0.1. That number is not exact in binary: for 1.1 the eleventh
    // sum is 1.0999999999999999, still below the limit, so twelve frames run and 1.2 seconds pass.
    // Use it for "at least this long", not for exact times.
    void Seconds(double seconds) {
        for (double t = 0; t < seconds; t += 0.1)
            Frame(0.1);
    }
    // Real frames (the server works on real sockets) until `done`; the limit is for a broken run only.
    template <class Pred>
    bool FramesUntil(Pred done) {
        // The limit is taken from the real clock, because the game clock moves only 1/60 of a
        // second for each pass and says nothing about how long the sockets have taken.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Members are destroyed in reverse order: the input subscription goes before the loop, the
    // loop before the clock and scene it was built on, and the settings last, after the
    // components.
    Settings settings;
    Scene scene;
    ManualClock clock;
    FrameLoop loop{scene, clock};
    Subscription input;
    int port = 0;
    Node* gamePanel = nullptr;
    StreamManager* hub = nullptr;
    StreamOverlay* overlay = nullptr;
};

TEST_F(StreamOverlayTest, APageGetsTheConnectionAndHealthAsTheyChange) {
    ASSERT_EQ(overlay->port(), port);
    PageStandIn page(port);
    // The wait also protects the lines below, since back() on an empty list is undefined.
    ASSERT_TRUE(FramesUntil([&] { return !page.States().empty(); })) << "the state on joining";
    EXPECT_EQ(page.States().back()["connection"]["state"], "Disconnected");
    EXPECT_TRUE(page.States().back()["health"].empty());

    hub->twitchAPI->ChangeConnectionState(ConnectionState::Connected, "halvorytest");
    ASSERT_TRUE(FramesUntil([&] { return page.States().back()["connection"]["state"] == "Connected"; }));
    const Json state = page.States().back();
    EXPECT_EQ(state["connection"]["platform"], "Twitch");
    EXPECT_EQ(state["connection"]["channel"], "halvorytest");
    ASSERT_EQ(state["health"].size(), 1u);
    EXPECT_EQ(state["health"][0]["linesPerMinute"], 0);
    // The value -1 stands for no chat line so far, which keeps it apart from a line that came 0
    // seconds ago.
    EXPECT_EQ(state["health"][0]["secondsSinceLastLine"], -1);

    // Nothing changed: nothing more is pushed.
    const std::size_t pushed = page.States().size();
    // Thirty frames are half a second of game time with no change in the hub.
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(page.States().size(), pushed);
}

TEST_F(StreamOverlayTest, BoardsReachThePageAsTheyChangeWithNamesAsTyped) {
    Node* play = scene.CreateNode("StreamPlay");
    play->AddComponent<StreamMerge>();
    StreamGameManager* judge = play->AddComponent<StreamGameManager>();
    PageStandIn page(port);
    ASSERT_TRUE(FramesUntil([&] { return !page.States().empty(); }));

    // The name holds HTML marks, a quote and a closing brace. It must come through the JSON as the
    // same characters, without ending the string early and without being escaped for HTML.
    judge->globalScores["<b>EVE</b>\"}"] = 3;
    judge->globalScores["ZOE"] = 5;
    // The same name on Kick is a viewer of its own, marked as Kick's.
    judge->globalScores[ViewerKey::Make("ZOE", StreamingPlatform::Kick, judge->boardPlatform)] = 4;
    // The scores were written straight into the map, so the test raises the change event itself.
    // Scores of 5, 4 and 3 then give the order ZOE on Twitch, ZOE on Kick, EVE.
    judge->onBoardsChanged.Invoke();
    ASSERT_TRUE(FramesUntil([&] { return page.States().back()["globalBoard"].size() == 3; }));
    const Json board = page.States().back()["globalBoard"];
    EXPECT_EQ(board[0]["name"], "ZOE") << "the highest first";
    // The key was the bare name, and it comes out with Twitch as its platform, while the key built
    // for Kick keeps its own entry and mark.
    EXPECT_EQ(board[0]["platform"], "Twitch");
    EXPECT_EQ(board[0]["mark"], "TW");
    EXPECT_EQ(board[1]["name"], "ZOE");
    EXPECT_EQ(board[1]["platform"], "Kick");
    EXPECT_EQ(board[1]["mark"], "KI");
    EXPECT_EQ(board[1]["markColor"], "#53FC18");
    EXPECT_EQ(board[2]["name"], "<b>EVE</b>\"}");
    EXPECT_EQ(board[2]["score"], 3);
    EXPECT_EQ(page.States().back()["hintBar"]["active"], false);
}

TEST_F(StreamOverlayTest, ThePageGetsItsWordsInTheGamesLanguageFromTheGamesTables) {
    const auto sheets =
        LanguageManager::LoadSheetsFromFiles({fs::path(HALVORY_ASSETS_DIR) / "lang" / "ui.tsv"});
    LanguageManager* lang = scene.CreateNode("Lang")->AddComponent<LanguageManager>(sheets);
    Frame();
    lang->SetNewLanguage(Languages::Spanish);
    PageStandIn page(port);
    // Waits for the language as well as for a first state, so the texts checked below belong to a
    // state that is already Spanish.
    ASSERT_TRUE(FramesUntil([&] { return !page.States().empty() && page.States().back()["lang"] == "es"; }));
    Json texts = page.States().back()["texts"];
    EXPECT_EQ(texts["Overlay_Level"], lang->GetText("Overlay_Level"));
    // The check above only shows that page and game agree. This one pins the words, so it would
    // fail if both returned the same wrong text.
    EXPECT_EQ(texts["Overlay_Level"], "Este nivel");
    // Each plural form travels under its own key with the {0} still in it, so the number is left
    // for the page to fill in.
    EXPECT_EQ(texts["Overlay_Points#one"], "{0} pt");
    EXPECT_EQ(texts["Overlay_Points#other"], "{0} pts");

    lang->SetNewLanguage(Languages::French);
    ASSERT_TRUE(FramesUntil([&] { return page.States().back()["lang"] == "fr"; }))
        << "a change of language reaches the page";
    texts = page.States().back()["texts"];
    EXPECT_EQ(texts["Overlay_Level"], "Ce niveau");
    EXPECT_EQ(texts["pluralZeroIsOne"], true) << "French counts 0 as one";
}

TEST_F(StreamOverlayTest, TheHealthLineShowsWhileStreamingAndF3HidesIt) {
    Frame();
    StreamHealthLine* line = gamePanel->Find("StreamHealth")->GetComponent<StreamHealthLine>();
    ASSERT_NE(line, nullptr);
    Seconds(1.1);
    EXPECT_EQ(line->shownText(), "") << "nothing is streaming";
    Image* box = line->node()->GetComponent<Image>();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->enabled()) << "no empty dark box either";

    hub->twitchAPI->ChangeConnectionState(ConnectionState::Connected, "halvorytest");
    Seconds(1.1);
    EXPECT_EQ(line->shownText(), "Twitch: Connected · no chat yet · 0/min · reconnects 0 · dropped 0");

    // Press and release each get a frame of their own, so the next call is a new press and not a
    // key still held down.
    auto pressF3 = [&] {
        Input::Push(KeyEvent{Key::F3, true});
        Frame();
        Input::Push(KeyEvent{Key::F3, false});
        Frame();
    };
    EXPECT_TRUE(box->enabled());
    // The first press hides the text and its box although the chat is still connected, and the
    // second brings the text back.
    pressF3();
    EXPECT_EQ(line->shownText(), "");
    EXPECT_FALSE(box->enabled());
    pressF3();
    EXPECT_NE(line->shownText(), "");

    // A lost chat shows, with when the next try comes and why (the port is closed: offline).
    hub->twitchAPI->Connect("halvorytest");
    ASSERT_TRUE(FramesUntil([&] { return hub->twitchAPI->IsRetrying(); }));
    // Asks for the text directly at the current game time, so it need not wait for the component
    // to refresh. Only the start and the reason are compared, because the countdown between them
    // varies.
    const std::string shown = StreamHealthLine::CurrentText(Time::realtimeAsDouble);
    EXPECT_TRUE(shown.starts_with("Twitch: Reconnecting in ")) << shown;
    EXPECT_NE(shown.find("(Offline)"), std::string::npos) << shown;

    // A manual disconnect ends the retrying as far as the line is concerned: it goes back to empty
    // instead of showing a lost chat.
    hub->twitchAPI->Disconnect(DisconnectionReason::Manual);
    Seconds(1.1);
    EXPECT_EQ(line->shownText(), "");
}

// Runs without the fixture, because the fixture sets a port. With overlay_port left alone the
// component reports port 0 after a frame. The active settings are cleared at the end because they
// are a local object.
TEST(StreamOverlayOff, NoPortNoServer) {
    Settings settings;
    Settings::InstallActive(&settings);
    Scene scene;
    ManualClock clock;
    FrameLoop loop{scene, clock};
    StreamOverlay* overlay = scene.CreateNode("StreamOverlay")->AddComponent<StreamOverlay>();
    clock.Advance(0.02);
    loop.Step();
    EXPECT_EQ(overlay->port(), 0);
    Settings::InstallActive(nullptr);
}

}  // namespace
}  // namespace halvory::test
