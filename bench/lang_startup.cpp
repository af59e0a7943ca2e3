/*
 * Measures what the language manager costs when it is built from tab-separated sheets, and what a
 * single text lookup costs afterwards. Both benchmarks get their input from the same generator and
 * attach the manager to a node of a scene, which must stay alive while the manager is used. The
 * first builds a new scene in every iteration; the second builds one before timing starts and then
 * only asks for texts.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Scene.h"
#include "ui/lang/LanguageManager.h"

namespace {

using halvory::LanguageManager;

// Sheets the size of a large content set: `ids` records in five languages, split into a
// small interface sheet and a large level sheet, with the markup, quotes, accents and line
// breaks real sheets carry.
std::vector<LanguageManager::Sheet> MakeSheets(int ids) {
    const std::string header = "|\tID\tEnglish\tSpanish\tPortuguese\tItalian\tFrench\n";
    std::string ui = header, levels = header;
    ui.reserve(200'000);
    levels.reserve(static_cast<std::size_t>(ids) * 300);
    for (int i = 0; i < ids; ++i) {
        const std::string n = std::to_string(i);
        // The first twentieth goes to the interface sheet: with 20,000 ids, 0 to 999 land there
        // and the other 19,000 in the level sheet.
        std::string& sheet = i < ids / 20 ? ui : levels;
        if (i % 2 == 0) {  // an answer
            sheet += "|\tLEVEL_" + n + "\tHOT AIR BALLOON " + n + "\tGLOBO AERO~STÁTICO " + n +
                     "\tBALÃO DE AR " + n + "\tMONGOLFIERA " + n + "\tMONTGOLFIÈRE " + n + "\n";
        } else {  // a description or an interface text
            sheet += "|\tlevel_" + n +
                     "_desc\t\"It flies [star] with hot air.\\nUp, up!\"\tVuela con aire caliente " +
                     "[lightstar] " + n + ".\tVoa com ar quente " + n + ".\tVola con aria calda " + n +
                     ".\tIl vole grâce à l'air chaud" + "\\u00A0" + n + ".\n";
        }
    }
    return {{"ui.tsv", ui}, {"levels.tsv", levels}};
}

void BM_LanguageManagerStartup(benchmark::State& state) {
    halvory::Log::SetEchoToStderr(false);
    const auto sheets = MakeSheets(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (const auto& s : sheets)
        bytes += s.text.size();
    for (auto _ : state) {
        auto scene = std::make_unique<halvory::Scene>();
        auto* lang = scene->CreateNode("LanguageManager")->AddComponent<LanguageManager>(sheets);
        benchmark::DoNotOptimize(lang->GetText("level_42"));
        state.PauseTiming();
        scene.reset();  // tearing down is not start-up
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["texts"] = static_cast<double>(state.range(0) * 5);
}

void BM_GetText(benchmark::State& state) {
    halvory::Log::SetEchoToStderr(false);
    halvory::Scene scene;
    auto* lang = scene.CreateNode("LanguageManager")->AddComponent<LanguageManager>(MakeSheets(20'000));
    int i = 0;
    // The keys vary case and outer spaces, reach both sheets, and end with an id that no record
    // has.
    const std::vector<std::string> keys = {" Level_10 ", "LEVEL_11_DESC", "level_19998", "missing"};
    // The mask walks through the four keys in turn, so the result is an average over found and
    // missing ids.
    for (auto _ : state)
        benchmark::DoNotOptimize(lang->GetText(keys[static_cast<std::size_t>(i++ & 3)], false));
}

}  // namespace

BENCHMARK(BM_LanguageManagerStartup)->Arg(20'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetText);

BENCHMARK_MAIN();
