/*
 * Behaviours behind the stream panels: score rows, winner pop-ups, objects that follow the
 * connection, a button that acts after a hold, and running dots. Score rows and pop-up boxes are
 * refilled instead of rebuilt, so each fill also resets what the previous use left on show.
 * Pop-ups and dots run on named delayed calls, which are cancelled by the same name; the hold and
 * the hover check advance in Update.
 */
#include "stream/play/StreamWidgets.h"

#include <algorithm>

#include "connectors/StreamManager.h"
#include "device/AudioManager.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Time.h"
#include "platform/scene/Button.h"
#include "platform/scene/Image.h"
#include "platform/scene/Text.h"
#include "platform/text/Format.h"
#include "platform/tween/Animator.h"
#include "stream/play/StreamChatText.h"
#include "stream/play/StreamUI.h"
#include "stream/play/ViewerInfo.h"

namespace halvory {
namespace {

// Accepts null, so optional parts need no check at the call, and leaves a node alone when its own
// flag already matches.
void Show(Node* node, bool show) {
    if (node && node->activeSelf() != show)
        node->SetActive(show);
}

}  // namespace

// ---- StreamSingleScoreUI -------------------------------------------------------------------

void StreamSingleScoreUI::Initialize() {
    initialized = true;
    Show(node(), true);
}

void StreamSingleScoreUI::OnDestroy() {
    langChanged_.Reset();
}

// The row may last have held a covered picture, so the avatar and cover are hidden as well as the
// text replaced.
void StreamSingleScoreUI::SetValues(const ViewerInfo& viewer) {
    Initialize();
    if (nameTag)
        nameTag->SetText(
            StreamUI::ScoreLine(StreamChatText::MarkedName(viewer.platform, viewer.username, viewer.hexColor),
                                viewer.currentScore));
    if (avatar)
        Show(avatar->node(), false);
    Show(cover, false);
}

// The text is set as it comes, so markup in it stays active; the covered variant escapes its text
// instead.
void StreamSingleScoreUI::SetValuesAsOnlyText(const std::string& text) {
    Initialize();
    if (nameTag)
        nameTag->SetText(text);
    if (avatar)
        Show(avatar->node(), false);
    Show(cover, false);
}

void StreamSingleScoreUI::SetValueAsCoveredSolution(TextureId picture, const std::string& text) {
    Initialize();
    if (nameTag)
        nameTag->SetText(StreamChatText::EscapeMarkup(text));
    if (avatar) {
        avatar->picture = picture;
        Show(avatar->node(), true);
    }
    Show(cover, true);
}

void StreamSingleScoreUI::PressRemoveCover() {
    Show(cover, false);
    AudioManager::Play(SoundId::Click);
}

void StreamSingleScoreUI::Disable() {
    Show(node(), false);
}

// ---- StreamPopUpBoxTimer -------------------------------------------------------------------

bool StreamPopUpBoxTimer::IsShown() const {
    return node()->activeSelf();
}

// Serves a hidden box and one still on show alike. Either way the text is replaced and the full
// time starts again.
void StreamPopUpBoxTimer::DisplayPopUp(const std::string& message, float seconds) {
    // An active box gets no new activation, so the trigger is what marks the new message on it.
    if (IsShown()) {
        if (anim)
            anim->SetTrigger("PopUp");
    } else {
        Show(node(), true);
    }
    if (text)
        text->SetText(message);
    node()->SetAsLastSibling();
    // The hide still pending from an earlier message would otherwise cut this one short: with 2 s
    // left of the old one, a 10 s message would vanish after 2.
    CancelInvoke(kHideCall);
    Invoke(std::string(kHideCall), seconds, [this] { HidePopUp(); });
    // Must follow SetText: besides hiding the hover buttons it refits the box to the new text.
    OnUnhover();
}

void StreamPopUpBoxTimer::HidePopUp() {
    CancelInvoke(kHideCall);
    Show(node(), false);
}

void StreamPopUpBoxTimer::Refit() {
    if (!text)
        return;
    // Padding counts on both sides: text 300 wide with padding 80 wants 460, which is then held
    // between minWidth and maxWidth. The clamp needs minWidth no larger than maxWidth.
    const float wanted = text->PreferredSize(0).x + 2 * padding;
    node()->rect().sizeDelta.x = std::clamp(wanted, minWidth, maxWidth);
}

void StreamPopUpBoxTimer::OnHover() {
    // Entering another target of the same box cancels the hide that leaving the last one asked
    // for.
    leftPending_ = false;
    for (Node* n : goToEnableOnHover)
        Show(n, true);
}

void StreamPopUpBoxTimer::OnUnhover() {
    leftPending_ = false;
    Refit();
    for (Node* n : goToEnableOnHover)
        Show(n, false);
}

void StreamPopUpBoxTimer::OnPointerLeft() {
    // The event system leaves the old target before it enters the new one, so the answer waits
    // for the next frame.
    leftPending_ = true;
}

void StreamPopUpBoxTimer::Update() {
    if (!leftPending_)
        return;
    // Cleared before the check, so each departure is judged once; if a target is hovered the
    // buttons stay until the next one.
    leftPending_ = false;
    for (const Button* target : hoverTargets)
        if (target && target->IsHovered())
            return;
    for (Node* n : goToEnableOnHover)
        Show(n, false);
}

void StreamPopUpBoxTimer::PressSeeSolution() {
    if (StreamUI* ui = StreamUI::instance) {
        ui->ChangePanel(StreamingPanel::Scores);
        ui->UpdateScoreList(StreamingScorePanel::Level);
        ui->DisableAllPopUps();
    }
    AudioManager::Play(SoundId::Click);
}

void StreamPopUpBoxTimer::PressDelete() {
    HidePopUp();
    AudioManager::Play(SoundId::Erase);
}

// ---- OnStreamConnection --------------------------------------------------------------------

void OnStreamConnection::Start() {
    if (StreamManager* hub = StreamManager::instance) {
        connected_ = Subscription(
            hub->callbackOnConnected, [this](StreamingPlatform platform, ConnectionState, std::string) {
                if (streamingPlatform == StreamingPlatform::Any || platform == streamingPlatform)
                    Apply();
            });
        // The connection may have been made before this object started, and the event alone would
        // not report it.
        Apply();
    }
}

void OnStreamConnection::OnDestroy() {
    connected_.Reset();
}

void OnStreamConnection::Apply() {
    const bool connected = StreamManager::instance && StreamManager::instance->IsConnectedToAnyStream();
    for (Node* n : objectsToEnable)
        Show(n, connected);
    for (Node* n : objectsToDisable)
        Show(n, !connected);
}

// ---- HoldingButton -------------------------------------------------------------------------

void HoldingButton::Start() {
    buttonPressed = false;
    borderFill = 0;
    if (buttonFillImage)
        buttonFillImage->fillAmount = 0;
}

void HoldingButton::OnPointerDown() {
    buttonPressed = true;
    if (buttonImg && pressedButtonSpr)
        buttonImg->picture = pressedButtonSpr;
}

void HoldingButton::OnPointerUp() {
    Release();
}

// The fill grows with frame time: at 0.5 per second a 0.02 s frame adds 0.01. Letting go early
// goes through Release, which drops the progress, so holds do not add up.
void HoldingButton::Update() {
    if (!buttonPressed)
        return;
    borderFill += kFillPerSecond * Time::deltaTime;
    if (buttonFillImage)
        buttonFillImage->fillAmount = std::min(1.0f, borderFill);
    if (borderFill >= 1.0f) {
        // Reset before the listeners run: they find the button idle, and a pointer still down
        // cannot fire again without a new press.
        Release();
        OnClick.Invoke();
    }
}

void HoldingButton::Release() {
    buttonPressed = false;
    borderFill = 0;
    if (buttonImg && normalButtonSpr)
        buttonImg->picture = normalButtonSpr;
    if (buttonFillImage)
        buttonFillImage->fillAmount = 0;
}

// ---- DotsAnim ------------------------------------------------------------------------------

void DotsAnim::OnEnable() {
    if (!text)
        text = node()->GetComponent<Text>();
    points = 0;
    // Shows the first dot at once; the repeating call only starts one period later.
    Flicker();
    InvokeRepeating("Flicker", kPeriod, kPeriod, [this] { Flicker(); });
}

void DotsAnim::OnDisable() {
    CancelInvoke("Flicker");
}

void DotsAnim::Flicker() {
    // Counts 1, 2, 3, 4 and back to 1. The fourth step is capped at three dots below, so the full
    // row stays for two periods.
    points = points % 4 + 1;
    if (text)
        text->SetText(std::string(static_cast<std::size_t>(std::min(points, 3)), '.'));
}

}  // namespace halvory
