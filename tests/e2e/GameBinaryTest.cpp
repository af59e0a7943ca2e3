#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/Color.h"
#include "platform/render/TextureStore.h"
#include "platform/text/CaseMap.h"
#include "platform/text/Utf8.h"
#include "support/TempDir.h"

extern char** environ;

namespace halvory::test {
namespace {

struct GameRun {
    int code = -1;
    std::string out, err;
};

std::string Slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The game binary with `args`, offscreen and silent, its settings and data in `dir`;
// `extraEnv` ("NAME=value") replaces those variables of the test's environment.
GameRun RunGame(const TempDir& dir, std::vector<std::string> args,
                const std::vector<std::string>& extraEnv = {}, int timeoutSeconds = 60) {
    std::vector<std::string> env;
    auto overridden = [&](std::string_view v) {
        for (const std::string& extra : extraEnv) {
            if (v.starts_with(extra.substr(0, extra.find('=') + 1)))
                return true;
        }
        return false;
    };
    for (char** e = environ; *e; ++e) {
        const std::string_view v = *e;
        if (!v.starts_with("SDL_VIDEODRIVER=") && !v.starts_with("SDL_AUDIODRIVER=") &&
            !v.starts_with("XDG_CONFIG_HOME=") && !v.starts_with("XDG_DATA_HOME=") &&
            !v.starts_with("ASAN_OPTIONS=") && !overridden(v)) {
            env.emplace_back(v);
        }
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    // Under the sanitizer build the game still stops at any memory error, but its leak report
    // is off: the GL driver and fontconfig keep allocations for the life of the process.
    // The unit tests check our own leaks.
    std::string asan = "ASAN_OPTIONS=detect_leaks=0";
    if (const char* given = std::getenv("ASAN_OPTIONS"))
        asan += std::string(":") + given + ":detect_leaks=0";
    env.push_back(asan);
    env.push_back("SDL_VIDEODRIVER=offscreen");
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("XDG_CONFIG_HOME=" + (dir / "config").string());
    env.push_back("XDG_DATA_HOME=" + (dir / "data").string());
    args.insert(args.begin(), HALVORY_BINARY);
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    for (auto& e : env)
        envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    const std::string outFile = (dir / "stdout.txt").string(), errFile = (dir / "stderr.txt").string();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    GameRun run;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return run;
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the game did not end within " << timeoutSeconds << " s";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Slurp(outFile);
    run.err = Slurp(errFile);
    return run;
}

TEST(GameBinaryTest, VersionHelpAndBadFlags) {
    TempDir dir;
    GameRun version = RunGame(dir, {"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "halvory " HALVORY_VERSION "\n");

    GameRun help = RunGame(dir, {"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--script FILE"), std::string::npos);

    GameRun bad = RunGame(dir, {"--frames", "5", "--warp-speed"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("unknown option \"--warp-speed\""), std::string::npos) << bad.err;
}

TEST(GameBinaryTest, HeadlessFramesEndCleanlyAndKeepTheirFiles) {
    TempDir dir;
    GameRun run = RunGame(dir, {"--headless", "--frames", "5", "--data-dir", (dir / "here").string()});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "here" / "halvory.log"));
    EXPECT_TRUE(std::filesystem::exists(dir / "here" / "prefs.sqlite"));
    EXPECT_NE(run.err.find("halvory ends with code 0"), std::string::npos) << run.err;
}

// Pixels of the screenshot, read back through the engine's own picture loader (a copy, so
// several pictures can be compared).
class Picture {
public:
    explicit Picture(const std::filesystem::path& file) {
        TextureStore::Instance().Reset();
        if (const PixelImage* read = TextureStore::Instance().Pixels(TextureStore::Instance().Load(file))) {
            image_ = *read;
            valid_ = true;
        }
    }
    bool Valid() const { return valid_; }
    int width() const { return image_.width; }
    int height() const { return image_.height; }
    Color32 At(int x, int y) const {
        const std::uint8_t* p = &image_.rgba[(static_cast<std::size_t>(y) * image_.width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // Pixels of the box for which `pred` holds.
    int Count(int x0, int y0, int x1, int y1, const std::function<bool(Color32)>& pred) const {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x)
                n += pred(At(x, y));
        }
        return n;
    }

private:
    PixelImage image_;
    bool valid_ = false;
};

bool Near(Color32 a, const char* hex, int tolerance = 8) {
    const Color32 b = ParseHexColor(hex)->To32();
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

std::string Describe(Color32 c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

TEST(GameBinaryTest, GalleryThroughAScriptDrawsEveryComponent) {
    TempDir dir;
    const std::filesystem::path shot = dir / "gallery.png";
    {
        std::ofstream script(dir / "gallery.txt");
        script << "# the gallery, played\n"
                  "wait 5\n"
                  "click Canvas/PunchButton\n"
                  "click Canvas/Input\n"
                  "type HALVORY\n"
                  "key Return\n"
                  "scroll Canvas/List -2\n"
                  "hover Canvas/Emoji\n"
                  "wait 0.5s\n"
                  "screenshot "
               << shot.string()
               << "\n"
                  "quit\n";
    }
    GameRun run = RunGame(dir, {"--gallery", "--script", (dir / "gallery.txt").string(), "--frames", "2000"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err.find("[Error]"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("[Warning]"), std::string::npos) << run.err;

    Picture png(shot);
    ASSERT_TRUE(png.Valid()) << run.err;
    ASSERT_EQ(png.width(), 1080);
    ASSERT_EQ(png.height(), 1920);
    struct Point {
        int x, y;
        const char* hex;
        const char* what;
    };
    const Point points[] = {
        {20, 1900, "#241F31", "background"},
        {90, 870, "#8DD241", "button"},
        {890, 870, "#A8FFFA", "radial fill, filled quarter"},
        {990, 970, "#1B1726", "radial fill, empty quarter"},
        {1000, 1600, "#FFFFFF", "input field"},
        {65, 1300, "#3B3551", "list frame"},
    };
    for (const Point& p : points) {
        EXPECT_TRUE(Near(png.At(p.x, p.y), p.hex)) << p.what << " at " << p.x << "," << p.y << " is "
                                                   << Describe(png.At(p.x, p.y)) << ", not " << p.hex;
    }
    // The typed text replaced the placeholder: dark letters on the field, and only the grey
    // of their smoothed edges (the grey placeholder would give thousands).
    EXPECT_GT(png.Count(84, 1560, 600, 1630, [](Color32 c) { return Near(c, "#1B1726", 40); }), 800);
    EXPECT_LT(png.Count(84, 1560, 600, 1630, [](Color32 c) { return Near(c, "#999999", 12); }), 400);
    // Emoji in colour: strongly saturated pixels.
    EXPECT_GT(png.Count(40, 1690, 1040, 1880,
                        [](Color32 c) {
                            const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
                            return hi - lo > 120;
                        }),
              5000);
    // Markup: the red chip's word is drawn in the table's red, and the title in white.
    EXPECT_GT(png.Count(254, 340, 434, 414, [](Color32 c) { return Near(c, "#FF8484", 30); }), 150);
    EXPECT_GT(png.Count(40, 30, 1040, 130, [](Color32 c) { return Near(c, "#F4F4F4", 10); }), 3000);
}

TEST(GameBinaryTest, ScreenshotAfterFramesOfTheDefaultScene) {
    TempDir dir;
    const std::filesystem::path shot = dir / "frame.png";
    GameRun run = RunGame(dir, {"--frames", "3", "--screenshot", shot.string()});
    ASSERT_EQ(run.code, 0) << run.err;
    Picture png(shot);
    ASSERT_TRUE(png.Valid());
    EXPECT_EQ(png.width(), 1080);
    EXPECT_EQ(png.height(), 1920);

    GameRun headless = RunGame(dir, {"--headless", "--frames", "3", "--screenshot", shot.string()});
    EXPECT_EQ(headless.code, 1);
    EXPECT_NE(headless.err.find("--screenshot needs a window"), std::string::npos) << headless.err;
}

// The system language the game reads, whatever the test's own locale is.
std::vector<std::string> Locale(const char* locale) {
    return {std::string("LC_ALL=") + locale, std::string("LANG=") + locale, "LANGUAGE=", "LC_MESSAGES="};
}

bool IsAccent(Color32 c) {
    return Near(c, "#FF5555", 12);
}

bool Close(Color32 a, Color32 b, int tolerance = 30) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Of every 8th pixel both ways, the share that differs clearly between the two pictures.
double Differing(const Picture& a, const Picture& b) {
    int n = 0, all = 0;
    for (int y = 0; y < a.height(); y += 8) {
        for (int x = 0; x < a.width(); x += 8, ++all)
            n += !Close(a.At(x, y), b.At(x, y));
    }
    return static_cast<double>(n) / all;
}

// Of every 8th pixel both ways, the share that is not the screens' background.
double Drawn(const Picture& a) {
    int n = 0, all = 0;
    for (int y = 0; y < a.height(); y += 8) {
        for (int x = 0; x < a.width(); x += 8, ++all)
            n += !Near(a.At(x, y), "#1F2236", 12);
    }
    return static_cast<double>(n) / all;
}

// The loading screen early on: the background, the logo, the bar partly filled.
void ExpectLoadingScreen(const Picture& png) {
    EXPECT_TRUE(Near(png.At(20, 1900), "#1F2236")) << Describe(png.At(20, 1900));
    EXPECT_TRUE(IsAccent(png.At(410, 600))) << "logo " << Describe(png.At(410, 600));
    EXPECT_TRUE(IsAccent(png.At(200, 1380))) << "filled part " << Describe(png.At(200, 1380));
    EXPECT_TRUE(Near(png.At(870, 1380), "#3B4170")) << "empty end " << Describe(png.At(870, 1380));
}

// The main screen whatever its layout: undimmed, well filled, and not the loading screen.
void ExpectMainScreen(const Picture& png, const Picture& loading, const GameRun& run) {
    EXPECT_NE(run.err.find(">>> Scene Juego activated"), std::string::npos) << run.err;
    EXPECT_TRUE(Near(png.At(1060, 1900), "#1F2236")) << "undimmed corner " << Describe(png.At(1060, 1900));
    EXPECT_GT(Drawn(png), 0.15);
    EXPECT_GT(Differing(png, loading), 0.1);
}

TEST(GameBinaryTest, NormalStartFillsTheLoadingBarThenShowsTheMainScreen) {
    TempDir dir;
    const std::filesystem::path loading = dir / "loading.png", main = dir / "main.png";
    const std::string data = (dir / "d").string();
    GameRun early = RunGame(dir, {"--frames", "4", "--screenshot", loading.string(), "--data-dir", data},
                            Locale("es_ES.UTF-8"));
    ASSERT_EQ(early.code, 0) << early.err;
    Picture bar(loading);
    ASSERT_TRUE(bar.Valid());
    ExpectLoadingScreen(bar);

    GameRun run = RunGame(dir, {"--frames", "150", "--screenshot", main.string(), "--data-dir", data},
                          Locale("es_ES.UTF-8"));
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err.find("[Error]"), std::string::npos) << run.err;
    Picture png(main);
    ASSERT_TRUE(png.Valid());
    ExpectMainScreen(png, bar, run);
}

TEST(GameBinaryTest, FirstPhoneLaunchShowsThePrivacyNoticeUntilItIsAccepted) {
    TempDir dir;
    const std::string data = (dir / "phone").string();
    const std::filesystem::path notice = dir / "notice.png", accepted = dir / "accepted.png",
                                again = dir / "again.png";
    GameRun first = RunGame(
        dir, {"--device", "mobile", "--data-dir", data, "--frames", "60", "--screenshot", notice.string()},
        Locale("pt_BR.UTF-8"));
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.err.find("Scene Juego activated"), std::string::npos) << "held back: " << first.err;
    Picture png(notice);
    ASSERT_TRUE(png.Valid());
    EXPECT_TRUE(Near(png.At(20, 1900), "#0C0E15")) << "dimmed " << Describe(png.At(20, 1900));
    EXPECT_TRUE(Near(png.At(540, 600), "#2A2E48")) << "card " << Describe(png.At(540, 600));
    EXPECT_TRUE(IsAccent(png.At(300, 1430))) << "accept button " << Describe(png.At(300, 1430));

    {
        std::ofstream script(dir / "accept.txt");
        script << "wait 10\nclick CargarJuego/PanelPO/Card/AcceptButton\nwait 120\nscreenshot "
               << accepted.string() << "\nquit\n";
    }
    GameRun accept = RunGame(dir,
                             {"--device", "mobile", "--data-dir", data, "--script",
                              (dir / "accept.txt").string(), "--frames", "1000"},
                             Locale("pt_BR.UTF-8"));
    ASSERT_EQ(accept.code, 0) << accept.err;
    EXPECT_EQ(accept.err.find("[Warning] script"), std::string::npos) << accept.err;
    Picture home(accepted);
    ASSERT_TRUE(home.Valid()) << accept.err;
    ExpectMainScreen(home, png, accept);

    // Accepted once: the next launch goes straight in.
    GameRun later = RunGame(
        dir, {"--device", "mobile", "--data-dir", data, "--frames", "150", "--screenshot", again.string()},
        Locale("pt_BR.UTF-8"));
    ASSERT_EQ(later.code, 0) << later.err;
    EXPECT_EQ(later.err.find("[Warning]"), std::string::npos) << later.err;
    Picture next(again);
    ASSERT_TRUE(next.Valid());
    ExpectMainScreen(next, png, later);
}

TEST(GameBinaryTest, TheLevelFlagOpensTheGameScreenAtOnce) {
    TempDir dir;
    const std::filesystem::path shot = dir / "level.png";
    GameRun run = RunGame(dir, {"--level", "0:0", "--frames", "90", "--screenshot", shot.string(),
                                "--data-dir", (dir / "d").string()});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find(">>> --level 0:0"), std::string::npos) << run.err;
    Picture png(shot);
    ASSERT_TRUE(png.Valid());
    // The letter keys' faces fill the keyboard rows.
    EXPECT_GT(png.Count(0, 1336, 1080, 1800, [](Color32 c) { return Near(c, "#F4F1EA", 6); }), 50000);

    GameRun bad = RunGame(
        dir, {"--level", "nopack:0", "--headless", "--frames", "3", "--data-dir", (dir / "d").string()});
    EXPECT_EQ(bad.code, 0);
    EXPECT_NE(bad.err.find("--level: no pack \"nopack\""), std::string::npos) << bad.err;
}

// What the run logged of each level it opened, in order: the id, with " (solved)" after a
// solved one.
std::vector<std::string> LevelsOpened(const GameRun& run) {
    std::vector<std::string> levels;
    constexpr std::string_view mark = ">>> Level ";
    for (std::size_t at = run.err.find(mark); at != std::string::npos; at = run.err.find(mark, at)) {
        at += mark.size();
        levels.push_back(run.err.substr(at, run.err.find('\n', at) - at));
    }
    return levels;
}

// The keys a player presses for the level `id` ("04_GIRAFFE"): the English text of its text
// id (what follows the first "_") in the level sheet, without the blanks, hyphens and row
// breaks that have no key, in lower case as typed without Shift. Empty when the sheet has no
// such row.
std::string TypedAnswer(const std::string& id) {
    const std::size_t underscore = id.find('_');
    const std::string textId =
        ToLower(Trim(underscore == std::string::npos ? id : id.substr(underscore + 1)));
    std::istringstream sheet(Slurp(std::filesystem::path(HALVORY_ASSETS_DIR) / "lang" / "levels.tsv"));
    std::size_t english = 0;
    for (std::string line; std::getline(sheet, line);) {
        if (!line.starts_with('|'))
            continue;
        if (line.ends_with('\r'))
            line.pop_back();
        std::vector<std::string> fields;
        std::istringstream row(line);
        for (std::string field; std::getline(row, field, '\t');)
            fields.push_back(Trim(field));
        if (english == 0) {  // the header row
            const auto column = std::find(fields.begin(), fields.end(), "English");
            if (column == fields.end())
                return {};
            english = static_cast<std::size_t>(column - fields.begin());
            continue;
        }
        if (fields.size() <= english || ToLower(fields[1]) != textId)
            continue;
        std::string keys;
        for (const char c : fields[english]) {
            if (c != ' ' && c != '-' && c != '~' && c != '.')
                keys.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        }
        return keys;
    }
    return {};
}

// The int a key holds in the preferences file, read without touching it; nullopt when the
// file or the key is missing or the value is not an int.
std::optional<int> StoredInt(const std::filesystem::path& file, const std::string& key) {
    sqlite3* db = nullptr;
    std::optional<int> value;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1 AND kind = 1", -1, &query,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(query, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(query) == SQLITE_ROW && sqlite3_column_type(query, 0) == SQLITE_INTEGER)
                value = sqlite3_column_int(query, 0);
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return value;
}

bool IsSolvedGreen(Color32 c) {
    return Near(c, "#42FF52", 30);
}

// A new player's way in: the main screen's play button, the first pack, the first level of
// its (per device shuffled) order; then `then`, the screenshots and quit.
void WriteFirstLevelScript(const std::filesystem::path& file, const std::string& then) {
    std::ofstream script(file);
    script << "wait 3s\n"
              "click Juego/Canvas/MainPanel/PlayButton\n"
              "wait 1s\n"
              "click Juego/Canvas/PacksPanel/Content/PACK0\n"
              "wait 1s\n"
              "click Juego/Canvas/LevelsPanel/Content/#0\n"
              "wait 1s\n"
           << then << "quit\n";
}

TEST(GameBinaryTest, ANewPlayerSolvesTheFirstLevelAndItStaysSolved) {
    TempDir dir;
    const std::string data = (dir / "d").string();
    const std::filesystem::path script = dir / "play.txt", open = dir / "open.png",
                                solved = dir / "solved.png";
    auto play = [&] {
        return RunGame(dir, {"--data-dir", data, "--language", "English", "--script", script.string(),
                             "--frames", "5000"});
    };

    // Which level comes first depends on the device: a look first.
    WriteFirstLevelScript(script, "");
    GameRun look = play();
    ASSERT_EQ(look.code, 0) << look.err;
    EXPECT_EQ(look.err.find("[Warning] script"), std::string::npos) << look.err;
    const std::vector<std::string> seen = LevelsOpened(look);
    ASSERT_FALSE(seen.empty()) << look.err;
    const std::string id = seen.front();
    ASSERT_EQ(id.find(' '), std::string::npos) << "a fresh player's level is already solved: " << id;
    const std::string keys = TypedAnswer(id);
    ASSERT_FALSE(keys.empty()) << "no English answer for " << id;

    WriteFirstLevelScript(script, "screenshot " + open.string() + "\ntype " + keys +
                                      "\nwait 2s\nscreenshot " + solved.string() + "\n");
    GameRun solve = play();
    ASSERT_EQ(solve.code, 0) << solve.err;
    EXPECT_EQ(solve.err.find("[Warning] script"), std::string::npos) << solve.err;
    EXPECT_EQ(solve.err.find("[Error]"), std::string::npos) << solve.err;
    const std::vector<std::string> levels = LevelsOpened(solve);
    ASSERT_FALSE(levels.empty()) << solve.err;
    EXPECT_EQ(levels.front(), id) << "the same device keeps its order";

    // The slot rows and the strip just left of the picture's frame, where the solved border shows.
    constexpr int kSlotsTop = 856, kSlotsBottom = 1210, kBorderLeft = 199, kBorderRight = 207;
    Picture before(open);
    ASSERT_TRUE(before.Valid()) << solve.err;
    EXPECT_EQ(before.width(), 1080);
    EXPECT_EQ(before.height(), 1920);
    EXPECT_GT(before.Count(0, 1336, 1080, 1800, [](Color32 c) { return Near(c, "#F4F1EA", 6); }), 50000)
        << "the keyboard's keys";
    EXPECT_EQ(before.Count(0, kSlotsTop, 1080, kSlotsBottom, IsSolvedGreen), 0) << "no letter yet";
    EXPECT_LT(before.Count(kBorderLeft, 300, kBorderRight, 720, IsSolvedGreen), 50) << "no solved border yet";

    Picture after(solved);
    ASSERT_TRUE(after.Valid()) << solve.err;
    EXPECT_EQ(after.width(), 1080);
    EXPECT_EQ(after.height(), 1920);
    EXPECT_GT(after.Count(0, kSlotsTop, 1080, kSlotsBottom, IsSolvedGreen), 600) << "the answer in green";
    EXPECT_GT(after.Count(kBorderLeft, 300, kBorderRight, 720, IsSolvedGreen), 3000) << "the solved border";
    EXPECT_GT(Differing(after, before), 0.01);

    // The star is kept: in the store, and for the next launch.
    EXPECT_EQ(StoredInt(std::filesystem::path(data) / "prefs.sqlite", id), 1);
    WriteFirstLevelScript(script, "");
    GameRun again = play();
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.err.find("[Warning] script"), std::string::npos) << again.err;
    const std::vector<std::string> reopened = LevelsOpened(again);
    ASSERT_FALSE(reopened.empty()) << again.err;
    EXPECT_EQ(reopened.front(), id + " (solved)");
}

}  // namespace
}  // namespace halvory::test
