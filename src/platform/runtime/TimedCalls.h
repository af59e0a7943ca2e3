#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace halvory {

// Calls scheduled by name per owner, on scaled game time. A call added during a frame runs
// at the earliest in the next frame's timed-call phase; a repeating call runs at most once
// per frame. Cancelling a call that is due in the current pass keeps it from running.
class TimedCalls {
public:
    void Invoke(const void* owner, std::string name, double delay, std::function<void()> fn);
    void InvokeRepeating(const void* owner, std::string name, double delay, double period,
                         std::function<void()> fn);
    bool IsInvoking(const void* owner, std::string_view name) const;
    bool IsInvoking(const void* owner) const;
    void Cancel(const void* owner, std::string_view name);
    void CancelAll(const void* owner);
    void Clear();
    std::size_t Count() const;

    // Runs every call due at the current Time::timeAsDouble.
    void Run();

private:
    struct Entry {
        std::uint64_t id = 0;  // 0 = cancelled
        const void* owner = nullptr;
        std::string name;
        double due = 0.0;
        double period = -1.0;  // < 0: once
        std::function<void()> fn;
    };
    void Compact();

    std::vector<Entry> entries_;
    std::uint64_t lastId_ = 0;
    bool running_ = false;
};

}  // namespace halvory
