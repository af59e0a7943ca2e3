#include "ui/layout/PopUpLayout.h"

#include "platform/scene/Button.h"
#include "platform/scene/Image.h"
#include "platform/scene/Text.h"
#include "ui/Theme.h"
#include "ui/lang/AutosetStaticLang.h"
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

void PopUpLayout::Message(PopUp* popUp, const char* icon, const char* bodyId, const char* applyId) {
    Node* window = popUp->node()->Find(kWindowPath);
    if (!window)
        return;
    const Vec2 size{Theme::kPopUpWidth, Theme::kMessagePopUpHeight};
    window->rect().sizeDelta = size;
    if (Image* face = window->GetComponent<Image>())
        face->picture = K::Rounded(size, 44);
    const float width = size.x - 2 * Theme::kPopUpPadding;
    K::Label(K::Box(window, "Icon", {0.5f, 0}, {0.5f, 0}, {0, 60}, {160, 160}), icon, 120, Theme::kTextLight);
    Node* body = K::Box(window, "Body", {0.5f, 0}, {0.5f, 0}, {0, 250}, {width, 240});
    K::Label(body, "", Theme::kPopUpBodyFontSize, Theme::kTextLight, TextAlign::Center, false, true);
    body->AddComponent<AutosetStaticLang>(bodyId);
    const Vec2 buttonSize{width, 140};
    Node* apply = K::Box(window, "ApplyButton", {0.5f, 1}, {0.5f, 1}, {0, -Theme::kPopUpPadding}, buttonSize);
    Button* press =
        K::Press(apply, K::Paint(apply, Theme::kAccent, K::Rounded(buttonSize, buttonSize.y / 2)));
    Node* label = K::Fill(apply, "Label", 30, 0, 30, 6);
    K::Label(label, "", Theme::kPopUpButtonFontSize, Theme::kTextLight);
    label->AddComponent<AutosetStaticLang>(applyId);
    press->onClick.Subscribe([popUp] { popUp->PressApply(); });
}

}  // namespace halvory
