/*
 * Keeps pending calls in one flat list and runs the due ones in order of due time. Scheduling
 * appends an entry under a fresh id; cancelling sets that id to 0, and Compact erases such entries
 * once no pass is running. Run works from a snapshot of ids and looks each one up again, so
 * callbacks may schedule or cancel calls during the pass.
 */
#include "platform/runtime/TimedCalls.h"

#include <algorithm>
#include <exception>

#include "platform/log/Log.h"
#include "platform/runtime/Time.h"

namespace halvory {

void TimedCalls::Invoke(const void* owner, std::string name, double delay, std::function<void()> fn) {
    // Ids start at 1, which leaves 0 free as the cancelled mark. A negative delay counts as zero,
    // and the period of -1.0 marks a one-shot.
    entries_.push_back(
        {++lastId_, owner, std::move(name), Time::timeAsDouble + std::max(0.0, delay), -1.0, std::move(fn)});
}

void TimedCalls::InvokeRepeating(const void* owner, std::string name, double delay, double period,
                                 std::function<void()> fn) {
    if (period <= 0.0) {
        Log::Warning("InvokeRepeating '" + name + "': the period must be above zero; repeating every frame");
        // Zero rather than a negative value, which Run would take for a one-shot.
        period = 0.0;
    }
    entries_.push_back({++lastId_, owner, std::move(name), Time::timeAsDouble + std::max(0.0, delay), period,
                        std::move(fn)});
}

bool TimedCalls::IsInvoking(const void* owner, std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.id && e.owner == owner && e.name == name; });
}

bool TimedCalls::IsInvoking(const void* owner) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.id && e.owner == owner; });
}

void TimedCalls::Cancel(const void* owner, std::string_view name) {
    for (auto& e : entries_) {
        if (e.owner == owner && e.name == name)
            e.id = 0;
    }
    Compact();
}

void TimedCalls::CancelAll(const void* owner) {
    for (auto& e : entries_) {
        if (e.owner == owner)
            e.id = 0;
    }
    Compact();
}

void TimedCalls::Clear() {
    for (auto& e : entries_)
        e.id = 0;
    Compact();
}

std::size_t TimedCalls::Count() const {
    return std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.id != 0; });
}

void TimedCalls::Run() {
    const double now = Time::timeAsDouble;
    struct Due {
        double due;
        std::uint64_t id;
    };
    // Entries added by callbacks are not in this snapshot, so even a zero delay waits for a later
    // Run.
    std::vector<Due> due;
    for (const auto& e : entries_) {
        if (e.id && e.due <= now)
            due.push_back({e.due, e.id});
    }
    // Equal due times run in the order they were scheduled, since ids only grow.
    std::sort(due.begin(), due.end(),
              [](const Due& a, const Due& b) { return a.due != b.due ? a.due < b.due : a.id < b.id; });

    running_ = true;
    for (const Due& d : due) {
        auto it =
            std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == d.id; });
        if (it == entries_.end())
            continue;  // cancelled by an earlier call of this pass
        // Copied because the callback may add entries, which can reallocate the vector and
        // invalidate `it`; for the same reason the entry is updated before the call.
        std::function<void()> fn = it->fn;
        std::string name = it->name;
        if (it->period < 0.0) {
            it->id = 0;  // a one-shot call is no longer pending while it runs
        } else {
            // After a stall the call runs once and keeps its period from now: no catching up.
            double next = it->due + it->period;
            // With due 10.0 and period 0.5, a pass at 10.2 gives 10.5, while one at 11.7 gives
            // 12.2.
            if (next <= now)
                next = now + (it->period > 0.0 ? it->period : 1e-9);
            it->due = next;
        }
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Exception(e, "timed call '" + name + "'");
        }
    }
    // Must come before Compact, which does nothing while the flag is set.
    running_ = false;
    Compact();
}

void TimedCalls::Compact() {
    if (running_)
        return;
    std::erase_if(entries_, [](const Entry& e) { return e.id == 0; });
}

}  // namespace halvory
