#pragma once

#include <string_view>
#include <vector>

#include "content/Languages.h"
#include "content/PopUpPanels.h"
#include "platform/runtime/Behaviour.h"

namespace halvory {

class Node;

// The language chooser. Five labels in the order English, Spanish, French, Portuguese,
// Italian; the marker sits under the chosen one. It lives on an always-active holder so its
// instance exists while the window (popUpGo) is hidden.
class LanguagePopUp : public Behaviour {
public:
    static inline LanguagePopUp* instance = nullptr;
    static constexpr PopUpPanels popUpId = PopUpPanels::Languages;

    // Authored (the layout sets them).
    Node* popUpGo = nullptr;
    Node* labelsParent = nullptr;
    Node* highlightedLabel = nullptr;
    // labelsParent's children, in order, taken when initialised.
    std::vector<Node*> labels;
    bool initialized = false;

    // Opening places the marker under the current language first; both report to the
    // screen driver.
    void EnablePopUp(bool enable);
    // The close button and escape: closes with the click.
    void PressClosePopUp();
    // A label's press. Nothing (no sound) when the marker already sits under that label;
    // else the marker moves, the language changes and the click plays.
    void PressLanguage(std::string_view labelId);
    bool IsOpen() const;

    // The first two letters of a label id, any case: "en", "sp", "fr", "po", "it";
    // anything else is English.
    static Languages LanguageOfLabelId(std::string_view labelId);
    // The label of a language among the five.
    static int LabelIndexOf(Languages language);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Initialise();
    // Moves the marker under the language's label; false when it was there already.
    bool PlaceMarker(Languages language);
};

}  // namespace halvory
