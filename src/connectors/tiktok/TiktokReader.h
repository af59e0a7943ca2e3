#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "connectors/StreamTypes.h"
#include "platform/net/TiktokLiveClient.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

// The older TikTok reader. Nothing starts it any more, but it stands on the same shared LIVE
// event client as TiktokAPI and mirrors its connection, which the start button's label, the
// unattended mode and the stream report read.
class TiktokReader : public Behaviour {
public:
    static inline TiktokReader* instance = nullptr;

    static constexpr float kTimeoutTime = 15.0f;

    // Only its own Login sets it.
    std::string streamerId;
    ConnectionState state = ConnectionState::Disconnected;

    // connected, extra information (the streamer, or the reason of a disconnection)
    Event<bool, std::string> OnConnection;
    Event<std::string> OnJoin;
    Event<std::string, std::string, std::string> OnComment;  // unique id, nickname, message
    Event<std::string, int32_t> OnLike;                      // unique id, count
    Event<std::string> OnFollow;
    Event<std::string> OnShare;
    Event<std::string, int32_t> OnGift;  // unique id, amount

    bool IsConnected() const { return state == ConnectionState::Connected; }
    bool IsConnectedToChannel(std::string_view channel) const;
    // streamerId when connected, else empty.
    std::string GetConnectedName() const;
    // The client's viewers (0..int max) when connected, else -1.
    int GetViewerCount() const;

    // Connects the shared client itself (nothing in the game calls it).
    void Login(const std::string& uniqueId);
    void CancelConnectionProcess();
    // Nothing within 0.1 s of the previous one.
    void Disconnect(const std::string& reason);

    // Records a connection change and tells the listeners.
    void ReportConnection(bool connected, std::string info);

    // Another client than the shared one (tests); before the reader wakes.
    void UseClient(TiktokLiveClient& client) { client_ = &client; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Routine LoginRoutine(std::string id);
    void MirrorClient();

    TiktokLiveClient* client_ = nullptr;
    bool published_ = false;
    double lastDisconnect_ = -1.0;
    RoutineHandle login_;
    Subscription subscriptions_[8];
};

}  // namespace halvory
