#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"
#include "stream/connectors/StreamTypes.h"
#include "stream/play/ViewerInfo.h"

namespace halvory {

class StreamManager;
class StreamUI;

// The registry of chat viewers: every cleaned chat line from the hub finds or creates its
// viewer, which then goes on to the judge with the line. Viewers are never removed.
class StreamMerge : public Behaviour {
public:
    static inline StreamMerge* instance = nullptr;

    StreamUI* streamUI = nullptr;
    // Raised once per chat line, after the viewer is registered; the text is trimmed and
    // upper-cased.
    Event<ViewerInfo&, const std::string&> callbackOnChatInput;
    // Keyed by the viewer's username, ascending.
    std::map<std::string, std::unique_ptr<ViewerInfo>, std::less<>> viewers;

    void ReceiveGameInput(StreamingPlatform platform, const std::string& username,
                          const std::string& displayName, const std::string& message,
                          const std::string& hexColor, ViewerRank viewerRank, int32_t donation);
    bool IsConnectedToAnyPlatform() const;
    // The viewer under that key (trimmed, upper-cased), or nullptr.
    ViewerInfo* FindViewer(std::string_view username) const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void SubscribeToHub();
    Subscription onMessage_;
    StreamManager* subscribedHub_ = nullptr;
};

}  // namespace halvory
