// Parse cost of the connectors' outside input: a 200-message chat poll response of the video
// site, a 50-message Kick list (emote clean-up included) and 10,000 messages of the LIVE
// event bridge. Items are messages, so items_per_second gives the cost of one message.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "connectors/kick/KickChatParser.h"
#include "connectors/youtube/YoutubeChatParser.h"
#include "platform/net/LiveEventParser.h"

namespace {

using Json = nlohmann::json;

// Returns text rather than the Json value, because the parser under test starts from the raw body.
std::string YoutubeResponse(int messages) {
    Json actions = Json::array();
    for (int i = 0; i < messages; ++i) {
        // In these initialisers a list of pairs that each start with a string becomes an object,
        // and one more pair of braces makes an array: {{"simpleText", "x"}} is an object, while
        // the value of "runs" is an array of three objects. Dropping a pair of braces silently
        // changes the shape.
        Json renderer = {
            {"id", "ChwKGkNNdkx" + std::to_string(i)},
            {"timestampUsec", "1766635927000000"},
            {"timestampText", {{"simpleText", "4:12 AM"}}},
            {"authorName", {{"simpleText", "Viewer " + std::to_string(i)}}},
            {"authorExternalChannelId", "UCxxxxxxxxxxxxxxxxxxxxxx"},
            {"authorPhoto", {{"thumbnails", {{{"url", "https://example.invalid/p.jpg"}, {"width", 64}}}}}},
            {"message",
             {{"runs",
               {{{"text", "my guess is "}}, {{"emoji", {{"emojiId", "x"}}}}, {{"text", "big cat"}}}}}},
        };
        // Every tenth message carries a member badge, so 20 of 200 take the parser's badge path.
        if (i % 10 == 0)
            renderer["authorBadges"] = {
                {{"liveChatAuthorBadgeRenderer", {{"tooltip", "Member (2 months)"}}}}};
        actions.push_back({{"clickTrackingParams", "CAEQl98BIhMI"},
                           {"addChatItemAction", {{"item", {{"liveChatTextMessageRenderer", renderer}}}}}});
    }
    Json doc = {{"continuationContents",
                 {{"liveChatContinuation",
                   {{"continuations", {{{"invalidationContinuationData", {{"continuation", "0ofMyANhGl"}}}}}},
                    {"actions", actions}}}}}};
    return doc.dump();
}

std::string KickList(int messages) {
    Json list = Json::array();
    for (int i = 0; i < messages; ++i) {
        // Adding 100000 keeps the id's last part at six digits, so all ids have the same length:
        // message 49 ends in 100049. Each content starts with an emote tag, which gives
        // ClearEmotes something to remove every time.
        list.push_back(
            {{"id", "9a3f0c52-1d2e-4f5a-8b6c-" + std::to_string(100000 + i)},
             {"chat_id", 668},
             {"content", "[emote:37226:KEKW] big cat " + std::to_string(i)},
             {"created_at", "2026-12-25T04:12:07.123456Z"},
             {"sender",
              {{"username", "viewer" + std::to_string(i)},
               {"identity",
                {{"color", "#75FD46"}, {"badges", {{{"type", "subscriber"}, {"text", "Subscriber"}}}}}}}}});
    }
    return Json{{"data", {{"messages", list}}}}.dump();
}

std::vector<std::string> BridgeMessages(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        // Half the messages are chat, a quarter likes and a quarter viewer counts: 10,000 messages
        // make 5,000, 2,500 and 2,500. The kinds alternate, so the parser never sees a long run of
        // one kind.
        switch (i % 4) {
            case 0:
            case 1:
                out.push_back(
                    R"({"event":"chat","data":{"uniqueId":"viewer)" + std::to_string(i) +
                    R"(","nickname":"Viewer","comment":"big cat","userId":"6812","profilePictureUrl":"https://example.invalid/p.jpg","followRole":0}})");
                break;
            case 2:
                out.push_back(
                    R"({"event":"like","data":{"uniqueId":"v","likeCount":15,"totalLikeCount":9000}})");
                break;
            default:
                // The number goes in without quotes, as a JSON number: i = 3 gives
                // "viewerCount":3.
                out.push_back(R"({"event":"roomUser","data":{"viewerCount":)" + std::to_string(i) + "}}");
        }
    }
    return out;
}

void BM_YoutubeResponse200(benchmark::State& state) {
    // Built once, outside the loop, so making the JSON is not timed.
    const std::string body = YoutubeResponse(200);
    for (auto _ : state) {
        auto parsed = halvory::YoutubeChatParser::ParsePollResponse(body);
        // Keeps the compiler from dropping a parse whose result nobody reads.
        benchmark::DoNotOptimize(parsed);
    }
    // The 200 must match the count passed to YoutubeResponse, or the cost per message comes out
    // wrong.
    state.SetItemsProcessed(state.iterations() * 200);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_YoutubeResponse200);

void BM_KickList50(benchmark::State& state) {
    const std::string body = KickList(50);
    for (auto _ : state) {
        auto list = halvory::KickChatParser::ParseMessageList(body);
        // Clean-up is timed together with the parse, so one item stands for both steps on one
        // message.
        for (const auto& entry : list.entries)
            benchmark::DoNotOptimize(halvory::KickChatParser::ClearEmotes(entry.content));
        benchmark::DoNotOptimize(list);
    }
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_KickList50);

void BM_BridgeEvents10000(benchmark::State& state) {
    const auto messages = BridgeMessages(10000);
    for (auto _ : state) {
        // One iteration parses the whole batch, which is why the item count is iterations times
        // 10,000 and the result is shown in milliseconds.
        for (const auto& message : messages)
            benchmark::DoNotOptimize(halvory::LiveEventParser::Parse(message));
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_BridgeEvents10000)->Unit(benchmark::kMillisecond);

}  // namespace

// Expands to main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
