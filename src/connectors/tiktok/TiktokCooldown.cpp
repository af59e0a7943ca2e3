/*
 * Remembers in the preferences when a connection was last attempted and tells whether another
 * would come too soon. MarkAttempt writes the time with the same pattern that LastAttempt parses,
 * so changing the pattern makes stored values unreadable.
 */
#include "connectors/tiktok/TiktokCooldown.h"

#include <chrono>

#include "content/PrefNames.h"
#include "platform/prefs/Prefs.h"
#include "platform/text/DateTimeFormat.h"

namespace halvory {
namespace {

constexpr const char* kPattern = "yyyy/MM/dd - HH:mm:ss";

}  // namespace

int64_t TiktokCooldown::NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::optional<int64_t> TiktokCooldown::LastAttempt() {
    auto parsed = ParseDate(Prefs::GetString(PrefNames::LastTiktokConnection), kPattern);
    if (!parsed)
        return std::nullopt;
    return ToUnixSeconds(*parsed);
}

bool TiktokCooldown::TooSoon() {
    auto last = LastAttempt();
    if (!last)
        return false;
    // Stamped at second 100, a check at 108 is too soon and 109 passes; 99 gives -1 and passes
    // too.
    const int64_t elapsed = NowSeconds() - *last;
    return elapsed >= 0 && static_cast<double>(elapsed) <= kMinSecondsBetweenConnections;
}

void TiktokCooldown::MarkAttempt() {
    Prefs::SetString(PrefNames::LastTiktokConnection, FormatDate(FromUnixSeconds(NowSeconds()), kPattern));
    Prefs::Save();
}

}  // namespace halvory
