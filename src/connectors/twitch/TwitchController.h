#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

// Not what controls the Twitch connector (that is TwitchAPI, under StreamManager).
// The older Twitch chat reader. Nothing in the game starts it; the start button's label and
// the stream reports read its instance, its connection event and its state.
class TwitchController : public Behaviour {
public:
    static inline TwitchController* instance = nullptr;

    // connected, extra information (the channel, or the reason of a disconnection)
    Event<bool, std::string> OnConnection;

    bool IsConnected() const { return connected_; }
    // The channel while connected, else empty.
    std::string GetConnectedName() const { return connected_ ? channel_ : std::string(); }
    // Compared in upper case.
    bool IsConnectedToChannel(std::string_view channel) const;

    // Records a connection change and tells the listeners; when connected, `info` is the
    // channel.
    void ReportConnection(bool connected, std::string info);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool connected_ = false;
    bool published_ = false;
    std::string channel_;
};

}  // namespace halvory
