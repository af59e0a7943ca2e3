/*
 * Assembles the packs screen from LayoutKit parts and scene components. Build makes the scroll
 * view and turns its content node into a centred column, which it hands back as the container.
 * MakePackButton adds one card to a container per call and stores pointers to the card's changing
 * parts in a PackButton. The open, locked and secret looks exist side by side as child containers,
 * and PackButton needs those pointers to switch between them and to supply texts, icon and fill
 * amounts.
 */
#include "ui/layout/PacksScreenLayout.h"

#include <string>

#include "kit/LayoutKit.h"
#include "kit/Shapes.h"
#include "kit/Theme.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Button.h"
#include "platform/scene/ContentSizeFitter.h"
#include "platform/scene/Image.h"
#include "platform/scene/ScrollRect.h"
#include "platform/scene/Text.h"
#include "platform/scene/VerticalLayoutGroup.h"
#include "ui/PackButton.h"
#include "ui/effects/Autofill.h"
#include "ui/effects/TextSizer.h"
#include "ui/lang/AutosetStaticLang.h"

namespace halvory {
namespace {

using K = LayoutKit;

// A rounded bar: the track, and the fill of `color` growing from the left.
Image* Bar(Node* parent, std::string name, Vec2 position, Vec2 size, Color color) {
    Node* bar = K::Box(parent, std::move(name), {0, 0}, {0, 0}, position, size);
    // A radius of half the height gives fully round ends: a bar 40 high gets 20. Track and fill
    // share the shape, so a full bar covers its track exactly.
    const TextureId shape = K::Rounded(size, size.y / 2);
    K::Paint(bar, Theme::kBarTrack, shape, false);
    Image* fill = K::Paint(K::Fill(bar, "Fill"), color, shape, false);
    fill->fillMethod = Image::FillMethod::Horizontal;
    fill->fillOrigin = Image::Left;
    fill->fillAmount = 0;
    return fill;
}

}  // namespace

PacksScreen PacksScreenLayout::Build(Node* screenRoot) {
    PacksScreen out;
    ScrollRect* scroll = K::ScrollScreen(screenRoot, std::string(kPacksPanel));
    Node* content = scroll->content;
    // The group places the cards, so MakePackButton can leave their position at zero.
    auto* column = content->AddComponent<VerticalLayoutGroup>();
    column->spacing = Theme::kPackSpacing;
    column->padding = {0, 0, 48, 80};
    column->childAlignment = ChildAlignment::UpperCenter;
    out.packsPanel = scroll;
    out.container = content;
    return out;
}

PackButton* PacksScreenLayout::MakePackButton(Node* container) {
    const Vec2 size{Theme::kPackButtonWidth, Theme::kPackButtonHeight};
    // The name is the same on every call, so a lookup by name cannot tell two cards apart until
    // they are renamed.
    Node* node = K::Box(container, "PACK", {0, 0}, {0.5f, 0.5f}, {0, 0}, size);
    Image* card = K::Paint(node, Theme::kPackCard, K::Rounded(size, 36));
    Button* press = K::Press(node, card);
    auto* button = node->AddComponent<PackButton>();
    // The handler holds a raw pointer to a component on the same node as the Button, so the two
    // share a lifetime.
    press->onClick.Subscribe([button] { button->PressButton(); });

    const float icon = Theme::kPackIcon;
    // The icon is centred vertically, so this makes its left margin equal to those above and
    // below. A card 300 high with a 220 icon would give 40.
    const float left = (size.y - icon) / 2;
    Node* frame = K::Box(node, "IconFrame", {0, 0.5f}, {0, 0.5f}, {left, 0}, {icon, icon});
    button->iconFrameImg = K::Paint(frame, Color::White(), Shapes::Circle(static_cast<int>(icon)), false);
    Image* iconImage = K::Paint(K::Fill(frame, "Icon", 10, 10, 10, 10), Color::White(), 0, false);
    iconImage->preserveAspect = true;
    button->iconImg = iconImage;
    const float lockSize = 78;
    // Centred 20 inside the icon frame's lower right corner, so the badge overlaps the edge of the
    // circle.
    Node* lock = K::Box(frame, "Lock", {1, 1}, {0.5f, 0.5f}, {-20, -20}, {lockSize, lockSize});
    K::Paint(lock, Theme::kBackground, Shapes::Circle(static_cast<int>(lockSize)), false);
    K::Label(K::Fill(lock, "Icon", 0, 0, 0, 4), "🔒", 42, Theme::kTextLight);
    button->lockFrameIcon = lock;

    // The text column starts 36 after the icon and ends 40 before the card's right edge. The rows
    // below derive their widths from textWidth to keep that right edge.
    const float textLeft = left + icon + 36;
    const float textWidth = size.x - textLeft - 40;
    Node* title = K::Box(node, "Title", {0, 0}, {0, 0}, {textLeft, 34}, {textWidth, 80});
    button->titleTxt = K::Label(title, "", Theme::kPackTitleFontSize, Theme::kTextLight, TextAlign::Left);
    button->titleTxt->style.autoSize = true;
    button->titleTxt->style.minFontSize = 32;

    const float barTop = 138;
    // Unlocked and Locked both fill the card and put their bars in the same place. Neither is
    // hidden here, so one of them has to be switched off once the pack's state is known.
    Node* unlocked = K::Fill(node, "Unlocked");
    button->fillBar = Bar(unlocked, "Bar", {textLeft, barTop}, {Theme::kPackBarWidth, Theme::kPackBarHeight},
                          Color::White());
    // The row spans 126 to 188, centred on 157, as a bar 38 high starting at 138 would be. It
    // begins 20 after the bar and ends where the title ends.
    Node* progress =
        K::Box(unlocked, "Progress", {0, 0}, {0, 0}, {textLeft + Theme::kPackBarWidth + 20, barTop - 12},
               {textWidth - Theme::kPackBarWidth - 20, 62});
    button->progressTxt =
        K::Label(progress, "", Theme::kPackInfoFontSize, Theme::kTextMuted, TextAlign::Left);
    button->unlockedContainer = unlocked;

    Node* locked = K::Fill(node, "Locked");
    button->starsReqFill =
        Bar(locked, "Bar", {textLeft, barTop}, {Theme::kPackBarWidth, Theme::kPackBarHeight}, Theme::kGold);
    Node* stars = K::Box(locked, "Stars", {0, 0}, {0, 0}, {textLeft + Theme::kPackBarWidth + 20, barTop - 12},
                         {textWidth - Theme::kPackBarWidth - 20, 62});
    Node* starIcon = K::Box(stars, "Star", {0, 0.5f}, {0, 0.5f}, {0, 0}, {44, 44});
    K::Paint(starIcon, Theme::kGold, Shapes::Star(44), false);
    button->starsReqTxt = K::Label(K::Fill(stars, "Text", 54, 0, 0, 0), "", Theme::kPackInfoFontSize,
                                   Theme::kGold, TextAlign::Left);
    button->lockedContainer = locked;
    // A pill over the stars row, sized to its words, its bar filling as it stays: the press's answer.
    const Vec2 pill{textWidth, 64};
    Node* needs = K::Box(locked, "NeedsStars", {0, 0}, {0, 0}, {textLeft, barTop - 20}, pill);
    K::Paint(needs, Theme::kBackground, K::Rounded(pill, pill.y / 2), false);
    button->needsStarsTxt =
        K::Label(K::Fill(needs, "Text", 0, 0, 0, 6), "", Theme::kPackInfoFontSize * 0.8f, Theme::kGold);
    // The maximum leaves out the 48 of padding, so words at the limit plus padding come to
    // textWidth again, and a long translation stays inside the text column.
    auto* sizer = needs->AddComponent<TextSizer>();
    sizer->text = button->needsStarsTxt;
    sizer->controlAxes = TextSizer::Mode::Horizontal;
    sizer->padding = {48, 0};
    sizer->maxSize = {textWidth - 48, pill.y};
    button->needsStarsSizer = sizer;
    // The top inset of 64 - 6 = 58 leaves a strip 6 high along the pill's lower edge; the words
    // above have a bottom inset of 6 to keep off it.
    Image* timer = K::Paint(K::Fill(needs, "Timer", 24, pill.y - 6, 24, 0), Theme::kGold, 0, false);
    timer->fillMethod = Image::FillMethod::Horizontal;
    timer->fillOrigin = Image::Left;
    auto* fill = needs->AddComponent<Autofill>();
    fill->fillImg = timer;
    // Sharing PackButton's constant keeps the strip's run in step with the time the pill is meant
    // to stay.
    fill->totalFillTime = PackButton::kNeedsStarsSeconds;
    needs->SetActive(false);

    // Added after the other children so that it lies over them, with the card's own size and
    // corner radius so that no edge shows. The mark takes the icon's place and the hint takes the
    // text column.
    Node* cover = K::Fill(node, "SecretCover");
    K::Paint(cover, Theme::kSecretCover, K::Rounded(size, 36), false);
    K::Label(K::Box(cover, "Mark", {0, 0.5f}, {0, 0.5f}, {left, 0}, {icon, icon}), "?", 150, Theme::kGold);
    Node* hint = K::Box(cover, "Text", {0, 0.5f}, {0, 0.5f}, {textLeft, 0}, {textWidth, 150});
    K::Label(hint, "", 46, Theme::kTextLight, TextAlign::Left, true, true);
    hint->AddComponent<AutosetStaticLang>("Pack_SecretCover");
    cover->SetActive(false);
    button->secretCover = cover;
    return button;
}

}  // namespace halvory
