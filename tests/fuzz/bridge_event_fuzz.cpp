// libFuzzer entry for the messages of the local LIVE event bridge.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "platform/net/LiveEventParser.h"

// Feeds the raw bytes to the live event parser and checks both outcomes: a refusal must give a
// reason, and an accepted event must keep its counts in range and carry what its kind requires.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvory;
    fuzz::QuietLog();
    std::string why;
    const auto event = LiveEventParser::Parse(fuzz::AsText(data, size), &why);
    if (!event) {
        FUZZ_CHECK(!why.empty());
        return 0;
    }
    FUZZ_CHECK(event->unknownFields.size() <= LiveEventParser::kMaxUnknownFields);
    FUZZ_CHECK(event->likeCount >= 0 && event->diamondCount >= 0);
    if (event->kind == LiveEventKind::Comment)
        FUZZ_CHECK(!event->uniqueId.empty());
    // The count is optional, so its presence is tested before it is read.
    if (event->kind == LiveEventKind::RoomUser)
        FUZZ_CHECK(event->viewerCount.has_value() && *event->viewerCount >= 0);
    FUZZ_CHECK(!LiveEventParser::KindName(event->kind).empty());
    return 0;
}
