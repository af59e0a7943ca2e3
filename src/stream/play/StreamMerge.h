#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "connectors/StreamTypes.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"
#include "stream/play/StreamChatControls.h"
#include "stream/play/ViewerIndex.h"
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
    // From the settings at wake-up.
    StreamIgnoreList ignoredUsers;
    bool modCommands = false;
    // The answer to the latest command, shown on the health line until noticeUntil
    // (Time::realtimeAsDouble).
    std::string notice;
    double noticeUntil = 0.0;
    static constexpr double kNoticeSeconds = 8.0;
    // Keyed by ViewerKey (one viewer per platform and name), ascending.
    std::map<std::string, std::unique_ptr<ViewerInfo>, std::less<>> viewers;
    // The platform keyed without a mark (ViewerKey::BoardPlatform), read at wake-up.
    StreamingPlatform boardPlatform = StreamingPlatform::Twitch;

    void ReceiveGameInput(StreamingPlatform platform, const std::string& username,
                          const std::string& displayName, const std::string& message,
                          const std::string& hexColor, ViewerRank viewerRank, int32_t donation);
    bool IsConnectedToAnyPlatform() const;
    // The viewer of that name (trimmed, upper-cased) on that platform, or nullptr; without a
    // platform, on the board's own.
    ViewerInfo* FindViewer(std::string_view username) const;
    ViewerInfo* FindViewer(std::string_view username, StreamingPlatform platform) const;
    ViewerInfo* FindViewerByKey(std::string_view key) const;
    // Runs a command for whoever asked (a moderator, the control endpoint) and shows the
    // answer on the health line; returns that answer.
    std::string RunCommand(StreamChatCommand command, const std::string& who);
    void ShowNotice(std::string text);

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
    // `viewers` by key, for the lookup of every chat line.
    ViewerIndex index_;
};

}  // namespace halvory
