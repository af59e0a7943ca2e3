/*
 * Lays out the top bar in one pass as a tree of nodes and hands back pointers to the parts that
 * change later. The texts start empty and the gold star unfilled, so whoever receives the TopBar
 * has to fill them in. The back button's press goes straight to the UIManager. Positions are
 * measured from the parent's top, so y grows downwards.
 */
#include "ui/layout/TopBarLayout.h"

#include <algorithm>
#include <string>

#include "hints/HintIcons.h"
#include "kit/ButtonPunch.h"
#include "kit/LayoutKit.h"
#include "kit/Shapes.h"
#include "kit/Theme.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Button.h"
#include "platform/scene/ContentSizeFitter.h"
#include "platform/scene/HorizontalLayoutGroup.h"
#include "platform/scene/Image.h"
#include "platform/scene/Text.h"
#include "ui/UIManager.h"

namespace halvory {

using K = LayoutKit;

TopBar TopBarLayout::Build(Node* screenRoot) {
    TopBar out;
    const float height = Theme::kTopBarHeight;
    Node* bar =
        K::Box(screenRoot, std::string(kTopBar), {0.5f, 0}, {0.5f, 0}, {0, 0}, {Theme::kCanvasWidth, height});
    bar->SetActive(false);
    out.topPanel = bar;
    K::Paint(K::Box(bar, "Shadow", {0.5f, 1}, {0.5f, 0}, {0, 0}, {Theme::kCanvasWidth, 8}), Theme::kShadow, 0,
             false);
    K::Paint(bar, Theme::kPanel);

    const float button = Theme::kTopBarButton;
    Node* back = K::Box(bar, "BackButton", {0, 0.5f}, {0, 0.5f}, {24, 0}, {button, button});
    Button* press =
        K::Press(back, K::Paint(back, Theme::kPanelLight, Shapes::Circle(static_cast<int>(button))));
    // The manager is looked up at each press, not captured, so the bar can be built before one
    // exists; a press without one does nothing.
    press->onClick.Subscribe([] {
        if (UIManager::instance)
            UIManager::instance->PressTopBackButton();
    });
    K::Label(K::Fill(back, "Icon", 0, 0, 6, 10), "‹", 96, Theme::kTextLight);
    out.backArrow = back;
    out.backArrowPunch = back->GetComponent<ButtonPunch>();

    // The hint stock at the right: the count over the refill countdown, beside a bulb, as far
    // from the edge as the back button.
    const float hintsWidth = Theme::kTopBarHintsWidth;
    const float edge = 24;
    Node* hints = K::Box(bar, "Hints", {1, 0.5f}, {1, 0.5f}, {-edge, 0}, {hintsWidth, height - 20});
    const float bulb = 64;
    Node* icon = K::Box(hints, "Icon", {0, 0.5f}, {0, 0.5f}, {0, 0}, {bulb, bulb});
    K::Paint(icon, Color::White(), HintIcons::Bulb(static_cast<int>(bulb)), false)->preserveAspect = true;
    // Every change punches the count to a quarter more than its size: about its centre, so it
    // grows both ways and stays on screen (from its corner it ran off the right edge).
    const Vec2 countSize{hintsWidth - bulb - 4, 64};
    // With the pivot in the middle, the position is the centre, so half the size is added to the
    // wanted corner. Vertically 10 + 64 / 2 = 42: the count spans 10 to 74, and the timer's box
    // starts right there at 74.
    Node* count = K::Box(hints, "Count", {0, 0}, {0.5f, 0.5f},
                         {bulb + 4 + countSize.x / 2, 10 + countSize.y / 2}, countSize);
    out.hintsCount = K::Label(count, "", Theme::kTopBarSubtitleFontSize + 4, Theme::kTextLight);
    out.hintsCount->style.autoSize = true;
    out.hintsCount->style.minFontSize = 24;
    Node* timer = K::Box(hints, "Timer", {0, 0}, {0, 0}, {bulb + 4, 74}, {hintsWidth - bulb - 4, 48});
    out.hintsTimer =
        K::Label(timer, "", Theme::kTopBarSubtitleFontSize - 6, Theme::kTextMuted, TextAlign::Center, false);

    // Space kept free on both sides, because a centred title loses width on the left and right
    // alike. The back button needs its inset of 24 plus a gap of 24, the hints their inset plus 8:
    // a button of 100 and hints of 200 would give max(148, 232) = 232.
    const float side = std::max(button + 48, hintsWidth + edge + 8);
    Node* title = K::Box(bar, "Title", {0.5f, 0}, {0.5f, 0}, {0, Theme::kTopBarTitleTop},
                         {Theme::kCanvasWidth - 2 * side, Theme::kTopBarTitleHeight});
    out.title = K::Label(title, "", Theme::kTitleFontSize, Theme::kTextLight);
    out.title->style.autoSize = true;
    out.title->style.minFontSize = 30;

    const float star = Theme::kTopBarStar;
    Node* holder = K::Box(bar, "Subtitle", {0.5f, 0}, {0.5f, 0},
                          {0, Theme::kTopBarTitleTop + Theme::kTopBarTitleHeight}, {600, star + 8});
    // The group places the star and the text, so both are given zero positions.
    auto* row = holder->AddComponent<HorizontalLayoutGroup>();
    row->spacing = 12;
    row->childAlignment = ChildAlignment::MiddleCenter;
    out.subtitleHolder = holder;
    const TextureId starShape = Shapes::Star(static_cast<int>(star));
    Node* starNode = K::Box(holder, "Star", {0, 0}, {0.5f, 0.5f}, {0, 0}, {star, star});
    // Two stars of one shape lie on each other: the empty one stays whole, the gold one above it
    // shows only its lower part, so a fillAmount of 0.5 gilds the bottom half.
    K::Paint(starNode, Theme::kStarEmpty, starShape, false);
    Image* fill = K::Paint(K::Fill(starNode, "Fill"), Theme::kGold, starShape, false);
    fill->fillMethod = Image::FillMethod::Vertical;
    fill->fillOrigin = Image::Bottom;
    fill->fillAmount = 0;
    out.progressStar = fill;
    // 220 is only a starting width: the fitter below replaces it.
    Node* text = K::Box(holder, "Text", {0, 0}, {0.5f, 0.5f}, {0, 0}, {220, star + 8});
    out.subtitle = K::Label(text, "", Theme::kTopBarSubtitleFontSize, Theme::kTextLight, TextAlign::Left);
    // As wide as its numbers, so the star and the numbers sit centred together.
    text->AddComponent<ContentSizeFitter>()->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    return out;
}

}  // namespace halvory
