#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/runtime/Event.h"

namespace boost::asio::ssl {
class context;
}

namespace halvory {

class AsioLoop;

// A WebSocket client (ws:// and wss://) on Boost.Beast and an AsioLoop (the game's shared one
// unless told otherwise). Every step (resolve, connect, handshake, each read) is
// asynchronous with a time limit, and every event is raised inside the loop's poll: in the
// game, on the main thread in the frame's network pump.
//
// wss:// goes through TLS with the server's certificate checked against the system's
// authorities (or `caFile`) and its name against the host's.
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
    WebSocketClient(Options options, AsioLoop& loop);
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

    // Starts connecting to "ws[s]://host[:port][/path]". An address that cannot be used is
    // reported through OnClosed on the next Poll, like any other failure.
    void Open(const std::string& url);
    // Ends the connection (a close frame when open); raises nothing.
    void Close();
    // PEM authorities trusted for wss:// instead of the system's (tests); before Open.
    void SetCertificateAuthorities(std::string pemFile) { caFile_ = std::move(pemFile); }
    // Sends one text message once open, in order; false when not open.
    bool Send(std::string text);

    // Polls the client's loop: runs every network step that is ready and raises its events.
    // The game's frame pump does this already; tests call it.
    void Poll();

    State state() const { return state_; }
    const std::string& url() const { return url_; }

private:
    struct Session;
    template <class Stream>
    struct SessionOf;
    friend struct Session;

    void Fail(std::uint64_t serial, bool wasOpen, const std::string& why);

    Options options_;
    AsioLoop& loop_;
    // Shared with work posted to the loop, which may run after the client is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::shared_ptr<Session> session_;
    std::shared_ptr<boost::asio::ssl::context> tls_;  // made on the first wss:// address
    std::uint64_t serial_ = 0;
    State state_ = State::Closed;
    std::string url_;
    std::string caFile_;
};

}  // namespace halvory
