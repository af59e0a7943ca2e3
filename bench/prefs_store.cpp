/*
 * Times integer settings going to a store on disk in two ways: 10,000 keys set and then saved
 * once, or one key set and saved in each iteration. Both open a PrefsStore on a path inside a
 * temporary folder whose owner removes it on destruction. Items processed counts keys in the first
 * case and saves in the second.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/prefs/PrefsStore.h"

namespace {

namespace fs = std::filesystem;

// A store file in a fresh folder under the temp directory (a real disk, not memory).
class TempStoreFile {
public:
    TempStoreFile() {
        std::string pattern = (fs::temp_directory_path() / "halvory-bench-XXXXXX").string();
        // mkdtemp replaces the trailing X characters in place, so it needs a writable string, and
        // dir_ takes the finished name only on success.
        if (mkdtemp(pattern.data()))
            dir_ = pattern;
    }
    ~TempStoreFile() {
        // With an error_code, a failed removal is reported there instead of thrown out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path File() const { return dir_ / "prefs.db"; }

private:
    fs::path dir_;
};

void BM_TenThousandKeysOneSave(benchmark::State& state) {
    std::vector<std::string> keys;
    for (int i = 0; i < 10000; ++i)
        keys.push_back("level_" + std::to_string(i));
    for (auto _ : state) {
        state.PauseTiming();
        TempStoreFile temp;
        halvory::PrefsStore store;
        store.Open(temp.File());
        state.ResumeTiming();
        for (int i = 0; i < 10000; ++i)
            store.SetInt(keys[i], i);
        if (!store.Save())
            state.SkipWithError("save failed");
        state.PauseTiming();
        store.Close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TenThousandKeysOneSave)->Unit(benchmark::kMillisecond);

// One iteration is one set plus one save; run exactly 10,000 of them.
void BM_OneKeySavedTenThousandTimes(benchmark::State& state) {
    TempStoreFile temp;
    halvory::PrefsStore store;
    store.Open(temp.File());
    // Incremented before each set, so no save repeats the previous value.
    int32_t value = 0;
    for (auto _ : state) {
        store.SetInt("currentHintsLeft", ++value);
        if (!store.Save())
            state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneKeySavedTenThousandTimes)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
