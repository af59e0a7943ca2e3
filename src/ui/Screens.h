#pragma once

#include <vector>

#include "content/Device.h"
#include "ui/layout/GameScreenLayout.h"
#include "ui/layout/LevelsScreenLayout.h"
#include "ui/layout/MainScreenLayout.h"
#include "ui/layout/PacksScreenLayout.h"
#include "ui/layout/TopBarLayout.h"

namespace halvory {

class ISystemKeypad;
class Node;
class UIManager;

struct ScreensOptions {
    Device device = Device::PC;
    // The game screen's keypad on the phone profile (see GameScreenOptions).
    ISystemKeypad* systemKeypad = nullptr;
    bool hasSystemKeypad = true;
    // A main screen built already (a loading step of its own); nullptr builds one.
    const MainScreen* mainScreen = nullptr;
};

// Every screen and pop-up of the game scene, as built.
struct BuiltScreens {
    MainScreen main;
    PacksScreen packs;
    LevelsScreen levels;
    GameScreen game;
    TopBar topBar;
    Node* popUps = nullptr;  // "PopUps": one holder per pop-up
    UIManager* ui = nullptr;
};

// Builds the four screens, the top bar and the pop-ups under the canvas node, in drawing
// order, and last the screen driver pointed at all of them, which shows the main screen
// when it wakes. The content model and the language manager should exist by then (the
// main screen lists the game modes). Creates the unattended-mode controller when the
// scene has none.
class Screens {
public:
    static BuiltScreens Build(Node* screenRoot, const ScreensOptions& options = {});
};

}  // namespace halvory
