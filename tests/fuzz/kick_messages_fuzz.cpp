// libFuzzer entry for Kick's message list, channel record and push frames, and the emote
// clean-up of each message's text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "connectors/kick/KickChatParser.h"
#include "connectors/kick/KickMessageFilter.h"
#include "platform/text/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvory;
    fuzz::QuietLog();
    const std::string_view input = fuzz::AsText(data, size);

    const KickMessageList list = KickChatParser::ParseMessageList(input);
    FUZZ_CHECK(static_cast<int>(list.entries.size()) + list.skipped == list.listed);

    // A list seen twice delivers nothing the second time.
    KickMessageFilter filter;
    filter.Take(list);
    const auto first = filter.Take(list);
    FUZZ_CHECK(first.size() <= list.entries.size());
    FUZZ_CHECK(filter.Take(list).empty());

    for (const std::string_view piece : fuzz::Pieces(input, 4)) {
        const std::string clean = KickChatParser::ClearEmotes(piece);
        FUZZ_CHECK(clean.size() <= piece.size() + 1);
        FUZZ_CHECK(clean == Trim(clean));
        FUZZ_CHECK(clean.find("  ") == std::string::npos);
        if (auto seconds = KickChatParser::ConvertToTimestamp(piece))
            FUZZ_CHECK(*seconds >= -62135596800LL - 86400 && *seconds <= 253402300800LL + 86400);
    }

    // The push service's frames, and the chat event inside one.
    if (auto frame = KickChatParser::ParsePusherFrame(input)) {
        if (auto entry = KickChatParser::ParseChatEvent(frame->data))
            FUZZ_CHECK(entry->content.size() <= KickChatParser::kMaxMessageBytes);
        FUZZ_CHECK(KickChatParser::ActivityTimeout(frame->data) >= 10);
    }

    if (auto record = KickChatParser::ParseChannelRecord(input))
        FUZZ_CHECK(record->viewerCount >= 0 && record->followerCount >= 0);
    return 0;
}
