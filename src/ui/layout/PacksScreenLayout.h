#pragma once

#include <string_view>

namespace halvory {

class Node;
class PackButton;
class ScrollRect;

// What the packs screen's builder hands back: the scroll view and its button container.
struct PacksScreen {
    ScrollRect* packsPanel = nullptr;
    Node* container = nullptr;
};

// Builds the packs screen: a vertical list under the top bar, into which the screen driver
// makes one pack button per pack with MakePackButton.
//
// Node names: "PacksPanel" (the scroll view, hidden at first), PacksPanel/Content (the
// container). Under each pack button "PACK<i>": IconFrame, IconFrame/Icon, IconFrame/Lock,
// Title, Unlocked, Unlocked/Bar/Fill, Unlocked/Progress, Locked, Locked/Bar/Fill,
// Locked/Stars, SecretCover.
class PacksScreenLayout {
public:
    static constexpr std::string_view kPacksPanel = "PacksPanel";
    static constexpr std::string_view kContent = "Content";

    static PacksScreen Build(Node* screenRoot);
    // The template of the pack buttons: a new button, last in `container`, not yet bound.
    static PackButton* MakePackButton(Node* container);
};

}  // namespace halvory
