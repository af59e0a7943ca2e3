#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>

namespace halvory {

// The ids of the chat lines a connection has already seen, so that a line a platform sends
// again (history after a fresh start, overlapping answers) is taken once. Bounded: the oldest
// ids go first, far beyond any overlap a platform sends.
class DeliveredIds {
public:
    static constexpr std::size_t kDefaultCapacity = 4096;

    explicit DeliveredIds(std::size_t capacity = kDefaultCapacity) : capacity_(capacity) {}

    bool Contains(std::string_view id) const { return set_.contains(std::string(id)); }
    // True when the id is new (and now kept).
    bool Insert(std::string_view id) {
        if (!set_.insert(std::string(id)).second)
            return false;
        order_.emplace_back(id);
        if (order_.size() > capacity_) {
            set_.erase(order_.front());
            order_.pop_front();
        }
        return true;
    }
    void Clear() {
        set_.clear();
        order_.clear();
    }
    std::size_t size() const { return order_.size(); }

private:
    std::size_t capacity_;
    std::unordered_set<std::string> set_;
    std::deque<std::string> order_;
};

}  // namespace halvory
