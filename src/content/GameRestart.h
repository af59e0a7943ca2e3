#pragma once

#include <functional>

namespace halvory {

// Starting the game afresh (after the progress was erased): the app installs what a restart
// does; without it a request is only recorded.
class GameRestart {
public:
    static void Request() {
        requested_ = true;
        if (handler_)
            handler_();
    }
    static bool Requested() { return requested_; }
    static void Clear() { requested_ = false; }
    static void SetHandler(std::function<void()> handler) { handler_ = std::move(handler); }

private:
    static inline bool requested_ = false;
    static inline std::function<void()> handler_;
};

}  // namespace halvory
