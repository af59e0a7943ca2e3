#include "ui/layout/StreamAutoplayLayout.h"

#include <cmath>
#include <string>

#include "kit/LayoutKit.h"
#include "kit/Shapes.h"
#include "kit/Theme.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Button.h"
#include "platform/scene/CanvasGroup.h"
#include "platform/scene/Image.h"
#include "platform/scene/Text.h"
#include "platform/tween/Animator.h"
#include "platform/tween/Ease.h"
#include "stream/play/StreamAutoplayController.h"
#include "stream/play/StreamHintBar.h"
#include "ui/lang/AutosetStaticLang.h"
#include "ui/layout/GameScreenLayout.h"

namespace halvory {
namespace {

using K = LayoutKit;

constexpr Color kStreamColour{0.545f, 0.361f, 0.965f, 1.0f};  // #8B5CF6
constexpr Color kSlotFace{0.192f, 0.208f, 0.329f, 1.0f};
constexpr float kBarWidth = 860.0f;
constexpr float kBarHeight = 64.0f;
constexpr float kPi = 3.14159265f;
constexpr float kStreamTextSize = 44.0f;

// Plain text (viewers' names never become markup) that shrinks to its box: the texts and
// names of other languages run longer than the English ones.
Text* Plain(Node* node, std::string text, float size, Color color, bool bold = true) {
    Text* t = K::Label(node, std::move(text), size, color, TextAlign::Center, bold);
    t->style.richText = false;
    t->style.autoSize = true;
    // 16 px tall in a 1280 x 720 window, where the canvas is drawn at 0.375.
    t->style.minFontSize = kStreamTextSize;
    return t;
}

}  // namespace

StreamAutoplayController* StreamAutoplayLayout::Build(Node* screenRoot, Node* gamePanel) {
    Node* holder = screenRoot->AddChild("StreamAutoplay");
    // Asleep until every reference is set.
    holder->SetActive(false);
    auto* afk = holder->AddComponent<StreamAutoplayController>();

    Node* content = gamePanel ? gamePanel->Find(GameScreenLayout::kContentPath) : nullptr;
    if (!content) {
        holder->SetActive(true);
        return afk;
    }
    const float top = Theme::kToolRowTop - 20;
    Node* panel = K::Box(content, "AfkPanel", {0.5f, 0}, {0.5f, 0}, {0, top},
                         {Theme::kCanvasWidth, Theme::kCanvasHeight - top});
    afk->autoplayPanel = panel;

    // The bar: the fill's right edge runs from near the left end (empty) to the right end.
    Node* bar = K::Box(panel, "HintBar", {0.5f, 0}, {0.5f, 0}, {-40, 10}, {kBarWidth, kBarHeight});
    K::Paint(bar, Theme::kPanelLight, K::Rounded({kBarWidth, kBarHeight}, kBarHeight / 2), false);
    Node* fill = K::Fill(bar, "Fill");
    K::Paint(fill, kStreamColour, K::Rounded({kBarWidth, kBarHeight}, kBarHeight / 2), false);
    Plain(K::Fill(bar, "Label", 0, 0, 0, 4), "💡", kStreamTextSize, Theme::kTextLight);
    Node* goal = K::Box(bar, "Goal", {1, 0.5f}, {0.5f, 0.5f}, {50, 0}, {110, 110});
    K::Paint(goal, Theme::kGold, Shapes::Circle(110), false);
    Plain(K::Fill(goal, "Icon", 0, 0, 0, 4), "🔤", 54, Theme::kTextDark);
    auto* hints = bar->AddComponent<StreamHintBar>();
    hints->hintBar = &fill->rect();
    hints->goalCircle = goal;
    hints->barFillMinLimit = kBarWidth - kBarHeight;
    hints->barFillMaxLimit = 0.0f;
    // The same time from empty to full as a bar of the standard 240 units at 20 a second.
    hints->fillSpeed = 20.0f * (hints->barFillMinLimit - hints->barFillMaxLimit) / 240.0f;
    fill->rect().offsetMax.x = -hints->barFillMinLimit;
    goal->SetActive(false);
    afk->streamHintBar = hints;

    Node* promotion =
        K::Box(panel, "Promotion", {0.5f, 0}, {0.5f, 0}, {0, 100}, {Theme::kCanvasWidth - 80, 80});
    // The latest winner's name goes in marked, as in the slots.
    afk->promotionText = Plain(promotion, "", 46, Theme::kGold);
    afk->promotionText->style.richText = true;

    // Four slots, two by two; the latest winner's carries its label.
    Node* slots = K::Box(panel, "Slots", {0.5f, 0}, {0.5f, 0}, {0, 200}, {Theme::kCanvasWidth - 60, 250});
    const Vec2 slotSize{(Theme::kCanvasWidth - 60 - 20) / 2, 115};
    for (int i = 0; i < kSlots; ++i) {
        const Vec2 at{(i % 2) * (slotSize.x + 20), static_cast<float>(i / 2) * (slotSize.y + 20)};
        Node* slot = K::Box(slots, "Slot" + std::to_string(i), {0, 0}, {0, 0}, at, slotSize);
        K::Paint(slot, kSlotFace, K::Rounded(slotSize, 30), false);
        Node* text = K::Fill(slot, "Text", 24, 0, 24, 4);
        // The winner's name goes in marked with its platform (StreamChatText keeps it literal).
        Plain(text, "", 48, Theme::kTextLight)->style.richText = true;
        Node* label = K::Box(slot, "Label", {1, 0}, {0.5f, 0.5f}, {-30, 6}, {80, 80});
        K::Paint(label, Theme::kGold, Shapes::Circle(80), false);
        Plain(K::Fill(label, "Icon", 0, 0, 0, 4), "👑", kStreamTextSize, Theme::kTextDark);
        label->SetActive(false);
        auto* anim = slot->AddComponent<Animator>();
        anim->AddState("Idle", 0.01f, [](Node& n, ClipTime) { n.rect().localScale = {1, 1, 1}; });
        anim->AddState("PopUp", 0.4f,
                       [](Node& n, ClipTime t) {
                           const float s = 1.0f + 0.15f * std::sin(kPi * t.normalized);
                           n.rect().localScale = {s, s, 1};
                       })
            .next = "Idle";
        anim->AddTransition(std::string(Animator::kAnyState), "PopUp", "PopUp");
        slot->SetActive(false);
        afk->topPlayersSlots.push_back(slot);
    }

    Node* comment = K::Box(panel, "Comment", {0.5f, 0}, {0.5f, 0}, {0, 480}, {Theme::kCanvasWidth - 80, 80});
    afk->receivedCommentText = Plain(comment, "", 46, Theme::kTextMuted, false);
    afk->receivedCommentText->style.richText = true;
    afk->receivedCommentCanvasGroup = comment->AddComponent<CanvasGroup>();

    // Over the hint bar and the promotion line, for the three seconds it waits for a second Escape.
    Node* prompt =
        K::Box(panel, "LeavePrompt", {0.5f, 0}, {0.5f, 0}, {0, 0}, {Theme::kCanvasWidth - 40, 190});
    K::Paint(prompt, Theme::kPanel, K::Rounded({Theme::kCanvasWidth - 40, 190}, 40));
    Node* ask = K::Fill(prompt, "Text", 30, 10, 330, 10);
    Plain(ask, "", 44, Theme::kTextLight)->style.wrap = true;
    ask->AddComponent<AutosetStaticLang>("Stream_LeavePrompt");
    Node* leave = K::Box(prompt, "LeaveButton", {1, 0.5f}, {1, 0.5f}, {-30, 0}, {280, 120});
    Button* leaveButton = K::Press(leave, K::Paint(leave, Theme::kAccent, K::Rounded({280, 120}, 60)));
    Node* leaveLabel = K::Fill(leave, "Label", 16, 0, 16, 4);
    Plain(leaveLabel, "", 44, Theme::kTextLight);
    leaveLabel->AddComponent<AutosetStaticLang>("Stream_Leave");
    leaveButton->onClick.Subscribe([afk] { afk->PressLeave(); });
    prompt->SetActive(false);
    afk->leavePrompt = prompt;

    afk->gameDefaultKeyboard = content->Find("Answer/Keyboard");
    afk->gameButtonArea = content->Find("Answer/Tools");
    holder->SetActive(true);
    return afk;
}

}  // namespace halvory
