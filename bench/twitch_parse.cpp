// Chat lines parsed per second: the Twitch line parser on a capture of 10,000 realistic
// tagged lines (tools/ChatCapture.h; a file made by make_chat_capture may be given with
// HALVORY_CHAT_CAPTURE). bench/compare/run.sh runs it beside the same capture through
// tmi.js's parser under node and prints the ratio.
//   cmake --build --preset default --target bench_twitch_parse && build/default/bench/bench_twitch_parse
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../tools/ChatCapture.h"
#include "connectors/twitch/TwitchChatParser.h"
#include "platform/log/Log.h"

namespace {

using namespace halvory;

const std::vector<std::string>& Capture() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        if (const char* file = std::getenv("HALVORY_CHAT_CAPTURE")) {
            std::ifstream in(file, std::ios::binary);
            std::string line;
            while (std::getline(in, line)) {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (!line.empty())
                    out.push_back(line);
            }
        }
        return out.empty() ? tools::MakeChatCapture(10'000) : out;
    }();
    return lines;
}

void BM_ParseChatInput(benchmark::State& state) {
    const std::vector<std::string>& lines = Capture();
    std::size_t chat = 0;
    for (auto _ : state) {
        for (const std::string& line : lines) {
            TwitchChatParser::Result r = TwitchChatParser::ParseChatInput(line);
            chat += r.kind == TwitchChatParser::LineKind::Chat;
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lines.size()));
    state.counters["lines_per_s"] = benchmark::Counter(static_cast<double>(state.iterations() * lines.size()),
                                                       benchmark::Counter::kIsRate);
    state.counters["chat_share"] =
        static_cast<double>(chat) / static_cast<double>(state.iterations() * lines.size());
}
BENCHMARK(BM_ParseChatInput)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
