#pragma once

#include <string_view>

namespace halvory {

class Node;
class ZoomPopUp;

// Builds the zoom pop-up: the common pop-up window, taller, holding the level's picture
// large, its title, the description with the (always hidden) cover over it, and under it
// the notice shown when the description is not in the player's language.
//
// Node names under the holder "ZoomPopUp": PopUp/Window/Picture, PopUp/Window/Title,
// PopUp/Window/LanguageNotice, PopUp/Window/Description, PopUp/Window/Description/Cover,
// PopUp/Window/CloseButton.
class ZoomPopUpLayout {
public:
    static constexpr std::string_view kHolder = "ZoomPopUp";
    static constexpr std::string_view kWindowPath = "PopUp/Window";

    static ZoomPopUp* Build(Node* popUpsRoot);
};

}  // namespace halvory
