#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace halvory::test {

// A WebSocket server on 127.0.0.1 at a port the system picks, plain or over TLS, serving
// from its own thread. Its handlers run on that thread; Send and the rest may be called
// from any thread. Stand-ins of push services build their protocol on it.
class LocalWebSocketServer {
public:
    struct Tls {
        std::string certPem, keyPem;
    };
    // A client's handshake is done (its request target), a text arrived, a client went.
    using OpenHandler = std::function<void(int client, const std::string& target)>;
    using MessageHandler = std::function<void(int client, const std::string& text)>;

    explicit LocalWebSocketServer(std::optional<Tls> tls = std::nullopt);
    ~LocalWebSocketServer();
    LocalWebSocketServer(const LocalWebSocketServer&) = delete;
    LocalWebSocketServer& operator=(const LocalWebSocketServer&) = delete;

    void OnOpen(OpenHandler handler);
    void OnMessage(MessageHandler handler);

    bool Start();
    void Stop();  // safe to call twice
    int Port() const { return port_; }
    // "ws://127.0.0.1:<port>" (or wss://, with `host` instead when given) followed by `path`.
    std::string Url(std::string_view path = "/", std::string_view host = "127.0.0.1") const;

    void Send(int client, std::string text);
    void SendAll(std::string text);
    // Cuts every connection without a close frame.
    void Drop();
    // Refuses new connections (closes the TCP connection at once) while set.
    void Refuse(bool on);

    int OpenClients() const;
    int Handshakes() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
    int port_ = 0;
    bool secure_ = false;
};

}  // namespace halvory::test
