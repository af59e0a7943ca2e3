/*
 * Writes the start button's label and keeps it up to date. Enabling the behaviour starts a routine
 * that waits until the four singletons it needs exist, then finds the text component, subscribes
 * to language and connection changes once, and writes the label. After that each of those events
 * calls Refresh, which builds the whole label anew from the current state instead of using the
 * event's arguments. OnDestroy gives the subscriptions back.
 */
#include "ui/lang/SetAsStartButtonText.h"

#include <utility>

#include "connectors/tiktok/TiktokReader.h"
#include "connectors/twitch/TwitchController.h"
#include "content/GameData.h"
#include "content/ProjectConfig.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Text.h"
#include "ui/lang/LanguageManager.h"

namespace halvory {

SetAsStartButtonText::SetAsStartButtonText(std::string mobileId, std::string pcId, std::string streamSuffixId)
    : mobileStringId(std::move(mobileId)),
      pcStringId(std::move(pcId)),
      OnStreamSufixId(std::move(streamSuffixId)) {}

bool SetAsStartButtonText::EverythingExists() {
    return GameData::instance && LanguageManager::instance && TwitchController::instance &&
           TiktokReader::instance;
}

void SetAsStartButtonText::OnEnable() {
    StartRoutine(WaitThenRefresh());
}

Routine SetAsStartButtonText::WaitThenRefresh() {
    while (!EverythingExists())
        co_await NextFrame();
    // The routine starts again on each enable, so this flag keeps a second run from subscribing
    // twice and overwriting the tokens that OnDestroy needs.
    if (!initialized)
        Initialise();
    Refresh();
}

void SetAsStartButtonText::Initialise() {
    initialized = true;
    text = node()->GetComponent<Text>();
    lang_ = LanguageManager::instance;
    twitch_ = TwitchController::instance;
    tiktok_ = TiktokReader::instance;
    langToken_ = lang_->listenToLangChanges.Subscribe([this] { Refresh(); });
    twitchToken_ = twitch_->OnConnection.Subscribe([this](bool, const std::string&) { Refresh(); });
    tiktokToken_ = tiktok_->OnConnection.Subscribe([this](bool, const std::string&) { Refresh(); });
}

// Public, so it may run before Initialise has found the text; it then does nothing, and the
// routine writes the label later.
void SetAsStartButtonText::Refresh() {
    LanguageManager* lang = LanguageManager::instance;
    if (!text || !lang)
        return;
    std::string label =
        lang->GetText(ProjectConfig::currentDevice == Device::Mobile ? mobileStringId : pcStringId);
    const bool streaming = (TwitchController::instance && TwitchController::instance->IsConnected()) ||
                           (TiktokReader::instance && TiktokReader::instance->IsConnected());
    if (streaming)
        label += "\n" + lang->GetText(OnStreamSufixId);
    text->SetText(std::move(label));
}

void SetAsStartButtonText::OnDestroy() {
    // Publishers torn down first have already dropped their handlers.
    if (lang_ && LanguageManager::instance == lang_)
        lang_->listenToLangChanges.Unsubscribe(langToken_);
    if (twitch_ && TwitchController::instance == twitch_)
        twitch_->OnConnection.Unsubscribe(twitchToken_);
    if (tiktok_ && TiktokReader::instance == tiktok_)
        tiktok_->OnConnection.Unsubscribe(tiktokToken_);
}

}  // namespace halvory
