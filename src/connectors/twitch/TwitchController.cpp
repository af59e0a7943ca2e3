#include "connectors/twitch/TwitchController.h"

#include <utility>

#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/text/CaseMap.h"

namespace halvory {

void TwitchController::Awake() {
    if (instance && instance != this) {
        // One older reader only.
        node()->Destroy();
        return;
    }
    PublishInstance(instance, this);
    published_ = true;
}

void TwitchController::OnDestroy() {
    if (published_)
        RetractInstance(instance, this);
}

bool TwitchController::IsConnectedToChannel(std::string_view channel) const {
    return connected_ && ToUpper(channel) == ToUpper(channel_);
}

void TwitchController::ReportConnection(bool connected, std::string info) {
    connected_ = connected;
    channel_ = connected ? info : std::string();
    OnConnection.Invoke(connected, std::move(info));
}

}  // namespace halvory
