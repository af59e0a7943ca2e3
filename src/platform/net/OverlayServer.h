#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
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
// Nothing blocks: the server makes progress in `Poll`, called once per frame on the main
// thread, where its work is done.
class OverlayServer {
public:
    struct Options {
        std::filesystem::path root;   // the folder served
        std::uint16_t port = 0;       // 0: any free port (see Port)
        std::size_t maxClients = 32;  // open connections at most; more are closed at once
    };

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
