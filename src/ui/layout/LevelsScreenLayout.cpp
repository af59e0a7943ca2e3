/*
 * Builds the scrolling grid of level buttons and, separately, the buttons that go in it. Build
 * makes the empty container and returns it; the caller then passes that container to
 * MakeLevelButton once per level and fills in the picture, number and star through the pointers
 * stored on the LevelButton.
 */
#include "ui/layout/LevelsScreenLayout.h"

#include <string>

#include "kit/LayoutKit.h"
#include "kit/Shapes.h"
#include "kit/Theme.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Button.h"
#include "platform/scene/ContentSizeFitter.h"
#include "platform/scene/GridLayoutGroup.h"
#include "platform/scene/Image.h"
#include "platform/scene/ScrollRect.h"
#include "platform/scene/Text.h"
#include "ui/LevelButton.h"

namespace halvory {

using K = LayoutKit;

LevelsScreen LevelsScreenLayout::Build(Node* screenRoot) {
    LevelsScreen out;
    ScrollRect* scroll = K::ScrollScreen(screenRoot, std::string(kLevelsPanel));
    Node* content = scroll->content;
    auto* grid = content->AddComponent<GridLayoutGroup>();
    grid->cellSize = {Theme::kLevelButton, Theme::kLevelButton};
    grid->spacing = {Theme::kLevelSpacing, Theme::kLevelSpacing};
    // The column count is fixed, so more levels add rows and the content grows downwards.
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = Theme::kLevelColumns;
    grid->childAlignment = ChildAlignment::UpperCenter;
    grid->padding = {0, 0, 44, 80};
    out.levelsPanel = scroll;
    out.container = content;
    return out;
}

LevelButton* LevelsScreenLayout::MakeLevelButton(Node* container) {
    const float size = Theme::kLevelButton;
    // The zero position is a placeholder: the container's grid places its children.
    Node* node = K::Box(container, "Level", {0, 0}, {0.5f, 0.5f}, {0, 0}, {size, size});
    auto* button = node->AddComponent<LevelButton>();
    Node* border = K::Fill(node, "Border");
    button->borderFrame = K::Paint(border, Color::White(), K::Rounded({size, size}, 34));
    // The press component sits on the outer node, but its graphic is the border child. The picture
    // and number above it ignore raycasts, so presses land on the border.
    Button* press = K::Press(node, button->borderFrame);
    press->onClick.Subscribe([button] { button->PressButton(); });
    const float inset = Theme::kLevelBorder;
    Image* picture =
        K::Paint(K::Fill(border, "Picture", inset, inset, inset, inset), Color::White(), 0, false);
    picture->preserveAspect = true;
    button->imgPreview = picture;
    Text* number =
        K::Label(K::Fill(border, "Number", 0, 0, 0, 8), "", Theme::kLevelNumberFontSize, Theme::kTextLight);
    // Number and star start hidden; the button shows neither until it is given a level.
    number->node()->SetActive(false);
    button->numPreview = number;

    const float star = Theme::kLevelStar;
    Node* badge = K::Box(node, "Star", {1, 0}, {0.5f, 0.5f}, {-16, 16}, {star, star});
    K::Paint(badge, Theme::kBackground, Shapes::Circle(static_cast<int>(star)), false);
    // The insets take 24 from both width and height, matching the star - 24 picture. The bottom
    // inset is 2 larger than the top one, which lifts the shape by 1.
    K::Paint(K::Fill(badge, "Shape", 12, 11, 12, 13), Theme::kGold, Shapes::Star(static_cast<int>(star - 24)),
             false);
    badge->SetActive(false);
    button->star = badge;
    return button;
}

}  // namespace halvory
