#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"

namespace halvory::test {

// A chat server speaking the platform's IRC dialect on 127.0.0.1 at a port the system
// picks (or a given one, to restart on it), plain or TLS (with a certificate made when it
// starts), serving from its own thread. It answers the anonymous login, JOIN and PING the
// way the platform does: a JOIN of a channel it does not know gets no answer at all, a
// known one gets its JOIN echo, names and (with the commands capability) ROOMSTATE, a
// suspended or barred one a NOTICE; tags and commands are sent only to a client that asked
// for them. It relays chat lines and can misbehave on purpose: stay silent, refuse the
// login, close at once, flood, ask for a reconnect, freeze a link without closing it
// (half-open), close abruptly, send any bytes. Every method may be called from the test's
// thread.
//
//     LocalIrcServer irc;                    // or LocalIrcServer irc({.tls = true});
//     irc.Start();                           // irc.port(), irc.caFile() for TLS
//     irc.WaitForJoin("#channel");
//     irc.SendPrivmsg("viewer", "hello", "badges=vip/1;color=#FF0000;display-name=Viewer");
class LocalIrcServer {
public:
    struct Options {
        bool tls = false;
        int port = 0;  // 0: the system picks one
    };
    // How the server answers a new connection's login.
    enum class Greeting {
        Welcome,        // the welcome numerics, then JOIN and PING are answered
        Silent,         // accepts and never says anything
        FailureNotice,  // a login failure notice, then it closes
        CloseAtOnce,    // resets the connection at the client's first line
    };

    LocalIrcServer();
    explicit LocalIrcServer(Options options);
    ~LocalIrcServer();
    LocalIrcServer(const LocalIrcServer&) = delete;
    LocalIrcServer& operator=(const LocalIrcServer&) = delete;

    // Binds and starts serving; false when no port could be bound (or TLS not prepared).
    bool Start();
    void Stop();

    int port() const { return port_; }
    // Why the last Start failed.
    const std::string& startError() const { return startError_; }
    bool tls() const { return options_.tls; }
    // The "PORT/tls" or "PORT/plain" entry of a port list.
    std::string PortEntry() const;
    // TLS: the server's self-signed certificate (PEM), for the client to trust.
    std::filesystem::path caFile() const;

    // Applies to connections accepted from now on.
    void SetGreeting(Greeting greeting);
    // Whether PINGs get their PONG (default true).
    void SetAnswerPings(bool answer);
    // What a JOIN of a channel ("name", no "#") meets. Channels not set are Live unless
    // SetUnlistedChannels says otherwise.
    enum class ChannelKind { Live, Unknown, Suspended, Banned };
    void SetChannel(const std::string& name, ChannelKind kind);
    void SetUnlistedChannels(ChannelKind kind);
    // A server under load: every JOIN is answered this much later (default at once).
    void SetJoinDelay(std::chrono::milliseconds delay);

    // Connections accepted so far (every one, whatever became of it).
    int Connections() const;
    // Lines received from clients, in order, over all connections.
    std::vector<std::string> Received() const;
    // The waits block the calling thread: a client on the same thread must be pumped, so
    // there a zero timeout asks once, e.g. PumpUntil([&] { return irc.WaitForJoin("#c", 0ms); }).
    // Waits until a JOIN of `channel` ("#name") arrived on a connection still open (and not
    // frozen).
    bool WaitForJoin(const std::string& channel,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));
    bool WaitForReceived(const std::function<bool(const std::string&)>& match,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10));
    bool WaitForConnections(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // To every open, joined, not frozen connection. `tags` without the leading "@"; empty
    // sends the line without tags. The channel is the one the connection joined.
    void SendPrivmsg(const std::string& viewer, const std::string& text, const std::string& tags = "");
    // One line (CRLF added) / bytes as they stand, to every open, not frozen connection.
    void SendLine(const std::string& line);
    void SendBytes(std::string bytes);
    // `count` tagged chat lines from "viewer0", "viewer1", ... whose texts are "line 0",
    // "line 1", ...; at once (linesPerSecond 0) or paced. With `viewers` > 0 the senders
    // repeat after that many, as in a real chat. Returns at once.
    void Flood(int count, int linesPerSecond = 0, int viewers = 0);
    bool WaitForFloodSent(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // Half-open: every connection open now stays open but reads, answers and sends nothing.
    // Returns once that holds.
    void Freeze();
    // Resets every open connection (no orderly close).
    void CloseAll();
    // RECONNECT to every open connection that asked for commands, which is then closed.
    void SendReconnect();

    // The tagged PRIVMSG line SendPrivmsg writes.
    static std::string PrivmsgLine(const std::string& channel, const std::string& viewer,
                                   const std::string& text, const std::string& tags);

private:
    struct Impl;
    Options options_;
    std::shared_ptr<Impl> impl_;
    std::thread thread_;
    int port_ = 0;
    std::string startError_;
    TempDir dir_;
};

}  // namespace halvory::test
