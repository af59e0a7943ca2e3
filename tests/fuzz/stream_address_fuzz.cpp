// libFuzzer entry for the normaliser of what a streamer types as a channel address.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "connectors/ChatText.h"
#include "connectors/StreamAddress.h"
#include "connectors/StreamManager.h"
#include "platform/text/CaseMap.h"
#include "platform/text/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvory;
    fuzz::QuietLog();
    const std::string_view typed = fuzz::AsText(data, size);
    const StreamManager::SiteMarkers markers;
    const std::string normal = StreamManager::ParseUrlToDefaults(typed, markers);
    FUZZ_CHECK(!IsValidUtf8(typed) || IsValidUtf8(normal));
    // What the reader cannot connect to comes back as typed, cleaned, for the streamer to correct.
    const StreamTarget target = StreamAddress::Read(typed, markers);
    if (!target.ok())
        FUZZ_CHECK(normal == StreamAddress::Clean(typed));
    // A normalised Twitch address names one channel: nothing after it is cut again.
    if (target.ok() && target.platform == StreamingPlatform::Twitch) {
        FUZZ_CHECK(normal.rfind(markers.twitchTv, 0) == 0);
        const std::string channel = normal.substr(markers.twitchTv.size());
        FUZZ_CHECK(channel.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos);
        FUZZ_CHECK(!channel.empty() && channel.size() <= 25);
    }
    const std::string message = ChatText::OptimizeMessage(SanitizeUtf8(typed));
    FUZZ_CHECK(Trim(message) == message && IsValidUtf8(message));
    return 0;
}
