#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace halvory {

// A small local web server for the browser source of streaming software: it serves the
// files of one folder and pushes text messages to every WebSocket client at "/ws".
//
// Loopback only. Requests whose Host is not this server's own address (a page elsewhere
// reaching in through a rebound name) and WebSocket upgrades from another page's origin are
// refused, so only the overlay page itself reads what the game pushes. Only plain file names
// of the folder are served: no path ever leaves it.
//
// With a control token it also takes "POST /control/ACTION" (the body is the action's
// argument) from a local tool holding "Authorization: Bearer TOKEN"; a wrong or missing token
// is refused without reaching the handler.
//
// Nothing blocks: the server makes progress in `Poll`, called once per frame on the main
// thread, where its work is done.
class OverlayServer {
public:
    struct Options {
        std::filesystem::path root;   // the folder served
        std::uint16_t port = 0;       // 0: any free port (see Port)
        std::size_t maxClients = 32;  // open connections at most; more are closed at once
        std::string controlToken{};   // empty: no control endpoint
    };

    struct ControlReply {
        int status = 200;
        std::string json;
    };
    // Runs on the thread that calls Poll.
    using ControlHandler = std::function<ControlReply(const std::string& action, const std::string& body)>;
    void SetControlHandler(ControlHandler handler);

    OverlayServer();
    ~OverlayServer();
    OverlayServer(const OverlayServer&) = delete;
    OverlayServer& operator=(const OverlayServer&) = delete;

    // Binds and listens; false (with the reason in `error`) when the address cannot be used.
    bool Start(const Options& options, std::string* error = nullptr);
    void Stop();
    bool Running() const;
    std::uint16_t Port() const;

    // Sends `text` to every WebSocket client and keeps it for clients that connect later.
    // A client still busy with an earlier message gets only the newest one when it is free:
    // the messages are whole states, so a slow page skips states but never falls behind.
    void Broadcast(std::string text);
    const std::string& Latest() const;
    std::size_t ClientCount() const;

    // Accepts, reads and writes whatever is ready; never waits.
    void Poll();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace halvory
