#pragma once

#include <string_view>

namespace halvory {

class LevelButton;
class Node;
class ScrollRect;

// What the levels screen's builder hands back: the scroll view and its button container.
struct LevelsScreen {
    ScrollRect* levelsPanel = nullptr;
    Node* container = nullptr;
};

// Builds the levels screen: a grid of level buttons under the top bar, which the screen
// driver fills with MakeLevelButton.
//
// Node names: "LevelsPanel" (the scroll view, hidden at first), LevelsPanel/Content (the
// container). Each level button is named after its level's picture, with children Border,
// Border/Picture, Border/Number, Star.
class LevelsScreenLayout {
public:
    static constexpr std::string_view kLevelsPanel = "LevelsPanel";
    static constexpr std::string_view kContent = "Content";

    static LevelsScreen Build(Node* screenRoot);
    // The template of the level buttons: a new button, last in `container`, not yet given a level.
    static LevelButton* MakeLevelButton(Node* container);
};

}  // namespace halvory
