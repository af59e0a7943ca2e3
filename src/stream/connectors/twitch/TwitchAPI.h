#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/HttpClient.h"
#include "platform/net/TcpLineClient.h"
#include "platform/runtime/Routine.h"
#include "stream/connectors/StreamConnector.h"

namespace halvory {

// One chat server port and whether it speaks TLS.
struct TwitchPort {
    int port = 0;
    bool tls = false;
    std::string Text() const { return std::to_string(port) + (tls ? "/tls" : "/plain"); }
    friend bool operator==(const TwitchPort&, const TwitchPort&) = default;
};

// Reads one Twitch channel's chat over IRC, logged in anonymously, and asks the HTTP API
// for the channel's figures every five minutes while connected. Connecting never blocks:
// each port is tried in turn on the shared network loop. A verified link is watched: a
// closed socket, or no answer to our own PING after a quiet spell, reports ConnectionLost
// and a reconnection starts by itself, with growing pauses.
class TwitchAPI : public StreamConnector {
public:
    TwitchAPI() : StreamConnector(StreamingPlatform::Twitch) {}

    static inline const std::string USERNAME = "justinfan";
    static constexpr int maxConnectionRetries = 2;
    static constexpr float timeOutLimit = 2.5f;
    // At most one command per this many seconds, as the server asks of clients.
    static constexpr float kCommandPause = 1.75f;
    static constexpr float kFirstStatistics = 10.0f;
    static constexpr float kStatisticsPeriod = 300.0f;
    // Pauses before reconnecting grow from the first to the last, doubling.
    static constexpr double kFirstReconnectPause = 1.0;
    static constexpr double kLastReconnectPause = 60.0;
    // A link that stayed up this long starts the pauses over.
    static constexpr double kStableLink = 30.0;

    // Read from the settings when the connector wakes; tests may change them before Connect.
    std::vector<TwitchPort> PORTS;
    std::string SERVER;
    double pingAfterSeconds = 60.0;
    double pingTimeoutSeconds = 10.0;
    double frameBudgetSeconds = 0.004;
    TcpLineOptions lineOptions;
    std::string identityHost;
    std::string apiHost;

    int connectionRetries = 0;
    float timer = 0.0f;
    std::deque<std::string> commandQueue;

    // "6697/tls,443/tls,6667/plain"; bad entries are logged and skipped.
    static std::vector<TwitchPort> ParsePorts(std::string_view text);

    void Connect(const std::string& username) override;
    void Disconnect(DisconnectionReason reason) override;
    void SendCommand(std::string cmd);

    // Open or connecting socket (the per-frame work runs while it exists).
    bool HasLink() const { return client_ != nullptr; }
    // Waiting to reconnect by itself after a lost link.
    bool IsReconnecting() const { return reconnectPending_; }
    double NextReconnectPause() const { return backoff_; }

    // One statistics run, as the timer starts it.
    void GetStreamExtraDataLoop();

    void SetCredentials(std::string password, std::string clientId, std::string clientSecret);
    // Takes the host, ports, limits and credentials from the active settings (done on Awake).
    void ReadSettings();

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

    void StartPlatformProcedure(const std::string& channel) override;
    void StopPlatformProcedure() override;
    void StartStatistics() override;

private:
    void StartIRC();
    void TryPort(std::size_t index);
    void TryReconnect();
    void LoggedIn();
    void ReadInput();
    void HandleLine(const std::string& line);
    void WriteOutput();
    void WatchLink();
    // A failed attempt: reported with the reason; after a lost link the next attempt is
    // scheduled.
    void EndAttempt(DisconnectionReason reason);
    void LinkLost(const std::string& why);
    void ScheduleReconnect();
    void CloseLink();
    Routine GetStreamerData();

    std::unique_ptr<TcpLineClient> client_;
    std::uint64_t attempt_ = 0;  // tells a stale connection's report from the current one
    std::size_t portIndex_ = 0;
    bool verifying_ = false;
    float verifyElapsed_ = 0.0f;
    double lastReceived_ = 0.0;
    bool pingOutstanding_ = false;
    double pingSentAt_ = 0.0;
    double connectedAt_ = 0.0;
    std::uint64_t droppedSeen_ = 0;

    bool keepAlive_ = false;         // after a lost link: failed attempts schedule another
    bool reconnectPending_ = false;  // a reconnection waits for reconnectAt_
    double reconnectAt_ = 0.0;
    double backoff_ = kFirstReconnectPause;
    std::string reconnectChannel_;

    std::string password_;
    std::string clientId_;
    std::string clientSecret_;
    bool warnedNoCredentials_ = false;
    HttpClient http_;
};

}  // namespace halvory
