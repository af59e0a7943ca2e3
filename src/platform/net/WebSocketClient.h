#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/runtime/Event.h"

namespace halvory {

// A WebSocket client (ws:// only) on Boost.Beast. Every step (resolve, connect, handshake,
// each read) is asynchronous with a time limit, and every event is raised inside Poll, on
// the thread calling it: in the game, the main thread once a frame.
//
// One connection at a time. Open starts one; Close (or another Open) ends it at once, and
// nothing of an ended connection is raised afterwards. Do not destroy the client from
// inside one of its events.
class WebSocketClient {
public:
    enum class State { Closed, Connecting, Open };

    struct Options {
        // Resolve, connect and handshake each get this long.
        std::chrono::milliseconds connectTimeout{5000};
        // A silent peer is pinged at half of this and dropped at all of it; 0: never.
        std::chrono::milliseconds idleTimeout{20000};
        std::size_t maxMessageBytes = 1u << 20;
    };

    WebSocketClient();
    explicit WebSocketClient(Options options);
    ~WebSocketClient();
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    // The handshake completed.
    Event<> OnOpen;
    // One complete message (text or binary), as received.
    Event<const std::string&> OnMessage;
    // The connection ended without Close: refused, timed out, closed by the peer, cut off.
    // `wasOpen` tells a failed attempt from a lost connection; `why` is a readable reason.
    Event<bool, const std::string&> OnClosed;

    // Starts connecting to "ws://host[:port][/path]". An address that cannot be used is
    // reported through OnClosed on the next Poll, like any other failure.
    void Open(const std::string& url);
    // Ends the connection (a close frame when open); raises nothing.
    void Close();

    // Runs every network step that is ready and raises its events.
    void Poll();

    State state() const { return state_; }
    const std::string& url() const { return url_; }

private:
    struct Impl;
    struct Session;
    friend struct Session;

    void Fail(std::uint64_t serial, bool wasOpen, const std::string& why);

    Options options_;
    std::unique_ptr<Impl> impl_;
    std::shared_ptr<Session> session_;
    std::uint64_t serial_ = 0;
    State state_ = State::Closed;
    std::string url_;
};

}  // namespace halvory
