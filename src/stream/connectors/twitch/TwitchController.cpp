#include "stream/connectors/twitch/TwitchController.h"

#include <utility>

#include "platform/runtime/Scene.h"

namespace halvory {

void TwitchController::Awake() {
    PublishInstance(instance, this);
}

void TwitchController::OnDestroy() {
    RetractInstance(instance, this);
}

void TwitchController::ReportConnection(bool connected, std::string info) {
    connected_ = connected;
    OnConnection.Invoke(connected, std::move(info));
}

}  // namespace halvory
