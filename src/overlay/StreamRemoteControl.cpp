/*
 * Turns an action word and a request body into a call on the running game, and the outcome into a
 * status with a small JSON reply. RunRemoteControl matches the action exactly and hands over to
 * one handler. The handlers look up the game's singletons afresh on each call, answer 409 when
 * what they need is absent or the step cannot be done now, and build their replies through Answer.
 * Nothing is remembered here between calls.
 */
#include "overlay/StreamRemoteControl.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "connectors/StreamAddress.h"
#include "connectors/StreamManager.h"
#include "content/GameData.h"
#include "content/ScreenFlow.h"
#include "platform/log/Log.h"
#include "platform/text/Utf8.h"
#include "stream/play/StreamAutoplayController.h"
#include "stream/play/StreamHintBar.h"
#include "stream/play/StreamMerge.h"
#include "ui/UIManager.h"

namespace halvory {
namespace {

// A status below 300 counts as ok, so 202 for a connection still under way gives true, while 400,
// 404 and 409 give false. The log gets the answer even when `show` is false.
OverlayServer::ControlReply Answer(int status, const std::string& answer, bool show = true) {
    const bool ok = status < 300;
    Log::Info("control call: " + answer);
    if (show && StreamMerge::instance)
        StreamMerge::instance->ShowNotice("control · " + answer);
    return {status, nlohmann::json{{"ok", ok}, {"answer", answer}}.dump()};
}

OverlayServer::ControlReply NextLevel() {
    StreamAutoplayController* afk = StreamAutoplayController::instance;
    // The unattended mode is asked first; the button press below is tried only when it is absent
    // or SkipLevel returns false.
    if (afk && afk->SkipLevel())
        return Answer(200, "next level");
    UIManager* ui = UIManager::instance;
    GameData* data = GameData::instance;
    if (!ui || !data || !ScreenFlow::OnGameScreen())
        return Answer(409, "not on the game screen");
    // The press is judged by its effect on the level index: 4 before and 5 after gives 200, still
    // 4 gives 409.
    const int before = data->currentLevelIndex;
    ui->PressNextLevel();
    return data->currentLevelIndex != before ? Answer(200, "next level")
                                             : Answer(409, "the next level is not open yet");
}

OverlayServer::ControlReply RevealLetter() {
    StreamAutoplayController* afk = StreamAutoplayController::instance;
    StreamHintBar* bar = afk ? afk->streamHintBar : nullptr;
    // No controller, no bar and a bar that reveals nothing all end in the same 409.
    return bar && bar->RevealLetter() ? Answer(200, "a letter is shown") : Answer(409, "no letter to show");
}

OverlayServer::ControlReply ToggleUnattended() {
    UIManager* ui = UIManager::instance;
    if (!ui || !StreamAutoplayController::instance)
        return Answer(409, "the unattended mode is not available");
    // One action switches both ways, so a caller that repeats it undoes its first call.
    if (StreamAutoplayController::IsOn()) {
        ui->GoToSpecificMainPanel(MainUIPanels::Main);
        return Answer(200, "unattended mode off");
    }
    ui->PressAfkMode();
    return Answer(200, "unattended mode on");
}

OverlayServer::ControlReply Connect(const std::string& body, bool beside) {
    StreamManager* hub = StreamManager::instance;
    if (!hub)
        return Answer(409, "no stream hub");
    const std::string typed = Trim(body);
    // This reading serves to refuse a bad address with 400 and to name the target in the answer;
    // the hub is then given the trimmed text, not this result.
    const StreamTarget target = hub->ReadAddress(typed);
    if (target.problem != StreamTarget::Problem::None)
        return Answer(400, "not a channel address (send it as the request body)");
    if (beside)
        hub->AddConnection(typed);
    else
        hub->ConnectToUrl(typed);
    // The outcome comes later, on the health line and the overlay's connection view.
    return Answer(202, "connecting to " + std::string(Name(target.platform)) + " " + target.channel);
}

// Nothing named: every connection ends, as the panel's Disconnect does; a platform's name: that one.
OverlayServer::ControlReply Disconnect(const std::string& body) {
    StreamManager* hub = StreamManager::instance;
    if (!hub)
        return Answer(409, "no stream hub");
    if (Trim(body).empty()) {
        hub->DisconnectFromAll();
        return Answer(200, "disconnected");
    }
    const StreamingPlatform platform = StreamAddress::PlatformNamed(body);
    if (platform == StreamingPlatform::None)
        return Answer(400, "name a platform (twitch, youtube, kick, tiktok), or send nothing for all");
    // Checked before the call so that a known platform without a connection gets 409 instead of a
    // "disconnected" that ended nothing.
    const auto listed = hub->Connections();
    const bool connected =
        std::any_of(listed.begin(), listed.end(),
                    [&](const StreamManager::ConnectionView& c) { return c.platform == platform; });
    if (!connected)
        return Answer(409, std::string(Name(platform)) + " is not connected");
    hub->DisconnectFrom(platform);
    return Answer(200, std::string(Name(platform)) + " disconnected");
}

}  // namespace

OverlayServer::ControlReply RunRemoteControl(const std::string& action, const std::string& body) {
    if (action == "next")
        return NextLevel();
    if (action == "hint")
        return RevealLetter();
    if (action == "unattended")
        return ToggleUnattended();
    if (action == "connect")
        return Connect(body, false);
    if (action == "add")
        return Connect(body, true);
    if (action == "disconnect")
        return Disconnect(body);
    // A mistyped action is logged and answered, but puts no notice over the game.
    return Answer(404, "unknown action (next, hint, unattended, connect, add, disconnect)", false);
}

}  // namespace halvory
