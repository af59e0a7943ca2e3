#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace halvory {

// Multicast callback. Handlers run in subscription order; a handler may subscribe or
// unsubscribe any handler (itself included) while the event is being raised: a removed
// handler is skipped from then on, an added one first runs on the next raise.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Token = std::uint64_t;

    Token Subscribe(Handler handler) {
        Token token = ++lastToken_;
        entries_.push_back({token, std::move(handler)});
        return token;
    }

    void Unsubscribe(Token token) {
        for (auto& entry : entries_) {
            if (entry.token == token) {
                entry.token = 0;
                entry.handler = nullptr;
                dirty_ = true;
            }
        }
        if (depth_ == 0) Compact();
    }

    void Clear() {
        for (auto& entry : entries_) {
            entry.token = 0;
            entry.handler = nullptr;
        }
        dirty_ = true;
        if (depth_ == 0) Compact();
    }

    void Invoke(Args... args) {
        ++depth_;
        // Handlers added during this raise are beyond `count` and wait for the next one.
        const std::size_t count = entries_.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (entries_[i].token == 0) continue;
            Handler handler = entries_[i].handler;  // copy: the vector may grow meanwhile
            handler(args...);
        }
        --depth_;
        if (depth_ == 0 && dirty_) Compact();
    }

    void operator()(Args... args) { Invoke(args...); }

    std::size_t Count() const {
        std::size_t n = 0;
        for (const auto& entry : entries_) n += entry.token != 0;
        return n;
    }

private:
    struct Entry {
        Token token;
        Handler handler;
    };

    void Compact() {
        std::erase_if(entries_, [](const Entry& e) { return e.token == 0; });
        dirty_ = false;
    }

    std::vector<Entry> entries_;
    Token lastToken_ = 0;
    int depth_ = 0;
    bool dirty_ = false;
};

// Unsubscribes on destruction, so an object's handler never outlives the object.
class Subscription {
public:
    Subscription() = default;
    template <class... Args>
    Subscription(Event<Args...>& event, typename Event<Args...>::Handler handler) {
        auto token = event.Subscribe(std::move(handler));
        cancel_ = [&event, token] { event.Unsubscribe(token); };
    }
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
        if (cancel_) std::exchange(cancel_, nullptr)();
    }

private:
    std::function<void()> cancel_;
};

}  // namespace halvory
