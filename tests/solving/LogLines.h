/*
 * Gathers the log's error messages for a test to inspect, with the echo to stderr off from
 * construction until destruction.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/log/Log.h"

namespace halvory::test {

// The error lines written while alive.
class LogLines {
public:
    LogLines() {
        Log::SetEchoToStderr(false);
        token_ =
            Log::OnMessage().Subscribe([this](LogType type, const std::string& message, const std::string&) {
                if (type == LogType::Error)
                    errors.push_back(message);
            });
    }
    ~LogLines() {
        Log::OnMessage().Unsubscribe(token_);
        Log::SetEchoToStderr(true);
    }
    // The subscription captured this object's address, and a copy's destructor would unsubscribe
    // the same token again.
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    std::vector<std::string> errors;

private:
    Event<LogType, const std::string&, const std::string&>::Token token_{};
};

}  // namespace halvory::test
