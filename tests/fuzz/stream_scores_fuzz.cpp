// libFuzzer entry for the stored all-time chat board: any stored text loads without harm,
// and whatever loads is written back and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "stream/play/StreamScoreText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvory;
    fuzz::QuietLog();
    constexpr StreamingPlatform kBoard = StreamingPlatform::Twitch;
    const auto entries = StreamScoreText::Parse(fuzz::AsText(data, size), kBoard);
    StreamScoreText::Board board;
    for (const auto& [name, points] : entries) {
        FUZZ_CHECK(!name.empty());
        auto [it, added] = board.emplace(name, points);
        if (!added)
            it->second = StreamScoreText::SaturatingAdd(it->second, points);
    }
    const std::string stored = StreamScoreText::Format(board, kBoard);
    StreamScoreText::Board again;
    for (const auto& [name, points] : StreamScoreText::Parse(stored, kBoard)) {
        FUZZ_CHECK(again.find(name) == again.end());
        again.emplace(name, points);
    }
    FUZZ_CHECK(again == board);
    FUZZ_CHECK(StreamScoreText::Format(again, kBoard) == stored);
    return 0;
}
