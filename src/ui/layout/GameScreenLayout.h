#pragma once

#include <string>
#include <string_view>

#include "content/Device.h"

namespace halvory {

class Animator;
class DeviceKeypad;
class EmojiInfoHover;
class GamePanelManager;
class ISystemKeypad;
class Image;
class Node;
class RealKeyboardControl;

// What the game screen's builder hands back: the objects the screen driver points at.
struct GameScreen {
    Node* gamePanel = nullptr;
    GamePanelManager* panel = nullptr;
    RealKeyboardControl* keyboardControl = nullptr;
    DeviceKeypad* deviceKeypad = nullptr;  // phone profile only
    Image* gameImage = nullptr;
    Node* completedGameBorder = nullptr;
    Animator* starCompletedGame = nullptr;
    Node* zoomButton = nullptr;
    Node* synopsisRemember = nullptr;  // the reminder badge on the zoom button
    Node* reportButton = nullptr;
    Node* hintButton = nullptr;
    EmojiInfoHover* emojiInfoHover = nullptr;
    Node* gameLeftArrow = nullptr;
    Node* gameRightArrow = nullptr;
    Animator* animPreviewPanel = nullptr;
};

struct GameScreenOptions {
    Device device = Device::PC;
    // Phone profile: the platform's keypad. Without one a stand-in fed by the physical
    // keyboard is made, unless hasSystemKeypad is false.
    ISystemKeypad* systemKeypad = nullptr;
    bool hasSystemKeypad = true;
};

// Builds the game screen in code: the picture between the side arrows, with the solved star,
// the description and report buttons, the answer slot rows, the tool row (erase; the keypad
// button on phones) and the letter keyboard, with the answer panel's animation states. The
// top bar above it is shared with the other screens (TopBarLayout). The panel is built
// hidden; the screen driver shows it.
//
// Node names the behaviours and tests look up (paths under the game panel):
//   LightPanel, and under ContentArea/Content: PictureHolder/Picture, PictureHolder/Star,
//   PictureHolder/SolvedBorder, PictureHolder/ZoomButton, PictureHolder/ZoomButton/Reminder,
//   PictureHolder/ReportButton, PictureHolder/Info (the hint-icon bubble's behaviour),
//   PictureHolder/Info/Bubble, PictureHolder/Info/Bubble/Text, PictureHolder/Info/Icon, LeftArrow,
//   RightArrow, Answer (the answer panel), Answer/Rows/Row<i>/Slot<j>, Answer/Rows/Row<i>/Mark,
//   Answer/Tools/EraseButton, Answer/Tools/EraseButton/EraseCover, Answer/Tools/KeypadButton,
//   Answer/Tools/HintButton, Answer/Tools/HintButton/Icon, Answer/Tools/HintButton/HintCover,
//   Answer/Tools/HintButton/PlusIcon, Answer/Keyboard/KeyRow<r>/Key<k> (k counts over the keyboard).
class GameScreenLayout {
public:
    static constexpr int kSlotRowCount = 3;
    static constexpr int kSlotsPerRow = 12;  // 9 fit the width; longer rows shrink to fit
    static constexpr int kKeyRowCount = 3;
    static constexpr int kKeysPerRow = 7;
    static constexpr int kKeyCount = kKeyRowCount * kKeysPerRow;

    static constexpr std::string_view kGamePanel = "GamePanel";
    static constexpr std::string_view kKeyboardControl = "KeyboardControl";
    static constexpr std::string_view kContentPath = "ContentArea/Content";
    static constexpr std::string_view kAnswerPath = "ContentArea/Content/Answer";

    // Under `screenRoot` (the canvas node): the game panel and the always-active keyboard
    // control. Its buttons call the screen driver's instance; pointing the driver at the
    // result, and the keyboard control at the top bar's back arrow, is the caller's part.
    static GameScreen Build(Node* screenRoot, const GameScreenOptions& options = {});

    // Paths relative to the game panel.
    static std::string AnswerPath(std::string_view below) {
        return std::string(kAnswerPath) + "/" + std::string(below);
    }
    static std::string SlotPath(int row, int slot);
    static std::string KeyPath(int key);
    static std::string MarkPath(int row);
};

}  // namespace halvory
