/*
 * Starts the game as a child process with its own folders and offscreen drivers, collects its exit
 * code and output, and offers the tests the means to judge them. Output goes to files in the
 * test's folder, which are read again whenever a log line is awaited. A child is reaped exactly
 * once: whichever call sees its end clears the pid, and later calls then do nothing. The rest
 * reads screenshots pixel by pixel, finds level names in the log, looks up answers in the language
 * sheet and reads stored preferences. A second kind of child process runs the maker's server.
 */
#include "GameBinary.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/text/CaseMap.h"
#include "platform/text/Utf8.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace halvory::test {

// Gives an empty string when the file cannot be opened, so a log that does not exist yet reads as
// empty.
std::string Slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Builds the child's environment and arguments, then starts it with stdout and stderr sent to
// files. A failed start is reported as a test failure, and Started() is there for the test to
// check.
GameProcess::GameProcess(const TempDir& dir, std::vector<std::string> args,
                         const std::vector<std::string>& extraEnv)
    : outFile_(dir / "stdout.txt"), errFile_(dir / "stderr.txt") {
    std::vector<std::string> env;
    auto overridden = [&](std::string_view v) {
        for (const std::string& extra : extraEnv) {
            // Compares names up to and including the "=", so an extra "LANG=en" replaces LANG but
            // leaves LANGUAGE alone. Each extra must contain a "=": without one the prefix would
            // be empty and match every variable.
            if (v.starts_with(extra.substr(0, extra.find('=') + 1)))
                return true;
        }
        return false;
    };
    for (char** e = environ; *e; ++e) {
        const std::string_view v = *e;
        // The names set further down are left out here, so the child does not receive the
        // inherited value beside the new one.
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
    // Options given from outside are kept, but the leak setting is repeated after them, because
    // the last mention of an option wins.
    if (const char* given = std::getenv("ASAN_OPTIONS"))
        asan += std::string(":") + given + ":detect_leaks=0";
    env.push_back(asan);
    env.push_back("SDL_VIDEODRIVER=offscreen");
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("XDG_CONFIG_HOME=" + (dir / "config").string());
    env.push_back("XDG_DATA_HOME=" + (dir / "data").string());
    args.insert(args.begin(), HALVORY_BINARY);
    // These point into the strings of args and env, so neither vector may change from here until
    // the spawn. Both arrays must end in a null pointer.
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    for (auto& e : env)
        envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // Truncating lets several runs share one folder: each log starts empty. It also means that two
    // games must not run in the same folder at once.
    posix_spawn_file_actions_addopen(&files, 1, outFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return;
    }
    pid_ = pid;
}

// Ends a game that is still running, for instance when a failed ASSERT left the test early, and
// reaps it.
GameProcess::~GameProcess() {
    if (pid_ > 0)
        Kill(SIGKILL);
}

bool GameProcess::Running() {
    if (pid_ <= 0)
        return false;
    int status = 0;
    // waitpid gives 0 while the child runs. Any other answer means that it is over and already
    // reaped, so Collect must clear the pid; the comma then makes the result false. The exit code
    // is dropped here, and a later Wait() returns an empty GameRun.
    return waitpid(pid_, &status, WNOHANG) == 0 || (Collect(status), false);
}

GameRun GameProcess::Collect(int status) {
    // Cleared first, since a reaped pid may be given to another process and must not be signalled
    // again.
    pid_ = -1;
    GameRun run;
    // A game ended by a signal has no exit code and is reported as -1.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Slurp(outFile_);
    run.err = Slurp(errFile_);
    return run;
}

GameRun GameProcess::Wait(int timeoutSeconds) {
    if (pid_ <= 0)
        return {};
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    // Polls every 20 ms so that a deadline can be kept. A game that overruns it is killed, waited
    // for and reported, and its output so far is still returned.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            ADD_FAILURE() << "the game did not end within " << timeoutSeconds << " s";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return Collect(status);
}

GameRun GameProcess::Kill(int signal) {
    if (pid_ <= 0)
        return {};
    kill(pid_, signal);
    int status = 0;
    // Blocks without a time limit until the game has ended, so the signal must be one that ends
    // it.
    waitpid(pid_, &status, 0);
    return Collect(status);
}

bool GameProcess::WaitForLog(const std::string& text, int timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (ErrSoFar().find(text) != std::string::npos)
            return true;
        // The log is read once more after the game has ended, because its last lines may have been
        // written between the search above and this check.
        if (!Running())
            return ErrSoFar().find(text) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool WaitUntil(const std::function<bool()>& done, int timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    // The condition is tested before the clock, so it is tried at least once even with a timeout
    // of 0.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

GameRun RunGame(const TempDir& dir, std::vector<std::string> args, const std::vector<std::string>& extraEnv,
                int timeoutSeconds) {
    GameProcess game(dir, std::move(args), extraEnv);
    return game.Wait(timeoutSeconds);
}

std::vector<std::string> Locale(const char* locale) {
    // LC_ALL outranks the other locale variables. LANGUAGE and LC_MESSAGES are passed empty so
    // that values from the tester's own shell do not reach the game.
    return {std::string("LC_ALL=") + locale, std::string("LANG=") + locale, "LANGUAGE=", "LC_MESSAGES="};
}

Picture::Picture(const std::filesystem::path& file) {
    // The store is shared, so it is emptied before each load. The pixels are copied out below,
    // which keeps earlier pictures usable after this reset.
    TextureStore::Instance().Reset();
    if (const PixelImage* read = TextureStore::Instance().Pixels(TextureStore::Instance().Load(file))) {
        image_ = *read;
        valid_ = true;
    }
}

// Counts matching pixels with x1 and y1 excluded, so a single row is asked for as y to y + 1.
int Picture::Count(int x0, int y0, int x1, int y1, const std::function<bool(Color32)>& pred) const {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x)
            n += pred(At(x, y));
    }
    return n;
}

bool Near(Color32 a, const char* hex, int tolerance) {
    // The text must be a colour that ParseHexColor accepts, since its result is used without a
    // check.
    const Color32 b = ParseHexColor(hex)->To32();
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

bool Close(Color32 a, Color32 b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

std::string Describe(Color32 c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

bool IsSolvedGreen(Color32 c) {
    return Near(c, "#42FF52", 30);
}

// The share of sampled pixels that differ, from 0 to 1. Every eighth pixel each way is taken, so
// 1080 x 1920 gives 135 x 240 = 32400 samples. The first picture must not be empty, and the second
// must be at least as large.
double Differing(const Picture& a, const Picture& b) {
    int n = 0, all = 0;
    for (int y = 0; y < a.height(); y += 8) {
        for (int x = 0; x < a.width(); x += 8, ++all)
            n += !Close(a.At(x, y), b.At(x, y));
    }
    return static_cast<double>(n) / all;
}

// The share of samples that are not the background colour, on the same grid of every eighth pixel.
// A blank screen gives about 0.
double Drawn(const Picture& a) {
    int n = 0, all = 0;
    for (int y = 0; y < a.height(); y += 8) {
        for (int x = 0; x < a.width(); x += 8, ++all)
            n += !Near(a.At(x, y), "#1F2236", 12);
    }
    return static_cast<double>(n) / all;
}

std::vector<std::pair<int, int>> ScoreRowBands(const Picture& shot) {
    std::vector<std::pair<int, int>> bands;
    const int x0 = shot.width() / 2 - 150, x1 = shot.width() / 2 + 150;
    int start = -1;
    for (int y = 0; y < shot.height(); ++y) {
        const int face = shot.Count(x0, y, x1, y + 1, [](Color32 c) { return Near(c, "#313554", 10); });
        // More than a quarter of the strip, so at least 76 of 300 pixels; text drawn over the face
        // does not break the row.
        const bool row = face > (x1 - x0) / 4;
        if (row && start < 0)
            start = y;
        if (!row && start >= 0) {
            // Runs of fewer than 20 lines are dropped as too thin for a row. A run that reaches
            // the bottom edge is not added either, because only a line without the face closes it.
            if (y - start >= 20)
                bands.push_back({start, y});
            start = -1;
        }
    }
    return bands;
}

std::vector<std::string> LevelsOpened(const std::string& log) {
    std::vector<std::string> levels;
    constexpr std::string_view mark = ">>> Level ";
    for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at)) {
        at += mark.size();
        // Takes the rest of the line after the mark. If the log ends without a line break, the
        // length becomes huge and substr cuts it at the end of the text.
        levels.push_back(log.substr(at, log.find('\n', at) - at));
    }
    return levels;
}

// Turns a level's name into the keys that solve it: the part after the first underscore is looked
// up in the sheet, so "12_TWO_WORDS" searches for "two_words". An unknown language or level gives
// an empty string.
std::string TypedAnswer(const std::string& id, const std::string& language) {
    const std::size_t underscore = id.find('_');
    const std::string textId =
        ToLower(Trim(underscore == std::string::npos ? id : id.substr(underscore + 1)));
    std::istringstream sheet(Slurp(std::filesystem::path(HALVORY_ASSETS_DIR) / "lang" / "levels.tsv"));
    std::size_t column = 0;
    for (std::string line; std::getline(sheet, line);) {
        if (!line.starts_with('|'))
            continue;
        if (line.ends_with('\r'))
            line.pop_back();
        std::vector<std::string> fields;
        std::istringstream row(line);
        for (std::string field; std::getline(row, field, '\t');)
            fields.push_back(Trim(field));
        // Column 0 stands for "header not seen yet". It cannot be a language's own column, because
        // the first field begins with "|".
        if (column == 0) {  // the header row
            const auto found = std::find(fields.begin(), fields.end(), language);
            if (found == fields.end())
                return {};
            column = static_cast<std::size_t>(found - fields.begin());
            continue;
        }
        // The column is at least 1 by now, so a row that is long enough also has the fields[1]
        // compared here.
        if (fields.size() <= column || ToLower(fields[1]) != textId)
            continue;
        std::string keys;
        // Drops blanks, hyphens, tildes and full stops and lowers ASCII capitals: "MR~ BIG~"
        // becomes "mrbig". Bytes of accented letters pass unchanged.
        for (const char c : fields[column]) {
            if (c != ' ' && c != '-' && c != '~' && c != '.')
                keys.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        }
        return keys;
    }
    return {};
}

namespace {

// The value column of `key` in the preferences file when it has the kind and type asked for.
template <class T>
std::optional<T> Stored(const std::filesystem::path& file, const std::string& key, int kind, int type,
                        T (*read)(sqlite3_stmt*)) {
    sqlite3* db = nullptr;
    std::optional<T> value;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1 AND kind = ?2", -1, &query,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(query, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(query, 2, kind);
            // Both the kind and SQLite's own column type must fit; a missing key or another type
            // leaves the result empty.
            if (sqlite3_step(query) == SQLITE_ROW && sqlite3_column_type(query, 0) == type)
                value = read(query);
        }
        // The statement has to be finalized before the database is closed, or the close is
        // refused. After a failed prepare it is null, which SQLite accepts here.
        sqlite3_finalize(query);
    }
    // Outside the test for success, since a failed open can still hand out a handle that must be
    // closed.
    sqlite3_close(db);
    return value;
}

}  // namespace

