// libFuzzer entry for the video site's answers: the watch and live pages, the chat poll
// response, the official endpoint's page and the statistics, all of them outside input.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzInput.h"
#include "connectors/youtube/YoutubeChatParser.h"
#include "platform/text/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvory;
    fuzz::QuietLog();
    const std::string_view input = fuzz::AsText(data, size);

    const YoutubePollResponse response = YoutubeChatParser::ParsePollResponse(input);
    if (!response.parsed)
        FUZZ_CHECK(response.entries.empty() && response.next == YoutubeContinuation::Missing);
    FUZZ_CHECK((response.next == YoutubeContinuation::Found) == !response.continuation.empty());
    for (const YoutubeChatEntry& entry : response.entries)
        FUZZ_CHECK(entry.message == Trim(entry.message));

    if (auto continuation = YoutubeChatParser::FindInitialContinuation(input)) {
        FUZZ_CHECK(!continuation->empty());
        for (char c : *continuation)
            // URL-safe, with its padding as the page writes it ("=" or "%3D").
            FUZZ_CHECK((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '-' || c == '%' || c == '=');
        // A continuation taken from a page goes back out as it came.
        auto body = nlohmann::json::parse(YoutubeChatParser::BuildPollBody(*continuation));
        FUZZ_CHECK(body["continuation"] == *continuation);
    }
    // Whatever the text, the poll body stays JSON.
    FUZZ_CHECK(
        !nlohmann::json::parse(YoutubeChatParser::BuildPollBody(input), nullptr, false).is_discarded());

    if (auto id = YoutubeChatParser::FindLiveVideoId(input))
        FUZZ_CHECK(YoutubeChatParser::IsVideoId(*id));
    const YoutubeOfficialPage page = YoutubeChatParser::ParseOfficialPage(input);
    FUZZ_CHECK(page.pollingIntervalMillis >= 0);
    for (const YoutubeChatEntry& entry : page.entries)
        FUZZ_CHECK(entry.message.size() <= YoutubeChatParser::kMaxMessageBytes);

    if (auto stats = YoutubeChatParser::ParseVideoStatistics(input))
        FUZZ_CHECK(stats->concurrentViewers >= 0);
    if (auto subscribers = YoutubeChatParser::ParseSubscriberCount(input))
        FUZZ_CHECK(*subscribers >= 0);
    return 0;
}
