#pragma once

#include <cstdint>
#include <optional>

namespace halvory {

// The pause between TikTok connection attempts, kept in the preference "LastTiktokConnection"
// (shared by TiktokAPI and TiktokReader). The time is UTC, so a change of the local clock's
// zone or summer time cannot lock attempts out.
class TiktokCooldown {
public:
    static constexpr double kMinSecondsBetweenConnections = 8.0;

    // Now, in whole seconds since 1970 (UTC).
    static int64_t NowSeconds();
    // The last attempt's time; none when unset or unreadable.
    static std::optional<int64_t> LastAttempt();
    // No more than 8 s since the last attempt returned (exactly 8 s is still too soon). A
    // stored time in the future (the clock was set back) does not count.
    static bool TooSoon();
    // Stores now and saves the preferences.
    static void MarkAttempt();
};

}  // namespace halvory
