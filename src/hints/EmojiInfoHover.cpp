/*
 * Shows a level's category icon and opens or closes its explanation bubble. SetNewLevel sets the
 * icon, the text and the bubble's first state; then the pointer handlers take over, by hover off
 * the phone and by click on it, so one press does not act twice. Whether a category was seen is
 * answered from a map in front of the preferences, and SetExtraInfoAsSeen writes to both.
 * OpenBubble and CloseBubble change isShowingUp, the bubble, its text and the icon's tint
 * together.
 */
#include "hints/EmojiInfoHover.h"

#include "content/Level.h"
#include "content/ProjectConfig.h"
#include "content/ScreenFlow.h"
#include "content/TextLookup.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Button.h"
#include "platform/scene/Image.h"
#include "platform/scene/Text.h"

namespace halvory {
namespace {

constexpr const char* kAutoOpen = "OpenBubble";

bool OnPhone() {
    return ProjectConfig::currentDevice == Device::Mobile;
}

}  // namespace

void EmojiInfoHover::Awake() {
    Bind();
}

void EmojiInfoHover::OnDestroy() {
    pointer_.clear();
}

void EmojiInfoHover::Bind() {
    // Tried on waking and again at each level, since the icon may be set after Awake; a filled
    // pointer_ keeps the handlers from being bound twice.
    if (!pointer_.empty() || !icon)
        return;
    if (Button* button = icon->GetComponent<Button>()) {
        pointer_.emplace_back(button->onPointerEnter, [this] { OnHover(); });
        pointer_.emplace_back(button->onPointerExit, [this] { OnUnhover(); });
        pointer_.emplace_back(button->onClick, [this] { OnClick(); });
    }
}

void EmojiInfoHover::SetNewLevel(const Level& level) {
    Bind();
    const EmojiInfo info = level.emojiInfo;
    isEnabledForThisLevel = info != EmojiInfo::None;
    if (icon)
        icon->SetActive(isEnabledForThisLevel);
    if (isEnabledForThisLevel) {
        // None has no entry in icons, so the list runs one behind the enum: value 1 reads
        // icons[0]. A category past the end of the list gets an empty glyph.
        const auto index = static_cast<std::size_t>(info) - 1;
        if (iconImg)
            iconImg->SetText(index < icons.size() ? icons[index] : std::string());
        if (desc && TextLookup::Current())
            desc->SetText(TextLookup::GetText(std::string("EmojiInfo_") + EmojiInfoName(info)));
    }
    const bool afk = ScreenFlow::UnattendedModeOn();
    if (isEnabledForThisLevel && !afk && !IsExtraInfoSeen(info)) {
        OpenBubble();
    } else {
        CloseBubble();
    }
    // A timer left from the level before must go first: with a wait of 60 seconds, a level
    // replaced after 50 could otherwise open the next one's bubble after 10.
    CancelInvoke(kAutoOpen);
    if (afk && isEnabledForThisLevel) {
        Invoke(kAutoOpen, timeToDisplayInAfkMode, [this] {
            if (node()->activeInHierarchy() && isEnabledForThisLevel)
                OpenBubble();
        });
    }
}

bool EmojiInfoHover::IsExtraInfoSeen(EmojiInfo info) {
    // None counts as seen, so SetExtraInfoAsSeen returns early for it and stores nothing.
    if (info == EmojiInfo::None)
        return true;
    if (auto it = extraInfoAlreadySeen.find(info); it != extraInfoAlreadySeen.end())
        return it->second;
    // A missing key reads as 0, not seen. The answer is kept either way, so the store is asked
    // once per category.
    const bool seen = Prefs::GetInt(std::string(kSeenPrefix) + EmojiInfoName(info), 0) == 1;
    extraInfoAlreadySeen[info] = seen;
    return seen;
}

void EmojiInfoHover::SetExtraInfoAsSeen(const Level& level) {
    const EmojiInfo info = level.emojiInfo;
    if (IsExtraInfoSeen(info))
        return;
    extraInfoAlreadySeen[info] = true;
    Prefs::SetInt(std::string(kSeenPrefix) + EmojiInfoName(info), 1);
    Prefs::Save();
}

void EmojiInfoHover::OnHover() {
    if (!OnPhone() && isEnabledForThisLevel)
        OpenBubble();
}

void EmojiInfoHover::OnUnhover() {
    if (!OnPhone())
        CloseBubble();
}

void EmojiInfoHover::OnClick() {
    if (!OnPhone() || !isEnabledForThisLevel)
        return;
    if (isShowingUp) {
        CloseBubble();
    } else {
        OpenBubble();
    }
}

void EmojiInfoHover::OpenBubble() {
    isShowingUp = true;
    if (background)
        background->node()->SetActive(true);
    if (desc)
        desc->node()->SetActive(true);
    if (iconImg)
        iconImg->style.color = Color::White();
}

void EmojiInfoHover::CloseBubble() {
    isShowingUp = false;
    if (background)
        background->node()->SetActive(false);
    if (desc)
        desc->node()->SetActive(false);
    if (iconImg)
        iconImg->style.color = transparent;
}

}  // namespace halvory
