// Score uploads in the whole game against the real maker's server: the nickname given before
// or after the last level, the server up or down at that moment, and what the server holds
// once the game has been started again with the server up.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "ReportServer.h"
#include "content/PrefNames.h"
#include "content/Settings.h"
#include "content/URLs.h"
#include "online/HighScores.h"
#include "online/OnlineServices.h"
#include "online/PlayerAnalytics.h"
#include "platform/scene/InputField.h"
#include "support/TempDir.h"
#include "ui/popups/NicknamePopUp.h"
#include "ui/popups/ScoresPopUp.h"
#include "ui/screens/ScreensFixture.h"

namespace halvory::test {
namespace {

// Binding to port 0 makes the system choose a free port, getsockname reads back which one, and
// closing the socket leaves it without a listener. A connection to the returned origin is then
// refused at once instead of timing out.
std::string ClosedOrigin() {
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname reads this as the size of the buffer and overwrites it with the size of the
    // address.
    socklen_t length = sizeof address;
    ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(sock);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

// Joins the full game scene of the base class to a running report server. The server stays up for
// the whole test; "down" means only that the endpoint table points elsewhere.
class ScoreUploadScene : public ScreensScene {
protected:
    ScoreUploadScene() {
        server::ServerOptions options;
        options.port = 0;
        options.db = dir / "server.sqlite";
        options.ratePerMinute = 0;
        server = std::make_unique<server::ReportServer>(options);
        std::string error;
        EXPECT_TRUE(server->Open(&error)) << error;
        // Set before Start, so that no request can arrive uncounted. Only score uploads count; the
        // lock pairs with the one in Uploads.
        server->onAccepted = [this](const std::string& path, const server::Form&) {
            std::lock_guard lock(mutex_);
            if (path.ends_with("/score/upload_pc"))
                ++uploads_;
        };
        EXPECT_TRUE(server->Start(&error)) << error;
        Settings::InstallActive(&settings);
        URLs::DecryptAllEntries(settings.GetString("local_encryption_key"));
        // The text sheet for the popups is loaded here so that it is in place before Start builds
        // the game.
        std::ifstream sheet(std::filesystem::path(HALVORY_ASSETS_DIR) / "lang" / "popups.tsv");
        std::stringstream text;
        text << sheet.rdbuf();
        extraSheets = {text.str()};
    }
    // The screen goes first, while the server and settings its components use still exist. The
    // server is stopped before the members are destroyed, because its callback uses the mutex and
    // the counter.
    ~ScoreUploadScene() override {
        screen.reset();
        server->Stop();
        URLs::SetRawValues();
        Settings::InstallActive(nullptr);
    }

    void ServerUp(bool up) {
        ASSERT_TRUE(URLs::SetServerOrigin(up ? "http://127.0.0.1:" + std::to_string(server->Port())
                                             : ClosedOrigin()));
    }
    // The game, started (again) on the same store: one mode of one pack of two levels.
    void Start() {
        Build(Device::PC, {{"Classic", {{"pack_a", {"DOG", "CAT"}}}}});
        Node* online = screen->root()->AddChild("Online");
        online->AddComponent<OnlineServices>();
        online->AddChild("HighScores")->AddComponent<HighScores>();
        // Uploads sent at startup are finished when Start returns, so a test can compare the
        // counter right after it.
        Settle();
    }
    // Frames until nothing is in flight.
    void Settle() {
        // New components start and send in these frames; without them the loop could find nothing
        // in flight and end too early.
        screen->Steps(2, 0.0);
        // The limit is real time, since the frames do not move game time. When it runs out the
        // helper simply returns, and the checks of the test decide.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (OnlineServices::instance && OnlineServices::instance->http().InFlight() > 0 &&
               std::chrono::steady_clock::now() < deadline) {
            screen->Step(0.0);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        screen->Steps(2, 0.0);
    }
    void SolveBoth() {
        StartMode("Classic");
        for (int level = 0; level < 2; ++level) {
            ClickLevel(level);
            TypeAnswer();
            // Only after the first level are the popups closed and the level left. After the last
            // one they stay open, because the nickname prompt or the score board is what the tests
            // look at next.
            if (level == 0) {
                ui().DisableAllPopUps(PopUpPanels::None);
                screen->PressKey(Key::Escape);
            }
        }
    }
    void GiveNameInThePrompt(const std::string& name) {
        NicknamePopUp* prompt = ui().nicknamePopUp;
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(prompt->IsOpen());
        prompt->nameInput->SetText(name);
        screen->Step();
        prompt->PressApply();
    }
    int Uploads() {
        std::lock_guard lock(mutex_);
        return uploads_;
    }

    TempDir dir;
    Settings settings;
    std::unique_ptr<server::ReportServer> server;

private:
    std::mutex mutex_;
    int uploads_ = 0;
};

TEST_F(ScoreUploadScene, TheScoreReachesTheServerOnceWhateverTheOrderAndTheServer) {
    struct Case {
        const char* name;
        bool nameFirst, serverUp;
        // Uploads expected before the restart: 1 if the server was up, otherwise 0.
        int uploadedAtOnce;
    } cases[] = {
        {"name before the last level, server up", true, true, 1},
        {"name before the last level, server down", true, false, 0},
        {"name after the last level, server up", false, true, 1},
        {"name after the last level, server down", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.DeleteAll();
        // The counter runs on across the cases, so each one measures the difference from its own
        // start.
        const int before = Uploads();
        ServerUp(c.serverUp);
        Start();
        if (c.nameFirst)
            PlayerAnalytics::instance->SetNickname("Ann");
        SolveBoth();
        ASSERT_TRUE(data->IsGameCompleteForHighscores());
        if (!c.nameFirst)
            GiveNameInThePrompt("Ann");
        Settle();
        EXPECT_EQ(Uploads() - before, c.uploadedAtOnce);
        EXPECT_EQ(ui().currentPopUp, PopUpPanels::Scores);

        // Started again with the server up: what was missing goes, nothing goes twice.
        ServerUp(true);
        Start();
        // The total is 1 in every case: 1 + 0 if the server was up the first time, 0 + 1 if it was
        // down.
        EXPECT_EQ(Uploads() - before, 1);
        // The stored value is the score of two solved levels; the default of -1 would show that
        // nothing had been stored.
        EXPECT_EQ(Prefs::GetInt(PrefNames::publishedHighscore, -1), 2);
        // The published score now equals the current one, so a further start has nothing to send.
        Start();
        EXPECT_EQ(Uploads() - before, 1);
    }
}

TEST_F(ScoreUploadScene, OpeningTheBoardSendsAScoreThatFailedEarlier) {
    ServerUp(false);
    Start();
    PlayerAnalytics::instance->SetNickname("Ann");
    SolveBoth();
    Settle();
    ASSERT_EQ(Uploads(), 0);
    // The board is closed so that the press below really opens it. The game is not restarted, so
    // the upload must come from that opening.
    ui().DisableAllPopUps(PopUpPanels::None);
    ServerUp(true);
    ui().PressScoresPopUp();
    Settle();
    EXPECT_EQ(Uploads(), 1);
}

TEST_F(ScoreUploadScene, TheBoardSaysWhenItCannotBeFetchedAndRetries) {
    ServerUp(false);
    Start();
    PlayerAnalytics::instance->SetNickname("Ann");
    ui().PressScoresPopUp();
    Settle();
    ScoresPopUp* scores = ui().scoresPopUp;
    Node* window = scores->node()->Find("PopUp/Window");
    // Looked up again on each call, so it reads the line as it is at that moment, also after the
    // board has been refilled.
    auto line = [&] { return window->Find("List/Content/Line0")->GetComponent<Text>()->text(); };
    EXPECT_EQ(line(), "The scores cannot be fetched right now.");
    ASSERT_TRUE(Shown(window->Find("RetryButton")));

    // The server comes back with an empty board, then with a score on it.
    ServerUp(true);
    screen->Wait(0.3);  // the window has opened
    ASSERT_TRUE(screen->Click(window->Find("RetryButton")));
    Settle();
    EXPECT_EQ(line(), "No scores yet.");
    EXPECT_FALSE(Shown(window->Find("RetryButton")));
    ui().DisableAllPopUps(PopUpPanels::None);
    // The nickname is already set, so solving the last level uploads the score and opens the board
    // without a prompt.
    SolveBoth();
    Settle();
    ASSERT_EQ(Uploads(), 1);
    ASSERT_EQ(ui().currentPopUp, PopUpPanels::Scores);
    // The line holds more than the rank and name, so only that part is searched for.
    EXPECT_NE(line().find("1. Ann"), std::string::npos) << line();
}

}  // namespace
}  // namespace halvory::test
