#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace halvory::test {

// A stand-in for the local LIVE event bridge: a WebSocket server on 127.0.0.1 at a port the
// system picks, serving from its own thread. Tests push bridge messages to every connected
// client and make it misbehave: answer the handshake slowly or never, refuse, cut a
// connection without a close frame, or send anything at all (malformed JSON included).
class LocalEventBridge {
public:
    enum class Handshake {
        Accept,  // at once
        Slow,    // after the handshake delay
        Silent,  // takes the TCP connection and never answers
        Refuse,  // closes the TCP connection at once
    };

    LocalEventBridge();
    ~LocalEventBridge();
    LocalEventBridge(const LocalEventBridge&) = delete;
    LocalEventBridge& operator=(const LocalEventBridge&) = delete;

    bool Start();
    void Stop();  // safe to call twice
    int Port() const { return port_; }
    std::string Url(std::string_view path = "/") const;

    void SetHandshake(Handshake mode, std::chrono::milliseconds delay = std::chrono::milliseconds(0));

    // To every client whose handshake is done, in order.
    void Send(const std::string& message);
    // {"event": name, "data": dataJson}
    void SendEvent(std::string_view name, std::string_view dataJson);
    // As a bridge that serves several accounts: {"event", "streamer": account, "data"}, to the
    // clients that opened it for `account` (by "?uniqueId=" or a path ending in it) only.
    void SendEventFor(std::string_view account, std::string_view name, std::string_view dataJson);
    // Cuts every connection without a close frame.
    void Drop();
    // Closes every connection with a close frame.
    void CloseAll();

    // Clients whose handshake is done and still open; handshakes done since start.
    int OpenClients() const;
    int Handshakes() const;
    // Request targets ("/", "/?x=1") of the handshakes so far.
    std::vector<std::string> Targets() const;

    // Waits (at most `timeout`) until at least `count` handshakes were done.
    bool WaitForHandshakes(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // A port on 127.0.0.1 that nothing listens on (bound, read and released).
    static int UnusedPort();

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
    int port_ = 0;
};

}  // namespace halvory::test
