#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace halvory {

class GameData;
class Node;

// What the main screen's builder hands back.
struct MainScreen {
    Node* mainPanel = nullptr;
    // One per game mode of this device, in list order; each press passes its mode's index
    // in GameData::gamemodes.
    std::vector<Node*> startButtons;
    std::vector<int32_t> startButtonModes;
};

// Builds the main screen, still plain: the game's name and one start button per game mode of
// this device (not the unattended-mode ones), each labelled with its mode's display name
// ("gamemode_<name in lower case>") in the current language, following language changes.
//
// Node names under the main panel "MainPanel": Title, Modes/StartButton<i>, and under each
// button Icon (the mode's coin icon, when it has one) and Label.
class MainScreenLayout {
public:
    static constexpr std::string_view kMainPanel = "MainPanel";

    static MainScreen Build(Node* screenRoot, const GameData& data,
                            std::function<void(int32_t mode)> onStart);

    static std::string GamemodeTextId(std::string_view modeName);
    // Relative to the main panel.
    static std::string StartButtonPath(int index);
};

}  // namespace halvory
