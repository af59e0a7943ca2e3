/*
 * Keeps one ViewerInfo per chat user name and passes each chat line on together with its viewer.
 * Lines come from the StreamManager hub, are matched to a viewer by trimmed, upper-cased name, and
 * leave through callbackOnChatInput. The hub subscription is checked on every frame, so either
 * side may start first.
 */
#include "stream/play/StreamMerge.h"

#include "platform/log/Log.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/text/CaseMap.h"
#include "platform/text/Utf8.h"
#include "stream/connectors/StreamManager.h"
#include "stream/play/StreamUI.h"

namespace halvory {

void StreamMerge::Awake() {
    PublishInstance(instance, this);
}

void StreamMerge::OnDestroy() {
    RetractInstance(instance, this);
}

void StreamMerge::OnEnable() {
    if (!streamUI)
        streamUI = node()->GetComponent<StreamUI>();
    if (!streamUI)
        streamUI = StreamUI::instance;
    SubscribeToHub();
}

void StreamMerge::Update() {
    // The hub may come after the registry.
    SubscribeToHub();
}

void StreamMerge::SubscribeToHub() {
    StreamManager* hub = StreamManager::instance;
    // Comparing the hub's address instead of keeping a flag means that a different hub is picked
    // up as well, while the usual frame does nothing.
    if (hub && hub != subscribedHub_) {
        subscribedHub_ = hub;
        onMessage_ = Subscription(
            hub->callbackOnMessage,
            [this](StreamingPlatform platform, std::string username, std::string displayName,
                   std::string message, std::string hexColor, ViewerRank rank, int32_t donation) {
                ReceiveGameInput(platform, username, displayName, message, hexColor, rank, donation);
            });
    }
}

void StreamMerge::OnDisable() {
    onMessage_.Reset();
    // Forgetting the hub is what lets OnEnable subscribe to the same one again.
    subscribedHub_ = nullptr;
}

void StreamMerge::ReceiveGameInput(StreamingPlatform, const std::string& username,
                                   const std::string& displayName, const std::string& message,
                                   const std::string& hexColor, ViewerRank, int32_t) {
    // The platform is not part of the key, so the same name on two platforms shares one viewer and
    // one score.
    std::string key = ToUpper(Trim(username));
    if (key.empty()) {
        // No key to score under; a connector fault rather than a viewer.
        Log::Warning("StreamMerge: a chat line without a user name was dropped");
        return;
    }
    auto it = viewers.find(key);
    // The display name is taken only from a viewer's first line, whereas the colour is refreshed
    // with each one.
    if (it == viewers.end())
        it = viewers.emplace(key, std::make_unique<ViewerInfo>(key, displayName)).first;
    ViewerInfo& viewer = *it->second;
    viewer.UpdateNameColor(hexColor);
    const std::string text = ToUpper(Trim(message));
    callbackOnChatInput.Invoke(viewer, text);
}

bool StreamMerge::IsConnectedToAnyPlatform() const {
    return StreamManager::instance && StreamManager::instance->IsConnectedToAnyStream();
}

ViewerInfo* StreamMerge::FindViewer(std::string_view username) const {
    const auto it = viewers.find(ToUpper(Trim(username)));
    return it == viewers.end() ? nullptr : it->second.get();
}

}  // namespace halvory
