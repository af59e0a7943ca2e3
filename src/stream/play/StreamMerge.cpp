/*
 * Turns the chat of the connected platforms into one stream of viewers and guesses. Each message
 * from the hub gets a viewer key, passes the ignore list and the moderator commands, and is then
 * matched to a ViewerInfo, made on the viewer's first line. What remains goes out through
 * callbackOnChatInput, where StreamGameManager judges it. The viewers map owns the ViewerInfo
 * objects, while the index and the boards hold plain pointers into it.
 */
#include "stream/play/StreamMerge.h"

#include "connectors/StreamManager.h"
#include "content/Settings.h"
#include "platform/log/Log.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/Time.h"
#include "platform/text/CaseMap.h"
#include "platform/text/Utf8.h"
#include "stream/play/StreamAutoplayController.h"
#include "stream/play/StreamChatText.h"
#include "stream/play/StreamGameManager.h"
#include "stream/play/StreamHintBar.h"
#include "stream/play/StreamUI.h"

namespace halvory {

void StreamMerge::Awake() {
    PublishInstance(instance, this);
    const Settings& settings = Settings::Active();
    ignoredUsers = StreamIgnoreList::Parse(settings.GetString("stream_ignored_users"));
    modCommands = settings.GetBool("stream_mod_commands");
    boardPlatform = ViewerKey::BoardPlatform();
}

void StreamMerge::OnDestroy() {
    RetractInstance(instance, this);
}

void StreamMerge::OnEnable() {
    // The UI on the same node comes before the shared instance.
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

// Cheap enough to run each frame: it acts only when the hub is another one than last time, and the
// new subscription then replaces the old.
void StreamMerge::SubscribeToHub() {
    StreamManager* hub = StreamManager::instance;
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
    // Forgotten as well, or SubscribeToHub would take the same hub for already subscribed after
    // the next enable.
    subscribedHub_ = nullptr;
}

// The donation amount is not used. The display name counts only when the viewer is first made,
// while the colour is refreshed with each line.
void StreamMerge::ReceiveGameInput(StreamingPlatform platform, const std::string& username,
                                   const std::string& displayName, const std::string& message,
                                   const std::string& hexColor, ViewerRank rank, int32_t) {
    std::string key = StreamChatText::UpperTrimmed(username);
    // Comes before the empty check, since a name may have nothing left once the mark is gone, and
    // before Append, which adds the mark for the real platform.
    ViewerKey::StripMark(key);
    if (key.empty()) {
        // No key to score under; a connector fault rather than a viewer.
        Log::Warning("StreamMerge: a chat line without a user name was dropped");
        return;
    }
    // Checked with the bare name and the platform, before the key is marked. Ignored users cannot
    // run commands either.
    if (ignoredUsers.Ignores(platform, key))
        return;
    if (modCommands) {
        // Read from the raw message. A command ends here, so it neither makes a viewer nor reaches
        // the guess judging.
        if (const StreamChatCommand command = ReadChatCommand(message); command != StreamChatCommand::None) {
            // A command is never a guess, whoever sends it.
            if (MayRunChatCommands(rank))
                RunCommand(command, std::string(Name(platform)) + " " + key);
            else
                Log::Info("StreamMerge: a command from " + key + ", who is not a moderator, was dropped");
            return;
        }
    }
    // Remembers where the bare name ends, so that it can be cut out again after Append has
    // lengthened the key.
    const std::size_t nameSize = key.size();
    ViewerKey::Append(key, platform, boardPlatform);
    // The index holds plain pointers to the viewers, so it is rebuilt before the lookup when the
    // counts differ.
    if (index_.size() != viewers.size()) {
        // The map was changed behind the index's back.
        index_.Clear();
        for (const auto& [known, viewer] : viewers)
            index_.Add(viewer.get());
    }
    ViewerInfo* viewer = index_.Find(key);
    if (!viewer) {
        // Built before the key is moved into the map below, because both the name and the viewer's
        // own key are taken from it.
        auto added = std::make_unique<ViewerInfo>(key.substr(0, nameSize), displayName, platform, key);
        viewer = viewers.emplace(std::move(key), std::move(added)).first->second.get();
        index_.Add(viewer);
    }
    viewer->UpdateNameColor(hexColor);
    const std::string text = StreamChatText::UpperTrimmed(message);
    callbackOnChatInput.Invoke(*viewer, text);
}

// The answer is logged, shown as a notice and returned. None gives an empty answer and leaves no
// trace.
std::string StreamMerge::RunCommand(StreamChatCommand command, const std::string& who) {
    std::string answer;
    switch (command) {
        case StreamChatCommand::Skip: {
            StreamAutoplayController* afk = StreamAutoplayController::instance;
            // A missing controller and a refused skip give the same answer.
            answer = afk && afk->SkipLevel() ? "!skip: next level" : "!skip: only in the unattended mode";
            break;
        }
        case StreamChatCommand::Hint: {
            StreamAutoplayController* afk = StreamAutoplayController::instance;
            StreamHintBar* bar = afk ? afk->streamHintBar : nullptr;
            answer = bar && bar->RevealLetter() ? "!hint: a letter is shown" : "!hint: no letter to show";
            break;
        }
        case StreamChatCommand::ResetSession:
            if (StreamGameManager::instance) {
                // Only the viewers' session scores go; the level lists and the stored global board
                // stay.
                StreamGameManager::instance->RemoveSessionScores();
                answer = "!reset session: the session board is cleared";
            } else {
                answer = "!reset session: no board to clear";
            }
            break;
        case StreamChatCommand::None:
            return answer;
    }
    Log::Info("StreamMerge: " + who + " ran " + answer);
    ShowNotice(who + " · " + answer);
    return answer;
}

// A new notice replaces the one before and starts its time afresh. The text is not cleared when
// the time is up, so whoever shows it must compare noticeUntil with the realtime clock.
void StreamMerge::ShowNotice(std::string text) {
    notice = std::move(text);
    noticeUntil = Time::realtimeAsDouble + kNoticeSeconds;
}

bool StreamMerge::IsConnectedToAnyPlatform() const {
    return StreamManager::instance && StreamManager::instance->IsConnectedToAnyStream();
}

ViewerInfo* StreamMerge::FindViewer(std::string_view username) const {
    return FindViewer(username, boardPlatform);
}

// Builds the key with the same trimming, upper-casing and platform mark as incoming chat, so a
// name in any case finds its viewer. The same name on two platforms can be two viewers.
ViewerInfo* StreamMerge::FindViewer(std::string_view username, StreamingPlatform platform) const {
    std::string key = ToUpper(Trim(username));
    ViewerKey::Append(key, platform, boardPlatform);
    return FindViewerByKey(key);
}

// Expects the finished key, mark included, and gives null for a viewer who has not chatted. The
// map keeps ownership of the result.
ViewerInfo* StreamMerge::FindViewerByKey(std::string_view key) const {
    const auto it = viewers.find(key);
    return it == viewers.end() ? nullptr : it->second.get();
}

}  // namespace halvory
