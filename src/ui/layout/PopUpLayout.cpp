#include "ui/layout/PopUpLayout.h"

#include "platform/scene/Button.h"
#include "platform/scene/Image.h"
#include "platform/scene/Text.h"
#include "ui/Theme.h"
#include "ui/layout/LayoutKit.h"
#include "ui/layout/Shapes.h"
#include "ui/popups/PopUp.h"

namespace halvory {

using K = LayoutKit;

Node* PopUpLayout::Holder(Node* popUpsRoot, std::string name) {
    Node* holder = popUpsRoot->AddChild(std::move(name));
    holder->rect().Stretch();
    return holder;
}

void PopUpLayout::Window(Node* holder, PopUp* popUp) {
    Node* object = K::Fill(holder, std::string(kPopUp));
    object->SetActive(false);
    popUp->popUpGo = object;
    K::Paint(K::Fill(object, "Backdrop"), Theme::kDim);
    const Vec2 size{Theme::kPopUpWidth, Theme::kPopUpHeight};
    Node* window = K::Box(object, "Window", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
    K::Paint(window, Theme::kPanel, K::Rounded(size, 44));
    const float close = Theme::kPopUpClose;
    Node* closeNode = K::Box(window, "CloseButton", {1, 0}, {0.5f, 0.5f}, {-18, 18}, {close, close});
    Button* button =
        K::Press(closeNode, K::Paint(closeNode, Theme::kAccent, Shapes::Circle(static_cast<int>(close))));
    K::Label(K::Fill(closeNode, "Icon", 0, 0, 0, 6), "✕", 54, Theme::kTextLight);
    button->onClick.Subscribe([popUp] { popUp->PressClosePopUp(); });
}

}  // namespace halvory
