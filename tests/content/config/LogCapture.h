#pragma once

#include <string>
#include <vector>

#include "platform/log/Log.h"

namespace halvory::test {

// Every log line written while alive, with its type.
class LogCapture {
public:
    LogCapture() {
        token_ =
            Log::OnMessage().Subscribe([this](LogType type, const std::string& message, const std::string&) {
                lines.push_back({type, message});
                all += message + "\n";
            });
    }
    ~LogCapture() { Log::OnMessage().Unsubscribe(token_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    int Count(LogType type) const {
        int n = 0;
        for (const auto& line : lines)
            n += line.type == type;
        return n;
    }

    struct Line {
        LogType type;
        std::string message;
    };
    std::vector<Line> lines;
    std::string all;

private:
    Event<LogType, const std::string&, const std::string&>::Token token_;
};

}  // namespace halvory::test
