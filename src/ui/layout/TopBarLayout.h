#pragma once

#include <string_view>

namespace halvory {

class ButtonPunch;
class Image;
class Node;
class Text;

// What the top bar's builder hands back.
struct TopBar {
    Node* topPanel = nullptr;
    Node* backArrow = nullptr;
    ButtonPunch* backArrowPunch = nullptr;
    Text* title = nullptr;
    Node* subtitleHolder = nullptr;
    Text* subtitle = nullptr;
    Image* progressStar = nullptr;  // filled upwards, 0..1
    Text* hintsCount = nullptr;     // the stock and its ceiling
    Text* hintsTimer = nullptr;     // the refill countdown
};

// Builds the top bar over every screen: the back arrow, the title, and under it the
// progress star with the subtitle. Built hidden; the screen driver shows it.
//
// Node names under "TopBar": BackButton, BackButton/Icon, Title, Subtitle,
// Subtitle/Star/Fill, Subtitle/Text, Hints/Icon, Hints/Count, Hints/Timer.
class TopBarLayout {
public:
    static constexpr std::string_view kTopBar = "TopBar";
    static constexpr std::string_view kHintsCountPath = "Hints/Count";
    static constexpr std::string_view kHintsTimerPath = "Hints/Timer";

    static TopBar Build(Node* screenRoot);
};

}  // namespace halvory
