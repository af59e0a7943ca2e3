#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/Node.h"

namespace halvory {

class PopUp;

// Builds a pop-up's window in code: a dimmed backdrop that catches the pointer, the window
// and its close button. Each window's own content comes with its pop-up.
//
// Node names under the holder (named after the pop-up class, always active, carrying the
// component): PopUp (the window object, hidden at first), PopUp/Backdrop, PopUp/Window,
// PopUp/Window/CloseButton.
class PopUpLayout {
public:
    static constexpr std::string_view kPopUp = "PopUp";
    static constexpr std::string_view kWindowPath = "PopUp/Window";
    static constexpr std::string_view kCloseButtonPath = "PopUp/Window/CloseButton";

    template <class T>
    static T* Build(Node* popUpsRoot, std::string holderName) {
        Node* holder = Holder(popUpsRoot, std::move(holderName));
        T* popUp = holder->AddComponent<T>();
        Window(holder, popUp);
        return popUp;
    }

    // A message and one main button bound to the pop-up's PressApply, both texts from the
    // language sheets; the window shrinks to fit them. Nodes: PopUp/Window/Icon, Body, ApplyButton.
    static void Message(PopUp* popUp, const char* icon, const char* bodyId, const char* applyId);

private:
    static Node* Holder(Node* popUpsRoot, std::string name);
    static void Window(Node* holder, PopUp* popUp);
};

}  // namespace halvory
