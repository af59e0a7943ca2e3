// How often the store is committed while the game runs, on the game scene as `--level` builds it
// with a manual clock at 60 frames a second and the headless backend:
// - playing: five levels in a row, each answer typed a letter every six frames;
// - a stream: 5,000 chat lines a second for 20 s from 2,000 viewers, every 400th the answer,
//   a new level every two seconds.
// Reported per phase: frames, commits, commits per frame, the most in one frame and in one second.
//   cmake --build --preset default --target bench_prefs_commits && build/default/bench/bench_prefs_commits
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/GameScene.h"
#include "connectors/StreamManager.h"
#include "connectors/StreamTypes.h"
#include "content/GameData.h"
#include "content/Level.h"
#include "content/ProjectConfig.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/FixedDeviceInfo.h"
#include "platform/device/Paths.h"
#include "platform/input/Input.h"
#include "platform/input/Key.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/render/TextureStore.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Scene.h"
#include "platform/scene/HeadlessBackend.h"
#include "platform/text/Utf8.h"
#include "platform/tween/TweenRunner.h"
#include "ui/DirectLevel.h"
#include "ui/lang/LanguageManager.h"

namespace {

using namespace halvory;

// Sets the clock's step, the length of Run and the chat lines per frame. The 60 in Tally::Frame
// and the 20 * 60 and 120 in main are written out for the same rate, so they have to change with
// it.
constexpr double kFrame = 1.0 / 60.0;

struct Tally {
    long frames = 0;
    std::uint64_t commits = 0;
    std::uint64_t mostInFrame = 0;
    std::uint64_t mostInSecond = 0;
    std::vector<std::uint64_t> window;  // commits of the last 60 frames

    void Frame(std::uint64_t n) {
        ++frames;
        commits += n;
        mostInFrame = std::max(mostInFrame, n);
        window.push_back(n);
        // Dropping the oldest entry after the push keeps at most 60 frames, and the window slides
        // by one frame each time. A burst across a second's boundary is therefore summed whole: 2
        // commits in frame 59 and 3 in frame 61 give 5. Before the 60th frame the sum covers only
        // what has run.
        if (window.size() > 60)
            window.erase(window.begin());
        std::uint64_t second = 0;
        for (std::uint64_t w : window)
            second += w;
        mostInSecond = std::max(mostInSecond, second);
    }
    void Print(const char* what) const {
        std::printf(
            "%s: %ld frames, %llu commits, %.3f per frame, at most %llu in a frame, %llu in a second\n", what,
            frames, static_cast<unsigned long long>(commits),
            frames ? static_cast<double>(commits) / static_cast<double>(frames) : 0.0,
            static_cast<unsigned long long>(mostInFrame), static_cast<unsigned long long>(mostInSecond));
    }
};

class Game {
public:
    Game() : loop_(scene_, clock_) {
        loop_.SetFrameCap(0);
        input_ = Subscription(loop_.OnInput(), [] { Input::BeginFrame(); });
        scene_.root()->AddComponent<TweenRunner>();
        GameSceneOptions options;
        options.assetsDir = Paths::AssetsDir();
        // The builder is a local that ends with this constructor; what stays is what it built
        // under the scene's root. The second run afterwards has no tally, so start-up commits are
        // not counted.
        GameScene game(scene_.root(), options);
        game.BuildNow();
        Run(1.0, nullptr);
    }

