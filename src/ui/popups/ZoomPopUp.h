#pragma once

#include "ui/popups/PopUp.h"

namespace halvory {

class Image;
class Node;
class Text;

// The level's picture large, with its title and a short description of the answer. The title
// names the answer only once the level is solved; the description is always readable, in
// the player's language or else in English with a notice saying so.
class ZoomPopUp final : public PopUp {
public:
    // Authored (the pop-up's builder sets them).
    Node* unlockDescPanel = nullptr;        // a cover over the description; every one is open
    Node* unfortunatelyLanguage = nullptr;  // the description is not in the player's language
    Image* preview = nullptr;
    Text* title = nullptr;
    Text* desc = nullptr;

    ZoomPopUp() : PopUp(PopUpPanels::LevelZoom) {}

    void EnablePopUp(bool enable) override;

private:
    void ShowLevel();
};

}  // namespace halvory
