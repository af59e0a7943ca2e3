/*
 * Keeps a toolbar glyph in step with the sound switch held by AudioManager. The state is read from
 * soundOn each time and not stored here, so a change made elsewhere shows at the next start,
 * enable or press.
 */
#include "device/SoundButtonUI.h"

#include "device/AudioManager.h"
#include "kit/Theme.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Button.h"
#include "platform/scene/Text.h"

namespace halvory {

void SoundButtonUI::Start() {
    RefreshIcon();
}

void SoundButtonUI::OnEnable() {
    RefreshIcon();
}

void SoundButtonUI::RefreshIcon() {
    AudioManager* audio = AudioManager::instance;
    if (!audio || !soundIcon)
        return;
    soundIcon->SetText(soundSprites[audio->soundOn ? 1 : 0]);
}

void SoundButtonUI::PressSoundButton() {
    AudioManager* audio = AudioManager::instance;
    if (!audio)
        return;
    const bool turnOn = !audio->soundOn;
    audio->EnableSound(turnOn);
    RefreshIcon();
    // The click comes after EnableSound, so it is played with the sound already on; a press that
    // turns the sound off stays silent.
    if (turnOn)
        audio->PlaySfx(SoundId::Click, 1.0f);
}

SoundButtonUI* SoundButtonUI::AttachTo(Node* buttonNode, float iconSize) {
    Node* iconNode = buttonNode->AddChild("Icon");
    iconNode->rect().Stretch();
    auto* icon = iconNode->AddComponent<Text>();
    icon->style.fontSize = iconSize;
    icon->style.color = Theme::kTextLight;
    icon->style.align = TextAlign::Center;
    icon->style.wrap = false;
    icon->style.richText = false;
    icon->raycastTarget = false;

    auto* ui = buttonNode->AddComponent<SoundButtonUI>();
    ui->soundIcon = icon;
    ui->RefreshIcon();
    // Without a Button on the node the icon is still drawn, but a press on it does nothing.
    if (auto* button = buttonNode->GetComponent<Button>())
        ui->press_ = Subscription(button->onClick, [ui] { ui->PressSoundButton(); });
    return ui;
}

}  // namespace halvory
