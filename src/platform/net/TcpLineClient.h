#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace halvory {

class AsioLoop;

struct TcpLineOptions {
    // Resolving, connecting and the TLS handshake together.
    std::chrono::milliseconds connectTimeout{5000};
    // A longer line is dropped (logged, counted) without being held in memory.
    std::size_t maxLineBytes = 16 * 1024;
    // Beyond this many unread lines reading pauses and TCP holds the rest at the server;
    // nothing is dropped. Reading resumes once half of them are taken.
    std::size_t maxWaitingLines = 50'000;
    // TLS: PEM file of the trusted authorities; empty uses the system's. The peer's
    // certificate and its name are always checked.
    std::string caFile;
};

// A line-based TCP client, plain or TLS, on the shared AsioLoop. Nothing blocks: Connect
// returns at once and reports on a later poll; received lines wait in order until
// ReadLine takes them. Lines end in "\n" (a "\r" before it is dropped); WriteLine adds
// "\r\n". Main thread only.
class TcpLineClient {
public:
    enum class State { Idle, Connecting, Open, Closed };
    // Why a connection could not be made: the callers tell a network that is down from a
    // server that does not answer, and both from a certificate that cannot be trusted.
    enum class Failure { None, Unreachable, TimedOut, Certificate, Other };
    // ok, and why not
    using ConnectHandler = std::function<void(bool, const std::string&)>;

    explicit TcpLineClient(TcpLineOptions options = {});
    TcpLineClient(TcpLineOptions options, AsioLoop& loop);
    ~TcpLineClient();
    TcpLineClient(const TcpLineClient&) = delete;
    TcpLineClient& operator=(const TcpLineClient&) = delete;

    // One connection per client: a second Connect is refused (reported as a failure).
    // The handler runs once, from a later poll, unless the client is closed or destroyed
    // first. It may destroy the client.
    void Connect(std::string host, int port, bool tls, ConnectHandler done);

    State state() const;
    bool IsOpen() const { return state() == State::Open; }
    // Closed by the peer, by a failure or by Close; lines received before stay readable.
    bool IsClosed() const { return state() == State::Closed; }
    const std::string& closeReason() const;
    // After a failed Connect.
    Failure failure() const;

    std::size_t WaitingLines() const;
    // Takes the oldest waiting line; false when none waits.
    bool ReadLine(std::string& line);
    // Queued and written in order; ignored unless open. A line break inside is cut off
    // there, so one call never sends two commands.
    void WriteLine(std::string_view line);
    void Close();

    // Overlong lines dropped so far.
    std::uint64_t droppedLines() const;
    std::uint64_t bytesReceived() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace halvory
