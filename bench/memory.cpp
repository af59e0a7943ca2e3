// Resident memory of the real game binary in a window after a player's round of every
// screen: the main screen, the packs, every open pack's levels screen, a level, and back.
// Read from /proc once the round has ended (rss_mb) with the peak (peak_mb) and the private
// part (private_mb: pages no other process shares), and split from
// /proc/PID/smaps: anon_mb (private anonymous: heap, textures of a software renderer, stacks),
// file_mb (mapped files: code of the game and its libraries) and of those gl_driver_mb (the
// OpenGL driver's libraries: Mesa's software GL maps LLVM, which a GPU's driver would not).
// Variants: the window on
// the display with SDL's default renderer and with the software one (run under a display:
// `xvfb-run -a build/default/bench/bench_memory`; without one they are skipped), and SDL's
// offscreen driver. HALVORY_MEMORY_SMAPS=PREFIX keeps each variant's /proc/PID/smaps as
// PREFIX.<variant>, to see where the memory goes.
//   build/<dir>/bench/bench_memory   (HALVORY_BINARY=... to measure another binary)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/prefs/PrefsStore.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The shipped first game mode's packs that are not secret.
constexpr int kOpenPacks = 4;

fs::path GameBinary() {
    if (const char* path = std::getenv("HALVORY_BINARY"))
        return path;
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "src" / "halvory";
}

// A field of /proc/<pid>/status in MB; < 0 when the process is gone.
double StatusMb(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            std::istringstream value(line.substr(field.size() + 1));
            double kb = 0;
            value >> kb;
            return kb / 1024.0;
        }
    }
    return -1;
}

// Private_Clean + Private_Dirty of /proc/<pid>/smaps_rollup in MB.
double PrivateMb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    double kb = 0;
    while (std::getline(in, line)) {
        if (line.rfind("Private_Clean:", 0) == 0 || line.rfind("Private_Dirty:", 0) == 0)
            kb += std::stod(line.substr(line.find(':') + 1));
    }
    return kb / 1024.0;
}

// Resident kB of the child's mappings: anonymous ones, file-backed ones, and the file-backed
// ones of the OpenGL driver.
struct Resident {
    double anonMb = 0, fileMb = 0, driverMb = 0;
};

Resident Split(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    Resident r;
    std::string line, path;
    bool anonymous = true;
    while (std::getline(in, line)) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
            line.find('-') < line.find(' ')) {
            // "start-end perms offset dev inode [path]"
            std::istringstream fields(line);
            std::string range, perms, offset, dev, inode;
            fields >> range >> perms >> offset >> dev >> inode;
            path.clear();
            std::getline(fields >> std::ws, path);
            anonymous = inode == "0";
        } else if (line.rfind("Rss:", 0) == 0) {
            const double mb = std::stod(line.substr(4)) / 1024.0;
            if (anonymous) {
                r.anonMb += mb;
            } else {
                r.fileMb += mb;
                const bool driver =
                    path.find("libLLVM") != std::string::npos || path.find("/dri/") != std::string::npos ||
                    path.find("libgallium") != std::string::npos || path.find("libGL") != std::string::npos;
                if (driver)
                    r.driverMb += mb;
            }
        }
    }
    return r;
}

// Each step waits for the screen it leads to (the run fails when one does not come). The last
// waitfor is the round's end: its log line says the main screen is back.
std::string Round() {
    std::string s =
        "waitfor Juego/Canvas/MainPanel/PlayButton\nwaitgone Juego/Canvas/Intro\n"
        "click Juego/Canvas/MainPanel/PlayButton\n";
    for (int pack = 0; pack < kOpenPacks; ++pack) {
        const std::string button = "Juego/Canvas/PacksPanel/Content/PACK" + std::to_string(pack);
        s += "waitfor " + button + "\nclick " + button +
             "\nwaitfor Juego/Canvas/LevelsPanel/Content/#0\nwait 0.5s\n"
             "scroll Juego/Canvas/LevelsPanel -20\nwait 0.5s\nkey Escape\n";
    }
    s += "waitfor Juego/Canvas/PacksPanel/Content/PACK0\nclick Juego/Canvas/PacksPanel/Content/PACK0\n"
         "waitfor Juego/Canvas/LevelsPanel/Content/#0\nclick Juego/Canvas/LevelsPanel/Content/#0\n"
         "waitfor Juego/Canvas/GamePanel/ContentArea/Content/Answer/Keyboard\nwait 1s\nkey Escape\n"
         "waitfor Juego/Canvas/LevelsPanel/Content/#0\nkey Escape\n"
         "waitfor Juego/Canvas/PacksPanel/Content/PACK0\nkey Escape\n"
         "waitfor Juego/Canvas/MainPanel/PlayButton\nwait 1s\n";
    return s;
}

