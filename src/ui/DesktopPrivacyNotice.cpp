/*
 * Builds the notice's hidden panel with its text and three buttons, then decides in Start whether
 * it is due. Build hangs the component on the holder, gives it the panel and the switch label, and
 * ties each button to one of the Press methods. The player's answers live in Prefs, and the
 * reports choice is also passed on to OnlineServices. Since the label is drawn from the stored
 * value, ShowSwitch has to run after each change to it.
 */
#include "ui/DesktopPrivacyNotice.h"

#include "content/PrefNames.h"
#include "content/ProjectConfig.h"
#include "content/Settings.h"
#include "kit/LayoutKit.h"
#include "kit/Theme.h"
#include "online/OnlineServices.h"
#include "platform/device/Opener.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Button.h"
#include "platform/scene/Text.h"
#include "ui/lang/AutosetStaticLang.h"
#include "ui/lang/LanguageManager.h"

namespace halvory {
namespace {

using K = LayoutKit;

constexpr Vec2 kCard{940, 1180};
constexpr Vec2 kWide{760, 120};

std::string Said(const char* id) {
    // Without a language manager the id itself is shown, so the label is never blank for that
    // reason.
    return LanguageManager::instance ? LanguageManager::instance->GetText(id) : std::string(id);
}

// The label is handed back empty through the last argument, because the caller chooses between a
// fixed translated text and one that changes with the state.
Button* WideButton(Node* card, const char* name, float top, Color colour, Text** label) {
    Node* node = K::Box(card, name, {0.5f, 0}, {0.5f, 0}, {0, top}, kWide);
    // The corner radius is half the height, 120 / 2 = 60, which makes the ends of the button full
    // half circles.
    Button* button = K::Press(node, K::Paint(node, colour, K::Rounded(kWide, kWide.y / 2)));
    *label = K::Label(K::Fill(node, "Label", 30, 0, 30, 4), "", 46, Theme::kTextLight);
    (*label)->style.autoSize = true;
    (*label)->style.minFontSize = 26;
    return button;
}

}  // namespace

DesktopPrivacyNotice* DesktopPrivacyNotice::Build(Node* canvas, std::string policyUrl) {
    // The holder stays awake to decide at start; the panel under it shows when due.
    Node* holder = K::Fill(canvas, std::string(kName));
    Node* panel = K::Fill(holder, "Panel");
    panel->SetActive(false);
    K::Paint(panel, Theme::kDim);  // catches the pointer, and so the keyboard focus
    Node* card = K::Box(panel, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, kCard);
    K::Paint(card, Theme::kPanel, K::Rounded(kCard, 36));

    Text* title =
        K::Label(K::Box(card, "Title", {0.5f, 0}, {0.5f, 0}, {0, 60}, {820, 110}), "", 64, Theme::kTextLight);
    title->node()->AddComponent<AutosetStaticLang>("Privacy_Title");
    Text* body = K::Label(K::Box(card, "Body", {0.5f, 0}, {0.5f, 0}, {0, 200}, {820, 520}), "", 40,
                          Theme::kTextLight, TextAlign::Center, false, true);
    body->style.autoSize = true;
    body->style.minFontSize = 24;
    body->node()->AddComponent<AutosetStaticLang>("Privacy_Desktop_Body");

    auto* notice = holder->AddComponent<DesktopPrivacyNotice>();
    notice->policyUrl_ = std::move(policyUrl);
    notice->panel_ = panel;
    Text* label = nullptr;
    // This label goes into a field because its text follows the switch. The two buttons below
    // share one local pointer, so each must attach its AutosetStaticLang before the next call
    // overwrites it.
    WideButton(card, "ReportsSwitch", 760, Theme::kPanelLight, &notice->switchLabel_)
        ->onClick.Subscribe([notice] { notice->PressReportsSwitch(); });
    WideButton(card, "Policy", 900, Theme::kPanelLight, &label)->onClick.Subscribe([notice] {
        notice->PressPolicy();
    });
    label->node()->AddComponent<AutosetStaticLang>("Privacy_Link");
    WideButton(card, "Ok", 1030, Theme::kAccent, &label)->onClick.Subscribe([notice] { notice->PressOk(); });
    label->node()->AddComponent<AutosetStaticLang>("Privacy_Accept");
    return notice;
}

void DesktopPrivacyNotice::Start() {
    // All three must hold: a PC, no earlier OK (a missing entry reads as 0, so a first launch
    // passes) and the privacy_notice setting on. Otherwise the panel stays inactive as Build left
    // it.
    if (ProjectConfig::currentDevice != Device::PC ||
        Prefs::GetInt(PrefNames::hasSeenDesktopNotice, 0) != 0 ||
        !Settings::Active().GetBool("privacy_notice"))
        return;
    ShowSwitch();
    panel_->SetActive(true);
    node()->SetAsLastSibling();
    Log::Info("the privacy notice shows");
}

bool DesktopPrivacyNotice::ReportsOn() const {
    // The stored value is the refusal, so a player who has never touched the switch reads as 0,
    // which means on.
    return Prefs::GetInt(PrefNames::reportsDeclined, 0) == 0;
}

void DesktopPrivacyNotice::ShowSwitch() {
    if (switchLabel_)
        switchLabel_->SetText(Said(ReportsOn() ? "Privacy_Reports_On" : "Privacy_Reports_Off"));
}

void DesktopPrivacyNotice::PressReportsSwitch() {
    const bool on = !ReportsOn();
    Prefs::SetInt(PrefNames::reportsDeclined, on ? 0 : 1);
    // The stored choice and the machine's setting must both allow reports. With 1 stored, a press
    // gives on = true and stores 0, yet the service still gets false while online_services is off.
    if (OnlineServices::instance)
        OnlineServices::instance->SetReportsOn(on && Settings::Active().GetBool("online_services"));
    Log::Info(on ? "reports to the maker turned on" : "reports to the maker turned off");
    ShowSwitch();
}

void DesktopPrivacyNotice::PressOk() {
    Prefs::SetInt(PrefNames::hasSeenDesktopNotice, 1);
    // A failed write is only logged and the panel closes all the same, so a disk error cannot hold
    // the player on the notice.
    if (!Prefs::Save())
        Log::Error("the privacy notice's answer could not be written to disk");
    panel_->SetActive(false);
}

void DesktopPrivacyNotice::PressPolicy() {
    Opener::Open(policyUrl_);
}

}  // namespace halvory
