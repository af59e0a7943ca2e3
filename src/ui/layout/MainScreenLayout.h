#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace halvory {

class GameData;
class Node;
class OptionsButton;

// What the main screen's builder hands back.
struct MainScreen {
    Node* mainPanel = nullptr;
    Node* playButton = nullptr;
    // One per game mode of this device, in list order; each press passes its mode's index
    // in GameData::gamemodes.
    std::vector<Node*> startButtons;
    std::vector<int32_t> startButtonModes;
    Node* afkButton = nullptr;
    OptionsButton* options = nullptr;
};

// Builds the main screen: the game's name, a showcase of the first game mode's packs, the
// big play button (the first game mode), one tile per game mode of this device (not the
// unattended-mode ones) with its coin icon and display name ("gamemode_<name in lower
// case>"), the unattended-stream button, and the fold-out options row. Texts follow
// language changes.
//
// Node names under the main panel "MainPanel": Background, Title, Tagline, Showcase,
// PlayButton/Label, Modes/StartButton<i> with Icon and Label, AfkButton/Label,
// Options/MainButton, Options/MainButton/Icon, Options/Row/<LanguageButton, SoundButton,
// ScoresButton, RateButton, StoreButton, FullscreenButton (desktop), ResetButton,
// ExitButton (desktop)>.
class MainScreenLayout {
public:
    static constexpr std::string_view kMainPanel = "MainPanel";
    static constexpr std::string_view kOptionsRowPath = "Options/Row";

    // The buttons start game modes through the screen driver, unless `onStart` is given.
    static MainScreen Build(Node* screenRoot, const GameData& data,
                            std::function<void(int32_t mode)> onStart = {});

    static std::string GamemodeTextId(std::string_view modeName);
    // Relative to the main panel.
    static std::string StartButtonPath(int index);
    // The option buttons under Options/Row, in order, for this device.
    static std::vector<std::string> OptionButtonNames(bool mobile);
};

}  // namespace halvory