int LastWaitforLine(const std::string& script) {
    int line = 0, last = 0;
    std::istringstream in(script);
    for (std::string text; std::getline(in, text);) {
        ++line;
        if (text.rfind("waitfor ", 0) == 0)
            last = line;
    }
    return last;
}

enum class RoundEnd { Done, Failed, Gone };

// Waits for the game's log to say the round's last screen came (or that a step failed).
RoundEnd WaitForRound(pid_t pid, const fs::path& log, const std::string& script) {
    const std::string name = fs::path(script).filename().string();
    const std::string last = name + ":" + std::to_string(LastWaitforLine(Round())) + ":";
    for (;;) {
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) {
            if (line.find(name + ":") == std::string::npos)
                continue;
            if (line.find("was not") != std::string::npos || line.find("was still") != std::string::npos)
                return RoundEnd::Failed;
            if (line.find(last) != std::string::npos && line.find("shown after") != std::string::npos)
                return RoundEnd::Done;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return RoundEnd::Gone;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

// A player who has opened the first game mode's packs (here by the stars they need being
// waived), so the round reaches every pack's levels screen.
bool OpenPacks(const fs::path& dir) {
    halvory::PrefsStore store;
    if (!store.Open(dir / "prefs.sqlite"))
        return false;
    for (int pack = 1; pack < kOpenPacks; ++pack)
        store.SetInt("starsReqReductionForPack" + std::to_string(pack), 100000);
    return store.Save();
}

void Memory(benchmark::State& state, const char* variant, std::vector<std::string> env) {
    const bool display = std::getenv("DISPLAY") != nullptr;
    bool needsDisplay = true;
    for (const auto& e : env)
        needsDisplay = needsDisplay && e != "SDL_VIDEODRIVER=offscreen";
    if (needsDisplay && !display) {
        state.SkipWithError("no display (run under xvfb-run -a)");
        return;
    }
    const fs::path binary = GameBinary();
    std::string dir = (fs::temp_directory_path() / "halvory-memory-XXXXXX").string();
    if (!mkdtemp(dir.data()) || !fs::exists(binary)) {
        state.SkipWithError(("no game binary at " + binary.string()).c_str());
        return;
    }
    const std::string script = dir + "/round.txt";
    std::ofstream(script) << Round();
    if (!OpenPacks(dir)) {
        state.SkipWithError("cannot write the player's store");
        return;
    }
    // The privacy notice would cover the first click.
    std::vector<std::string> args = {binary.string(), "--data-dir",       dir,    "--script",
                                     script,          "--privacy-notice", "false"};
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("XDG_CONFIG_HOME=" + dir);
    for (char** e = environ; *e; ++e) {
        const std::string_view v = *e;
        if (!v.starts_with("SDL_") && !v.starts_with("XDG_CONFIG_HOME="))
            env.emplace_back(v);
    }
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    for (auto& e : env)
        envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    for (auto _ : state) {
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const auto t0 = std::chrono::steady_clock::now();
        const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&files);
        if (spawned != 0) {
            state.SkipWithError("cannot start the game");
            break;
        }
        const RoundEnd end = WaitForRound(pid, fs::path(dir) / "halvory.log", script);
        // The script's last second on the main screen.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const double rss = StatusMb(pid, "VmRSS"), peak = StatusMb(pid, "VmHWM"), priv = PrivateMb(pid);
        const Resident split = Split(pid);
        if (const char* keep = std::getenv("HALVORY_MEMORY_SMAPS"))
            std::ofstream(std::string(keep) + "." + variant)
                << std::ifstream("/proc/" + std::to_string(pid) + "/smaps").rdbuf();
        if (end != RoundEnd::Gone) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (end != RoundEnd::Done || rss < 0) {
            const std::string why = end == RoundEnd::Failed ? "a screen of the round did not come: see "
                                                            : "the game ended early: see ";
            state.SkipWithError((why + dir + "/halvory.log").c_str());
            return;  // the log stays
        }
        state.counters["rss_mb"] = rss;
        state.counters["peak_mb"] = peak;
        state.counters["private_mb"] = priv;
        state.counters["anon_mb"] = split.anonMb;
        state.counters["file_mb"] = split.fileMb;
        state.counters["gl_driver_mb"] = split.driverMb;
    }
    fs::remove_all(dir);
}

}  // namespace

BENCHMARK_CAPTURE(Memory, window_default_renderer, "window_default_renderer", std::vector<std::string>{})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Memory, window_software_renderer, "window_software_renderer",
                  std::vector<std::string>{"SDL_RENDER_DRIVER=software"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Memory, offscreen, "offscreen", std::vector<std::string>{"SDL_VIDEODRIVER=offscreen"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
