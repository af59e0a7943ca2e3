#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "platform/log/Log.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

class Text;

// The log drawn on screen, top left in red, for development ("on_screen_log" turns it on).
// Listens only while enabled; warnings are left out.
class MyLog : public Behaviour {
public:
    // The screen holds a few dozen lines; older ones are dropped so a long run stays small.
    static constexpr std::size_t kKeptLines = 60;

    const std::string& myLog() const { return myLog_; }
    void OnLogMessage(LogType type, const std::string& message, const std::string& stackTrace);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::deque<std::string> myLogQueue_;
    std::string myLog_;
    Text* text_ = nullptr;
    Subscription onLog_;
};

}  // namespace halvory
