#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/render/Color.h"

#include "platform/runtime/Node.h"

namespace halvory {

class InputField;
class PopUp;
class Text;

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

    // Pieces of a window's content (canvas units from the window's top, or bottom for the
    // buttons). A text id given is shown in the current language and follows changes; without
    // one the pop-up writes the text when it opens.
    static Node* Window(PopUp* popUp);
    // Sets the window's height; its face follows.
    static void Resize(PopUp* popUp, float height);
    // "Title": an icon and a heading on one line at the top.
    static Text* Title(PopUp* popUp, const char* icon, const char* textId);
    // "Body" (or `name`): a wrapped text of the window's inner width.
    static Text* Body(PopUp* popUp, float top, float height, const char* textId = nullptr,
                      std::string name = "Body");
    // A wide rounded button with a label ("Label"), `bottom` units above the window's bottom.
    static Node* Button(PopUp* popUp, std::string name, float bottom, Color colour, const char* labelId,
                        std::function<void()> onPress, Text** label = nullptr);
    // A one-line text field with its placeholder.
    static InputField* Field(PopUp* popUp, std::string name, float top, const char* placeholderId,
                             int characterLimit);

private:
    static Node* Holder(Node* popUpsRoot, std::string name);
    static void Window(Node* holder, PopUp* popUp);
};

}  // namespace halvory
