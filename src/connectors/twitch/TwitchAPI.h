#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "connectors/StreamConnector.h"
#include "platform/net/HttpClient.h"
#include "platform/net/TcpLineClient.h"
#include "platform/runtime/Routine.h"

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
// each port is tried in turn on the shared network loop. Connected is reported only once
// the channel answers our JOIN; a channel that never answers is not found. A verified link
// is watched: a closed socket, or no complete line in answer to our own PING after a quiet
// spell, counts as lost and the shared retry rule brings it back.
class TwitchAPI : public StreamConnector {
public:
    TwitchAPI() : StreamConnector(StreamingPlatform::Twitch) {}

    static inline const std::string USERNAME = "justinfan";
    static inline const std::string kCapabilities = "twitch.tv/tags twitch.tv/commands";
    // At most one command per this many seconds, as the server asks of clients.
    static constexpr float kCommandPause = 1.75f;
    static constexpr float kFirstStatistics = 10.0f;
    static constexpr float kStatisticsPeriod = 300.0f;
    static constexpr std::size_t kMaxChannelLength = 25;

    // Read from the settings when the connector wakes; tests may change them before Connect.
    std::vector<TwitchPort> PORTS;
    std::string SERVER;
    double pingAfterSeconds = 60.0;
    double pingTimeoutSeconds = 10.0;
    // How long the server may take to welcome our login, and the channel to answer our JOIN.
    double joinTimeoutSeconds = 10.0;
    double frameBudgetSeconds = 0.004;
    TcpLineOptions lineOptions;
    std::string identityHost;
    std::string apiHost;

    float timer = 0.0f;
    std::deque<std::string> commandQueue;

    // A Twitch login: letters, digits and underscore, at most 25 (checked lower-cased).
    static bool IsValidChannel(std::string_view channel);

    // "6697/tls,443/tls,6667/plain"; bad entries are logged and skipped.
    static std::vector<TwitchPort> ParsePorts(std::string_view text);

    void SendCommand(std::string cmd);

    // Open or connecting socket (the per-frame work runs while it exists).
    bool HasLink() const { return client_ != nullptr; }
    bool IsReconnecting() const { return IsRetrying(); }
    // The step the next retry's pause is spread around.
    double NextReconnectPause() const { return backoff().CurrentStep(); }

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
    // Where the current attempt stands.
    enum class Phase { Idle, Connecting, AwaitWelcome, AwaitJoin, Joined };

    void TryPort(std::size_t index);
    void PortsExhausted();
    void LoggedIn();
    void ReadInput();
    void HandleLine(const std::string& line);
    void HandleNotice(std::string_view tags, std::string_view text);
    void Joined();
    void WriteOutput();
    void WatchAttempt();
    void WatchLink();
    void CloseLink();
    Routine GetStreamerData();

    std::unique_ptr<TcpLineClient> client_;
    std::uint64_t attempt_ = 0;  // tells a stale connection's report from the current one
    Phase phase_ = Phase::Idle;
    double phaseSince_ = 0.0;  // real time the current wait began (-1: not yet, JOIN queued)
    std::string nick_;
    // The ports' failures in this attempt: any timed out / all unreachable.
    bool anyTimedOut_ = false;
    bool allUnreachable_ = true;
    double lastReceived_ = 0.0;
    bool pingOutstanding_ = false;
    double pingSentAt_ = 0.0;
    std::uint64_t droppedSeen_ = 0;

    std::string password_;
    std::string clientId_;
    std::string clientSecret_;
    bool warnedNoCredentials_ = false;
    HttpClient http_;
};

}  // namespace halvory
