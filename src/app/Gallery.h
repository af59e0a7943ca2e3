#pragma once

namespace halvory {

class Node;

// A screen with every screen component at work, for eyes and for the e2e test: a
// punching button, an animated state, radial fills, a scrolling list, an input field,
// every markup of the localisation formatting table, and colour emoji. Built under
// `canvasNode` (the node with the Canvas); the nodes a script can reach are
// "PunchButton", "AnimatedStar", "RadialFill", "RadialFixed", "List", "Input", "Emoji".
class Gallery {
public:
    static void Build(Node* canvasNode);
};

}  // namespace halvory
