#pragma once

// Helpers shared by the end-to-end tests: running the real game binary (to the end, or in
// the background beside a local server), reading its screenshots and the store it left.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/Color.h"
#include "platform/render/TextureStore.h"
#include "support/TempDir.h"

namespace halvory::test {

struct GameRun {
    int code = -1;  // the exit code; -1 when killed by a signal or not started
    std::string out, err;
};

std::string Slurp(const std::filesystem::path& file);

// A game started in the background: offscreen and silent, its settings and data in `dir`.
// Destroying a still-running process kills it.
class GameProcess {
public:
    // `extraEnv` ("NAME=value") replaces those variables of the test's environment.
    GameProcess(const TempDir& dir, std::vector<std::string> args,
                const std::vector<std::string>& extraEnv = {});
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    bool Running();
    // Waits for the end (killing the game after `timeoutSeconds`, which is a failure).
    GameRun Wait(int timeoutSeconds = 60);
    // Ends the game at once with `signal` (SIGKILL: as a crash would) and collects it.
    GameRun Kill(int signal);
    // What the game wrote to stderr so far (its log lines).
    std::string ErrSoFar() const { return Slurp(errFile_); }
    // Waits until the log holds `text`; false after `timeoutSeconds` or when the game ended.
    bool WaitForLog(const std::string& text, int timeoutSeconds = 30);

private:
    GameRun Collect(int status);

    pid_t pid_ = -1;
    std::filesystem::path outFile_, errFile_;
};

// The maker's server program `binary` on a free port of 127.0.0.1, its database in `dir`;
// stopped when destroyed.
class MakerServer {
public:
    MakerServer(const TempDir& dir, const std::string& binary);
    ~MakerServer();
    MakerServer(const MakerServer&) = delete;
    MakerServer& operator=(const MakerServer&) = delete;
    // "http://127.0.0.1:PORT", empty when it did not start.
    const std::string& origin() const { return origin_; }
    void Stop();

private:
    pid_t pid_ = -1;
    std::string origin_;
};

// Polls `done` until it holds; false after `timeoutSeconds`. For states outside the game's log
// (a file written, a stand-in's request count).
bool WaitUntil(const std::function<bool()>& done, int timeoutSeconds = 30);

// The game binary with `args`, run to its end.
GameRun RunGame(const TempDir& dir, std::vector<std::string> args,
                const std::vector<std::string>& extraEnv = {}, int timeoutSeconds = 60);

// The system language the game reads, whatever the test's own locale is.
std::vector<std::string> Locale(const char* locale);

// Pixels of a screenshot, read back through the engine's own picture loader (a copy, so
// several pictures can be compared).
class Picture {
public:
    explicit Picture(const std::filesystem::path& file);
    bool Valid() const { return valid_; }
    int width() const { return image_.width; }
    int height() const { return image_.height; }
    Color32 At(int x, int y) const {
        const std::uint8_t* p = &image_.rgba[(static_cast<std::size_t>(y) * image_.width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // Pixels of the box for which `pred` holds.
    int Count(int x0, int y0, int x1, int y1, const std::function<bool(Color32)>& pred) const;

private:
    PixelImage image_;
    bool valid_ = false;
};

bool Near(Color32 a, const char* hex, int tolerance = 8);
bool Close(Color32 a, Color32 b, int tolerance = 30);
std::string Describe(Color32 c);
bool IsSolvedGreen(Color32 c);
// Of every 8th pixel both ways, the share that differs clearly between the two pictures.
double Differing(const Picture& a, const Picture& b);
// Of every 8th pixel both ways, the share that is not the screens' background.
double Drawn(const Picture& a);

// Rows of the score panel in a screenshot: the top and the end of each band of the row colour
// across the panel.
std::vector<std::pair<int, int>> ScoreRowBands(const Picture& shot);

// What the run logged of each level it opened, in order: the id, with " (solved)" after a
// solved one.
std::vector<std::string> LevelsOpened(const std::string& log);
inline std::vector<std::string> LevelsOpened(const GameRun& run) {
    return LevelsOpened(run.err);
}

// The keys a player presses for the level `id` ("04_GIRAFFE"): the text of its text id (what
// follows the first "_") in the level sheet's column `language`, without the blanks, hyphens
// and row breaks that have no key, in lower case as typed without Shift (ASCII letters only
// are lowered). Empty when the sheet has no such row.
std::string TypedAnswer(const std::string& id, const std::string& language = "English");

// The int a key holds in the preferences file, read without touching it; nullopt when the
// file or the key is missing or the value is not an int.
std::optional<int> StoredInt(const std::filesystem::path& file, const std::string& key);
// Likewise for a text value.
std::optional<std::string> StoredString(const std::filesystem::path& file, const std::string& key);

// The cover that fades off the first screen of a start (a second): screenshots wait for it.
inline constexpr const char* kIntro = "Juego/Canvas/Intro";
// The game screen's keyboard: shown once a level is on screen.
inline constexpr const char* kGameKeyboard = "Juego/Canvas/GamePanel/ContentArea/Content/Answer/Keyboard";
// Shown once a level is solved; the flash over the game screen fades out after it.
inline constexpr const char* kSolvedBorder =
    "Juego/Canvas/GamePanel/ContentArea/Content/PictureHolder/SolvedBorder";
inline constexpr const char* kLightPanel = "Juego/Canvas/GamePanel/LightPanel";

// A new player's way in: the main screen's play button, the first pack (content with one pack
// has no packs screen), the first level of its (per device shuffled) order, each step once its
// screen is shown; then `then`, and quit.
void WriteFirstLevelScript(const std::filesystem::path& file, const std::string& then, bool onePack = false);

}  // namespace halvory::test