    // Counts by difference: the store's running total is read before and after the frame, so only
    // commits made between the two readings reach the tally. A null tally runs the frame
    // uncounted.
    void Step(Tally* tally) {
        const std::uint64_t before = Prefs::Store().Commits();
        clock_.Advance(kFrame);
        loop_.Step();
        if (tally)
            tally->Frame(Prefs::Store().Commits() - before);
    }
    void Run(double seconds, Tally* tally) {
        for (double t = 0; t < seconds; t += kFrame)
            Step(tally);
    }
    // Looks up the current level at each call, so the text follows every DirectLevel::Open.
    // Without game data, a level or a language manager it is empty, and Type then runs no frames.
    static std::string Answer() {
        const Level* level = GameData::instance ? GameData::instance->GetLevel() : nullptr;
        return level && LanguageManager::instance ? LanguageManager::instance->GetText(level->result) : "";
    }

private:
    // Order matters: the loop is built from the scene and the clock, the backend and the input
    // subscription from the loop. Destruction runs the other way, so the users of the loop go
    // first.
    Scene scene_{"Juego"};
    ManualClock clock_;
    FrameLoop loop_;
    HeadlessBackend headless_{loop_};
    Subscription input_;
};

void Type(Game& game, const std::string& text, Tally& tally) {
    // Goes by code point, so an accented letter is one text event. A character with no key sends
    // its text alone.
    for (char32_t c : DecodeUtf8(text)) {
        const Key key = KeyForCharacter(c);
        if (key != Key::Unknown)
            Input::Push(KeyEvent{key, true, false});
        Input::Push(TextEvent{EncodeUtf8(c)});
        if (key != Key::Unknown)
            Input::Push(KeyEvent{key, false, false});
        // Six frames are 0.1 s a letter; a five-letter answer adds 30 frames to the tally.
        for (int i = 0; i < 6; ++i)
            game.Step(&tally);
    }
}

}  // namespace

int main() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    static FixedDeviceInfo device("bench-device");
    DeviceInfo::Install(&device);
    ProjectConfig::currentDevice = Device::PC;
    Log::SetEchoToStderr(getenv("BENCH_LOG") != nullptr);
    // Declared outside the block that holds the game, so it outlives it: Step reads the store
    // through Prefs, which is cleared only after the game is gone.
    PrefsStore store;
    store.OpenInMemory();
    Prefs::Install(&store);
    TextureStore::Instance().Reset();
    Input::Reset();

    Tally playing, stream;
    {
        Game game;
        for (int level = 0; level < 5; ++level) {
            DirectLevel::Open("0:" + std::to_string(level));
            game.Run(1.0, &playing);
            // Kept before typing, so the check below looks up the level that was answered even if
            // solving it changes the current one.
            const std::string id = GameData::instance->GetLevel()->id;
            Type(game, Game::Answer(), playing);
            game.Run(3.0, &playing);
            if (Prefs::GetInt(id) == 0)
                std::fprintf(stderr, "level %s was not solved\n", id.c_str());
        }
        playing.Print("playing");

        // Connected as the hub reports it, so the chat's guesses are judged.
        StreamManager* hub = StreamManager::instance;
        hub->currentStreamingPlatform = StreamingPlatform::Twitch;
        hub->callbackOnConnected.Invoke(StreamingPlatform::Twitch, ConnectionState::Connected, "channel");
        DirectLevel::Open("0:5");
        game.Run(1.0, nullptr);
        constexpr double kPerFrame = 5000.0 * kFrame;
        // Carries the fraction over: 5000 / 60 is 83.33 lines a frame, so most frames send 83 and
        // about every third sends 84.
        double owed = 0;
        long line = 0;
        // Level 5 is already open; frame 119 opens 6 + 0 = 6, frame 239 opens 7, and the last
        // frame, 1199, opens 15.
        for (int frame = 0; frame < 20 * 60; ++frame) {
            // The streamer moves on every two seconds.
            if (frame % 120 == 119)
                DirectLevel::Open("0:" + std::to_string(6 + frame / 120));
            owed += kPerFrame;
            for (; owed >= 1.0; owed -= 1.0, ++line) {
                // 7919 shares no factor with 2000, so 2,000 lines in a row use each name once: 0,
                // 1919, 1838 and so on. The answer lines, 400 apart, come round to five names,
                // starting with viewer1681 and viewer1281.
                const std::string name = "viewer" + std::to_string(line * 7919 % 2000);
                const std::string text = line % 400 == 399 ? Game::Answer() : "line " + std::to_string(line);
                hub->OnMessage(StreamingPlatform::Twitch, name, name, text, "#FF4500", ViewerRank::Viewer, 0);
            }
            game.Step(&stream);
        }
        stream.Print("5,000 chat lines a second");
    }
    Prefs::Install(nullptr);
    Input::Reset();
    return 0;
}
