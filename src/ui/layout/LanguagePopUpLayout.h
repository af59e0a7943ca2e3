#pragma once

#include <array>
#include <string>
#include <string_view>

namespace halvory {

class LanguagePopUp;
class Node;

// Builds the language pop-up in code: a dimmed backdrop, a window with a globe heading, the
// five language labels (each in its own language) with the marker, and a close button.
//
// Node names (paths under the holder "LanguagePopUp"): PopUp (the window object, hidden at
// first), PopUp/Backdrop, PopUp/Window, PopUp/Window/Title, PopUp/Window/Labels/<label id>
// with its child Text, the marker Marker (first child of the chosen label),
// PopUp/Window/CloseButton.
class LanguagePopUpLayout {
public:
    static constexpr std::string_view kHolder = "LanguagePopUp";
    static constexpr std::string_view kPopUp = "PopUp";
    static constexpr std::string_view kLabelsPath = "PopUp/Window/Labels";
    static constexpr std::string_view kCloseButtonPath = "PopUp/Window/CloseButton";
    static constexpr std::string_view kMarker = "Marker";
    // Label ids (node names) and the text each shows, in the pop-up's order.
    static constexpr std::array<std::string_view, 5> kLabelIds = {"English", "Spanish", "French",
                                                                  "Portuguese", "Italian"};
    static constexpr std::array<std::string_view, 5> kLabelTexts = {"English", "Español", "Français",
                                                                    "Português", "Italiano"};

    // Under `popUpsRoot` (a node stretched over the canvas, above the screens): the holder,
    // always active, carrying the LanguagePopUp, and its hidden window.
    static LanguagePopUp* Build(Node* popUpsRoot);

    // Path of a label under the holder.
    static std::string LabelPath(int index);
};

}  // namespace halvory
