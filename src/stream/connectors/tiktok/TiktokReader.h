#pragma once

#include <string>

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

// The older TikTok reader. Nothing starts it any more, but it mirrors the shared live event
// client's connection, which the start button's label and the unattended mode read.
class TiktokReader : public Behaviour {
public:
    static inline TiktokReader* instance = nullptr;

    // connected, extra information (the streamer, or the reason of a disconnection)
    Event<bool, std::string> OnConnection;

    bool IsConnected() const { return connected_; }

    // Records a connection change and tells the listeners.
    void ReportConnection(bool connected, std::string info);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool connected_ = false;
};

}  // namespace halvory
