/*
 * Builds a full-screen panel once and reuses it for each advert, hidden in between. Show sets the
 * countdown and raises the panel, Update runs left_ down to 0, RefreshTexts turns it into the
 * texts and the close button's visibility, and PressClose hides the panel and reports the outcome.
 * So left_ alone decides both when an interstitial can be closed and whether a rewarded advert
 * counts as watched. Show expects a free screen, as it replaces a waiting callback without running
 * it.
 */
#include "device/StandInAdvertScreen.h"

#include <cmath>
#include <string>
#include <utility>

#include "kit/ButtonPunch.h"
#include "kit/Shapes.h"
#include "kit/Theme.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Time.h"
#include "platform/scene/Button.h"
#include "platform/scene/Image.h"
#include "platform/scene/Text.h"

namespace halvory {
namespace {

constexpr Color kShade{0.04f, 0.04f, 0.08f, 0.96f};
constexpr Color kWindow{0.96f, 0.95f, 0.92f, 1.0f};
constexpr Color kBadge{0.99f, 0.78f, 0.18f, 1.0f};
constexpr Vec2 kWindowSize{880, 1180};
constexpr float kCloseSize = 120;

// The anchor is a fraction of the parent, with y running downwards, and the position is the offset
// of the box's centre from that point. The close button's {1, 0} and {-110, 150} put its centre
// 110 left of and 150 below the top right corner.
Node* Box(Node* parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size) {
    Node* node = parent->AddChild(std::move(name));
    node->rect().anchorMin = node->rect().anchorMax = anchor;
    node->rect().pivot = {0.5f, 0.5f};
    node->rect().anchoredPosition = position;
    node->rect().sizeDelta = size;
    return node;
}

Text* Label(Node* node, std::string text, float size, Color color, bool bold) {
    auto* label = node->AddComponent<Text>();
    label->SetText(std::move(text));
    label->style.fontSize = size;
    label->style.color = color;
    label->style.align = TextAlign::Center;
    label->style.wrap = true;
    label->style.richText = false;
    label->style.bold = bold;
    label->raycastTarget = false;
    return label;
}

Image* Fill(Node* node, Color color, TextureId picture = 0) {
    auto* image = node->AddComponent<Image>();
    image->color = color;
    image->picture = picture;
    return image;
}

}  // namespace

StandInAdvertScreen* StandInAdvertScreen::Build(Node* screenRoot) {
    Node* root = screenRoot->AddChild("StandInAdvert");
    root->rect().Stretch();
    Fill(root, kShade);  // catches every press meant for the game beneath
    auto* screen = root->AddComponent<StandInAdvertScreen>();

    Node* window = Box(root, "Window", {0.5f, 0.5f}, {0, 40}, kWindowSize);
    Fill(window, kWindow, Shapes::RoundedRect(int(kWindowSize.x), int(kWindowSize.y), 36));
    Node* badge = Box(window, "Badge", {0, 0}, {110, 70}, {150, 64});
    Fill(badge, kBadge, Shapes::RoundedRect(150, 64, 14));
    Label(Box(badge, "Text", {0.5f, 0.5f}, {0, 0}, {150, 64}), "AD", 40, Theme::kTextDark, true);
    Label(Box(window, "Picture", {0.5f, 0}, {0, 380}, {520, 420}), "📺", 300, Theme::kTextDark, false);
    screen->countdown_ =
        Label(Box(window, "Countdown", {0.5f, 0}, {0, 730}, {600, 180}), "", 150, Theme::kAccent, true);
    screen->caption_ =
        Label(Box(window, "Caption", {0.5f, 0}, {0, 960}, {760, 200}), "", 52, Theme::kTextDark, false);

    Node* close = Box(root, "CloseButton", {1, 0}, {-110, 150}, {kCloseSize, kCloseSize});
    // Corners of 60 are half of the 120 side, so the rounded square comes out as a circle.
    Image* closeImage =
        Fill(close, Theme::kPanelLight, Shapes::RoundedRect(int(kCloseSize), int(kCloseSize), 60));
    auto* button = close->AddComponent<Button>();
    button->targetGraphic = closeImage;
    close->AddComponent<ButtonPunch>();
    Label(Box(close, "Icon", {0.5f, 0.5f}, {0, -4}, {kCloseSize, kCloseSize}), "✕", 64, Theme::kTextLight,
          true);
    screen->closeButton_ = close;
    screen->close_ = Subscription(button->onClick, [screen] { screen->PressClose(); });

    root->SetActive(false);
    return screen;
}

void StandInAdvertScreen::Show(Kind kind, float seconds, Finished finished) {
    kind_ = kind;
    finished_ = std::move(finished);
    // A length of zero or less starts out finished: the tick and the close button show at once,
    // and closing counts as watched.
    left_ = seconds > 0 ? seconds : 0;
    showing_ = true;
    node()->SetAsLastSibling();  // over every screen and pop-up
    node()->SetActive(true);
    RefreshTexts();
}

void StandInAdvertScreen::Update() {
    if (!showing_ || left_ <= 0)
        return;
    // Counts in unscaled time, so slowing or stopping the game's time scale does not hold the
    // countdown up. The step that reaches 0 still refreshes the texts; later frames return at the
    // top.
    left_ -= Time::unscaledDeltaTime;
    if (left_ < 0)
        left_ = 0;
    RefreshTexts();
}

void StandInAdvertScreen::RefreshTexts() {
    const bool done = left_ <= 0;
    // Rounded up, so 4.2 seconds read as 5 and 0.3 as 1: the tick follows the 1 and a 0 is not
    // shown.
    if (countdown_)
        countdown_->SetText(done ? "✓" : std::to_string(static_cast<int>(std::ceil(left_))));
    if (caption_) {
        if (kind_ == Kind::Rewarded) {
            caption_->SetText(done ? "Reward earned" : "Stand-in advert: watch it to the end for the reward");
        } else {
            caption_->SetText(done ? "Advert over" : "Stand-in advert");
        }
    }
    // An interstitial cannot be skipped; a rewarded one can, at the cost of the reward.
    if (closeButton_)
        closeButton_->SetActive(kind_ == Kind::Rewarded || done);
}

void StandInAdvertScreen::PressClose() {
    if (!showing_)
        return;
    // The same rule as the hidden button, kept here too because PressClose is public and can be
    // called without it.
    if (kind_ == Kind::Interstitial && left_ > 0)
        return;
    // Cleared before the callback runs, so IsShowing is already false if the callback asks for
    // another advert, and a second press does nothing.
    showing_ = false;
    node()->SetActive(false);
    // Taken out first: the callback may show the next advert.
    Finished finished = std::exchange(finished_, nullptr);
    if (finished)
        finished(left_ <= 0);
}

}  // namespace halvory
