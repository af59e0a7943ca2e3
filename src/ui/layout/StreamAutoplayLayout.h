#pragma once

#include <string_view>

namespace halvory {

class Node;
class StreamAutoplayController;

// Builds the unattended mode's panel on the game screen, where the keyboard and the tool
// row are while it is off: the hint bar with its goal circle, the promotion line, four
// winner slots and the latest-chatter line; and the controller, pointed at it all.
//
// Node names under the game panel's ContentArea/Content: AfkPanel, AfkPanel/HintBar/Fill,
// AfkPanel/HintBar/Goal, AfkPanel/Promotion, AfkPanel/Slots/Slot<i> (Text, Label),
// AfkPanel/Comment.
class StreamAutoplayLayout {
public:
    static constexpr std::string_view kPanelPath = "ContentArea/Content/AfkPanel";
    static constexpr int kSlots = 4;

    // `gamePanel` is the game screen's panel; the controller goes on a node of its own
    // under `screenRoot`.
    static StreamAutoplayController* Build(Node* screenRoot, Node* gamePanel);
};

}  // namespace halvory
