#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

// Sends errors and exceptions written to the log to the maker's server, with the ten newest
// log entries as history; one report at a time, then a pause. Reports are not retried.
class DatabaseLogRegister : public Behaviour {
public:
    struct LogStruct {
        std::string type;  // "Error", "Log" or "Exception"
        std::string message;
        std::string stackTrace;
    };

    static constexpr std::size_t kMaxStackTrace = 2500;
    // Messages are cut as well: a megabyte error text would make every report too large.
    static constexpr std::size_t kMaxMessage = 2500;
    static constexpr std::size_t kHistory = 10;
    // Only the newest entries are kept; the history needs ten and the duplicate check one.
    static constexpr std::size_t kKeptEntries = 200;

    std::vector<std::string> ignoredErrors{"TiktokLiveClient"};
    float secondsBetweenLogs = 30.0f;
    bool uploadingLog = false;

    // Entries recorded this run, oldest first (the newest kKeptEntries of them).
    const std::deque<LogStruct>& logs() const { return logs_; }
    // How many entries were recorded this run, trimmed ones included.
    std::size_t RecordedCount() const { return firstIndex_ + logs_.size(); }

    // Sends a report of `newLog` at once, bypassing the pause.
    void SendError(const LogStruct& newLog);

    // "LOG {i}: {message} ||| " for the ten newest entries, newest first.
    std::string History() const;

    void OnLogMessage(LogType type, const std::string& message, const std::string& stackTrace);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Routine ErrorSender(LogStruct entry, bool pauseAfter);

    std::deque<LogStruct> logs_;
    std::size_t firstIndex_ = 0;
    Subscription onLog_;
};

}  // namespace halvory
