/*
 * Shows one of two explainers, unless no stream platform is connected or the player has declined
 * that mode for good. The AfkWChat one also closes by itself, after a set time or at the next chat
 * line, whichever comes first. Every opening or closing that goes through drops the previous timer
 * and chat subscription.
 */
#include "ui/popups/HowToPlayPopUp.h"

#include "content/Settings.h"
#include "content/TextLookup.h"
#include "device/AudioManager.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Text.h"
#include "stream/play/StreamMerge.h"

namespace halvory {

// AfkWChat gives "DeclinedafkwchatHowToPlay". The key is stored in the prefs, so a changed
// spelling would forget earlier refusals.
std::string HowToPlayPopUp::DeclinedKey(HowToPlayMode mode) {
    const char* name = mode == HowToPlayMode::NormalWChat ? "normalwchat"
                       : mode == HowToPlayMode::AfkWChat  ? "afkwchat"
                                                          : "none";
    return std::string("Declined") + name + "HowToPlay";
}

void HowToPlayPopUp::EnablePopUp(bool enable, HowToPlayMode mode) {
    if (enable) {
        const bool connected =
            isConnectedToAnyPlatform
                ? isConnectedToAnyPlatform()
                : StreamMerge::instance && StreamMerge::instance->IsConnectedToAnyPlatform();
        // A refused opening returns before anything changes, so a pop-up already open stays as it
        // is.
        if (!connected || mode == HowToPlayMode::None || Prefs::GetInt(DeclinedKey(mode), 0) == 1)
            return;
    }
    howToPlayMode = enable ? mode : HowToPlayMode::None;
    // A timer or subscription left from an earlier opening would otherwise close this one too
    // soon.
    CancelInvoke(kCloseByItselfCall);
    chatLine_.Reset();
    Show(enable);
    if (!enable)
        return;
    if (mode == HowToPlayMode::AfkWChat)
        CloseByItselfSoon();
    const bool afk = mode == HowToPlayMode::AfkWChat;
    if (headerText)
        headerText->SetText(TextLookup::GetText(afk ? "HowToPlayAfk_Header" : "HowToPlayChat_Header"));
    if (bodyText)
        bodyText->SetText(TextLookup::GetText(afk ? "HowToPlayAfk_Body" : "HowToPlayChat_Body"));
}

void HowToPlayPopUp::CloseByItselfSoon() {
    const auto seconds = static_cast<float>(Settings::Active().GetInt("stream_explainer_seconds"));
    Invoke(std::string(kCloseByItselfCall), seconds, [this] { EnablePopUp(false); });
    if (StreamMerge::instance)
        chatLine_ = Subscription(StreamMerge::instance->callbackOnChatInput,
                                 [this](ViewerInfo&, const std::string&) { EnablePopUp(false); });
}

void HowToPlayPopUp::OnDestroy() {
    chatLine_.Reset();
}

void HowToPlayPopUp::PressDoNotShowAgain() {
    // The refusal is stored before the close, which resets the mode to None and with it the key.
    if (howToPlayMode != HowToPlayMode::None) {
        Prefs::SetInt(DeclinedKey(howToPlayMode), 1);
        Prefs::Save();
    }
    EnablePopUp(false);
    AudioManager::Play(SoundId::Click);
}

}  // namespace halvory
