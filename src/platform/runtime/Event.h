#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace halvory {

// Multicast callback. Handlers run in subscription order; a handler may subscribe or
// unsubscribe any handler (itself included) while the event is being raised: a removed
// handler is skipped from then on, an added one first runs on the next raise. A handler may
// even destroy the object that owns the event.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Token = std::uint64_t;

    Event() : state_(std::make_shared<State>()) {}
    // A copy has the same handlers, subscribed anew: unsubscribing from one leaves the other.
    Event(const Event& other) : state_(std::make_shared<State>(*other.state_)) { state_->depth = 0; }
    Event& operator=(const Event& other) {
        if (this != &other) {
            state_ = std::make_shared<State>(*other.state_);
            state_->depth = 0;
        }
        return *this;
    }

    Token Subscribe(Handler handler) { return state_->Subscribe(std::move(handler)); }
    void Unsubscribe(Token token) { state_->Unsubscribe(token); }
    void Clear() { state_->Clear(); }

    void Invoke(Args... args) {
        // Keeps the handler list alive if a handler destroys this event's owner.
        std::shared_ptr<State> state = state_;
        ++state->depth;
        // Handlers added during this raise are beyond `count` and wait for the next one.
        const std::size_t count = state->entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (state->entries[i].token == 0)
                continue;
            // Held here: the vector may grow meanwhile, or the handler unsubscribe itself.
            std::shared_ptr<const Handler> handler = state->entries[i].handler;
            (*handler)(args...);
        }
        --state->depth;
        if (state->depth == 0 && state->dirty)
            state->Compact();
    }

    void operator()(Args... args) { Invoke(args...); }

    std::size_t Count() const {
        std::size_t n = 0;
        for (const auto& entry : state_->entries)
            n += entry.token != 0;
        return n;
    }

private:
    friend class Subscription;

    struct Entry {
        Token token;
        std::shared_ptr<const Handler> handler;  // shared, so raising an event copies no handler
    };

    struct State {
        std::vector<Entry> entries;
        Token lastToken = 0;
        int depth = 0;
        bool dirty = false;

        Token Subscribe(Handler handler) {
            Token token = ++lastToken;
            entries.push_back({token, std::make_shared<const Handler>(std::move(handler))});
            return token;
        }
        void Unsubscribe(Token token) {
            for (auto& entry : entries) {
                if (entry.token == token) {
                    entry.token = 0;
                    entry.handler = nullptr;
                    dirty = true;
                }
            }
            if (depth == 0)
                Compact();
        }
        void Clear() {
            for (auto& entry : entries) {
                entry.token = 0;
                entry.handler = nullptr;
            }
            dirty = true;
            if (depth == 0)
                Compact();
        }
        void Compact() {
            std::erase_if(entries, [](const Entry& e) { return e.token == 0; });
            dirty = false;
        }
    };

    std::shared_ptr<State> state_;
};

// Unsubscribes on destruction, so an object's handler never outlives the object. Safe in
// either order: when the event goes first, there is nothing left to unsubscribe from.
class Subscription {
public:
    Subscription() = default;
    template <class... Args>
    Subscription(Event<Args...>& event, typename Event<Args...>::Handler handler) {
        auto token = event.Subscribe(std::move(handler));
        std::weak_ptr<typename Event<Args...>::State> state = event.state_;
        cancel_ = [state, token] {
            if (auto alive = state.lock())
                alive->Unsubscribe(token);
        };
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
        if (cancel_)
            std::exchange(cancel_, nullptr)();
    }

private:
    std::function<void()> cancel_;
};

}  // namespace halvory