// Integers are stored under kind 1, strings under kind 3.
std::optional<int> StoredInt(const std::filesystem::path& file, const std::string& key) {
    return Stored<int>(file, key, 1, SQLITE_INTEGER,
                       [](sqlite3_stmt* q) { return sqlite3_column_int(q, 0); });
}

std::optional<std::string> StoredString(const std::filesystem::path& file, const std::string& key) {
    return Stored<std::string>(file, key, 3, SQLITE_TEXT, [](sqlite3_stmt* q) {
        // The text is fetched before its length, as SQLite advises, and copied at once because the
        // pointer dies with the statement.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(q, 0)));
    });
}

// Starts the server on port 0, which lets the system choose a free port, and learns the address
// from its output. The origin stays empty if none appears within about 10 s (1000 tries of 10 ms).
MakerServer::MakerServer(const TempDir& dir, const std::string& binary) {
    const std::filesystem::path db = dir / "server.sqlite";
    const std::filesystem::path out = dir / "server.txt";
    pid_ = fork();
    if (pid_ == 0) {
        std::freopen(out.c_str(), "w", stdout);
        execl(binary.c_str(), binary.c_str(), "--port", "0", "--db", db.c_str(), static_cast<char*>(nullptr));
        // Reached only if the program could not be started. _exit leaves without running the exit
        // handlers copied from the test process.
        _exit(127);
    }
    // It prints its address once it listens.
    for (int i = 0; i < 1000 && origin_.empty() && pid_ > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::string line = Slurp(out);
        const std::size_t start = line.find("http://");
        // The blank after the address shows that it was written in full; without it the port could
        // still be cut short.
        if (start != std::string::npos && line.find(' ', start) != std::string::npos)
            origin_ = line.substr(start, line.find(' ', start) - start);
    }
}

MakerServer::~MakerServer() {
    Stop();
}

// Can be called more than once: the pid is cleared after the first stop, so the destructor then
// has nothing to do.
void MakerServer::Stop() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

// Writes the clicks that lead from the main screen into the first level, then the caller's steps,
// then "quit". Those steps must be empty or end in a line break, or "quit" would join their last
// line.
void WriteFirstLevelScript(const std::filesystem::path& file, const std::string& then, bool onePack) {
    std::ofstream script(file);
    script << "waitfor Juego/Canvas/MainPanel/PlayButton\n"
              "waitgone "
           << kIntro
           << "\n"
              "click Juego/Canvas/MainPanel/PlayButton\n";
    // With one pack the play button leads straight to its levels.
    if (!onePack) {
        script << "waitfor Juego/Canvas/PacksPanel/Content/PACK0\n"
                  "click Juego/Canvas/PacksPanel/Content/PACK0\n";
    }
    script << "waitfor Juego/Canvas/LevelsPanel/Content/#0\n"
              "click Juego/Canvas/LevelsPanel/Content/#0\n"
              "waitfor "
           << kGameKeyboard << "\n"
           << then << "quit\n";
}

}  // namespace halvory::test
