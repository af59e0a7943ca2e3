/*
 * Score arithmetic for a viewer, and the choice of the platform whose viewers are keyed by name
 * alone. That choice is made once and stored, because changing it would give existing board keys
 * another meaning.
 */
#include "stream/play/ViewerInfo.h"

#include <limits>

#include "connectors/StreamAddress.h"
#include "connectors/StreamManager.h"
#include "content/PrefNames.h"
#include "content/Settings.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"

namespace halvory {

void ViewerInfo::AddScore(int32_t scoreAmount) {
    // Summed in 64 bits, where two 32-bit values cannot overflow: 2147483647 plus 5 is cut back to
    // 2147483647.
    const int64_t sum = static_cast<int64_t>(currentScore) + scoreAmount;
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    currentScore = static_cast<int32_t>(sum > kMax ? kMax : (sum < kMin ? kMin : sum));
}

namespace ViewerKey {

StreamingPlatform BoardPlatform() {
    const StreamingPlatform stored =
        StreamAddress::PlatformNamed(Prefs::GetString(PrefNames::StreamBoardPlatform));
    // A stored platform ends the search; None and Any name no single platform, so they count as
    // nothing stored.
    if (stored != StreamingPlatform::None && stored != StreamingPlatform::Any)
        return stored;
    StreamingPlatform platform =
        StreamAddress::PlatformNamed(Settings::Active().GetString("stream_default_platform"));
    if (platform == StreamingPlatform::None)
        platform = StreamingPlatform::Twitch;
    const std::string last = Prefs::GetString(PrefNames::LastLoggedStreamUsername);
    if (!last.empty()) {
        // The default found so far is passed to the address reader, and an address that yields no
        // single platform leaves it in place.
        const StreamingPlatform connected =
            StreamAddress::Read(last, StreamManager::MarkersFromSettings(), platform).platform;
        if (connected != StreamingPlatform::None && connected != StreamingPlatform::Any)
            platform = connected;
    }
    // From here on the check at the top finds this value, whatever the settings or last connection
    // become.
    Prefs::SetString(PrefNames::StreamBoardPlatform, std::string(Name(platform)));
    Log::Info("The stored chat board names " + std::string(Name(platform)) + " viewers without a mark");
    return platform;
}

}  // namespace ViewerKey
}  // namespace halvory
