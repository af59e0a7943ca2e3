// CPU share of one core that the real game binary takes at its frame cap, the window open
// on SDL's offscreen driver (software renderer): measured on the child from /proc after the
// start-up, over a steady stretch of seconds.
//   build/<dir>/bench/bench_idle_cpu   (HALVORY_BINARY=... to measure another binary)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path GameBinary() {
    if (const char* path = std::getenv("HALVORY_BINARY"))
        return path;
    // build/<dir>/bench/bench_idle_cpu -> build/<dir>/src/halvory
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "src" / "halvory";
}

// CPU time of every thread of the process, in seconds, from the scheduler's nanosecond
// figures (utime and stime come in clock ticks, too coarse for a fraction of a percent over
// seconds); < 0 when it is gone.
double CpuSeconds(pid_t pid) {
    std::error_code ec;
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    double total = 0;
    bool any = false;
    for (const auto& task : fs::directory_iterator(tasks, ec)) {
        std::ifstream in(task.path() / "schedstat");
        long long ns = 0;
        if (in >> ns) {
            total += static_cast<double>(ns) * 1e-9;
            any = true;
        }
    }
    return any ? total : -1;
}

// `settle` seconds of start-up before the measure.
void IdleGameAfter(benchmark::State& state, double settle, std::vector<std::string> extra) {
    const fs::path binary = GameBinary();
    std::string dir = (fs::temp_directory_path() / "halvory-idle-XXXXXX").string();
    if (!mkdtemp(dir.data()) || !fs::exists(binary)) {
        state.SkipWithError(("no game binary at " + binary.string()).c_str());
        return;
    }
    std::vector<std::string> args = {binary.string(), "--data-dir", dir};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                    "XDG_CONFIG_HOME=" + dir};
    for (char** e = environ; *e; ++e) {
        const std::string_view v = *e;
        if (!v.starts_with("SDL_VIDEODRIVER=") && !v.starts_with("SDL_AUDIODRIVER=") &&
            !v.starts_with("XDG_CONFIG_HOME="))
            env.emplace_back(v);
    }
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    for (auto& e : env)
        envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    const double span = static_cast<double>(state.range(0));
    for (auto _ : state) {
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&files);
        if (spawned != 0) {
            state.SkipWithError("cannot start the game");
            break;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(settle));
        const double cpu0 = CpuSeconds(pid);
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(span));
        const double cpu1 = CpuSeconds(pid);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        if (cpu0 < 0 || cpu1 < 0) {
            state.SkipWithError("the game ended early");
            break;
        }
        state.SetIterationTime(wall);
        state.counters["cpu_pct_of_core"] = (cpu1 - cpu0) / wall * 100.0;
    }
    fs::remove_all(dir);
}

void IdleGame(benchmark::State& state, std::vector<std::string> extra) {
    IdleGameAfter(state, 2.0, std::move(extra));
}

}  // namespace

// Argument: seconds measured after 2 s of start-up.
BENCHMARK_CAPTURE(IdleGame, empty_scene, std::vector<std::string>{})
    ->Arg(5)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(IdleGame, gallery_animating, std::vector<std::string>{"--gallery"})
    ->Arg(5)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(IdleGame, headless, std::vector<std::string>{"--headless"})
    ->Arg(5)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The main screen after the whole start-up (its title letters wait for the pointer), and the
// game screen of a level with the picture's shine turning: under the first launch's privacy
// notice, and as a player who has answered it sees it.
BENCHMARK_CAPTURE(IdleGameAfter, main_screen_letter_toy, 6.0, std::vector<std::string>{})
    ->Arg(5)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(IdleGameAfter, game_screen_shine, 2.0, std::vector<std::string>{"--level", "0:0"})
    ->Arg(5)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(IdleGameAfter, game_screen_shine_no_notice, 2.0,
                  std::vector<std::string>{"--level", "0:0", "--privacy-notice", "false"})
    ->Arg(5)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
