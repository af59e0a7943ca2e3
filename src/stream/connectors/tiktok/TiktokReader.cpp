#include "stream/connectors/tiktok/TiktokReader.h"

#include <utility>

#include "platform/runtime/Scene.h"

namespace halvory {

void TiktokReader::Awake() {
    PublishInstance(instance, this);
}

void TiktokReader::OnDestroy() {
    RetractInstance(instance, this);
}

void TiktokReader::ReportConnection(bool connected, std::string info) {
    connected_ = connected;
    OnConnection.Invoke(connected, std::move(info));
}

}  // namespace halvory
