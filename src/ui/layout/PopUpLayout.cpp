/*
 * Puts together the node tree of a pop-up and the pieces that fill it. The frame has to come
 * first: the holder gets the pop-up component, then the hidden window object is hung below it, and
 * the content methods find that window again by its path from the component's node. Positions
 * count from the anchor with y growing downwards, so pieces tied to the window's top take positive
 * offsets and those tied to its bottom take negative ones. Clicks run back into the pop-up through
 * the pointer captured by the handlers.
 */
#include "ui/layout/PopUpLayout.h"

#include "kit/LayoutKit.h"
#include "kit/Shapes.h"
#include "kit/Theme.h"
#include "platform/scene/Button.h"
#include "platform/scene/Image.h"
#include "platform/scene/InputField.h"
#include "platform/scene/Text.h"
#include "ui/effects/PopUpEffect.h"
#include "ui/lang/AutosetStaticLang.h"
#include "ui/popups/PopUp.h"

namespace halvory {

using K = LayoutKit;

// Stretched over its parent, so the window object and the backdrop that fill it can cover the same
// area.
Node* PopUpLayout::Holder(Node* popUpsRoot, std::string name) {
    Node* holder = popUpsRoot->AddChild(std::move(name));
    holder->rect().Stretch();
    return holder;
}

// Only the child object is hidden, not the holder, and the pop-up gets that child as popUpGo to
// show and hide. The backdrop is added before the window so that it lies behind it.
void PopUpLayout::Window(Node* holder, PopUp* popUp) {
    Node* object = K::Fill(holder, std::string(kPopUp));
    object->SetActive(false);
    popUp->popUpGo = object;
    K::Paint(K::Fill(object, "Backdrop"), Theme::kDim);
    const Vec2 size{Theme::kPopUpWidth, Theme::kPopUpHeight};
    Node* window = K::Box(object, "Window", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
    K::Paint(window, Theme::kPanel, K::Rounded(size, 44));
    window->AddComponent<PopUpEffect>();
    const float close = Theme::kPopUpClose;
    // The pivot is the button's middle, so its centre sits 18 units in from the window's top right
    // corner on both axes.
    Node* closeNode = K::Box(window, "CloseButton", {1, 0}, {0.5f, 0.5f}, {-18, 18}, {close, close});
    // The namespace is spelled out because inside this class the plain name Button means the
    // member function.
    halvory::Button* button =
        K::Press(closeNode, K::Paint(closeNode, Theme::kAccent, Shapes::Circle(static_cast<int>(close))));
    K::Label(K::Fill(closeNode, "Icon", 0, 0, 0, 6), "✕", 54, Theme::kTextLight);
    button->onClick.Subscribe([popUp] { popUp->PressClosePopUp(); });
}

// Reshapes the standard window and fills it in one go; without a window it leaves the pop-up as it
// is. From the top, the icon takes 60 to 220 and the body 250 to 490, while the button hangs from
// the bottom edge, so kMessagePopUpHeight has to leave room for both.
void PopUpLayout::Message(PopUp* popUp, const char* icon, const char* bodyId, const char* applyId) {
    Node* window = popUp->node()->Find(kWindowPath);
    if (!window)
        return;
    const Vec2 size{Theme::kPopUpWidth, Theme::kMessagePopUpHeight};
    window->rect().sizeDelta = size;
    // The rounded picture is made for one exact size, so a new size needs a new picture or the
    // corners would be stretched.
    if (Image* face = window->GetComponent<Image>())
        face->picture = K::Rounded(size, 44);
    const float width = size.x - 2 * Theme::kPopUpPadding;
    K::Label(K::Box(window, "Icon", {0.5f, 0}, {0.5f, 0}, {0, 60}, {160, 160}), icon, 120, Theme::kTextLight);
    Node* body = K::Box(window, "Body", {0.5f, 0}, {0.5f, 0}, {0, 250}, {width, 240});
    K::Label(body, "", Theme::kPopUpBodyFontSize, Theme::kTextLight, TextAlign::Center, false, true);
    body->AddComponent<AutosetStaticLang>(bodyId);
    const Vec2 buttonSize{width, 140};
    Node* apply = K::Box(window, "ApplyButton", {0.5f, 1}, {0.5f, 1}, {0, -Theme::kPopUpPadding}, buttonSize);
    halvory::Button* press =
        K::Press(apply, K::Paint(apply, Theme::kAccent, K::Rounded(buttonSize, buttonSize.y / 2)));
    Node* label = K::Fill(apply, "Label", 30, 0, 30, 6);
    K::Label(label, "", Theme::kPopUpButtonFontSize, Theme::kTextLight);
    label->AddComponent<AutosetStaticLang>(applyId);
    press->onClick.Subscribe([popUp] { popUp->PressApply(); });
}

}  // namespace halvory

namespace halvory {

Node* PopUpLayout::Window(PopUp* popUp) {
    return popUp->node()->Find(kWindowPath);
}

// Pieces anchored to the top keep their distance from it and buttons keep theirs from the bottom,
// so a new height changes only the gap between them.
void PopUpLayout::Resize(PopUp* popUp, float height) {
    Node* window = Window(popUp);
    if (!window)
        return;
    const Vec2 size{Theme::kPopUpWidth, height};
    window->rect().sizeDelta = size;
    if (Image* face = window->GetComponent<Image>())
        face->picture = K::Rounded(size, 44);
}

Text* PopUpLayout::Title(PopUp* popUp, const char* icon, const char* textId) {
    Node* window = Window(popUp);
    // Leaves out the close button's width as well as the padding, and the box is moved left to
    // match, so a long heading stays clear of the corner.
    const float width = Theme::kPopUpWidth - 2 * Theme::kPopUpPadding - Theme::kPopUpClose;
    Node* title =
        K::Box(window, "Title", {0.5f, 0}, {0.5f, 0}, {-Theme::kPopUpClose / 2 + 30, 50}, {width, 150});
    if (icon)
        K::Label(K::Box(title, "Icon", {0, 0.5f}, {0, 0.5f}, {0, 0}, {130, 130}), icon, 96,
                 Theme::kTextLight);
    // With an icon the heading starts at 140, ten units past the 130 wide icon, and aligns left;
    // without one it is centred over the full width.
    Node* heading = K::Fill(title, "Heading", icon ? 140.0f : 0.0f, 0, 0, 0);
    Text* text = K::Label(heading, "", Theme::kPopUpTitleFontSize, Theme::kGold,
                          icon ? TextAlign::Left : TextAlign::Center, true, true);
    text->style.autoSize = true;
    if (textId)
        heading->AddComponent<AutosetStaticLang>(textId);
    return text;
}

Text* PopUpLayout::Body(PopUp* popUp, float top, float height, const char* textId, std::string name) {
    Node* window = Window(popUp);
    const float width = Theme::kPopUpWidth - 2 * Theme::kPopUpPadding;
    Node* body = K::Box(window, std::move(name), {0.5f, 0}, {0.5f, 0}, {0, top}, {width, height});
    Text* text =
        K::Label(body, "", Theme::kPopUpBodyFontSize, Theme::kTextLight, TextAlign::Center, false, true);
    text->style.autoSize = true;
    if (textId)
        body->AddComponent<AutosetStaticLang>(textId);
    return text;
}

Node* PopUpLayout::Button(PopUp* popUp, std::string name, float bottom, Color colour, const char* labelId,
                          std::function<void()> onPress, Text** label) {
    Node* window = Window(popUp);
    const Vec2 size{Theme::kPopUpWidth - 2 * Theme::kPopUpPadding, 140};
    // Negative because y grows downwards: a bottom of 60 leaves 60 units between the button's
    // lower edge and the window's.
    Node* button = K::Box(window, std::move(name), {0.5f, 1}, {0.5f, 1}, {0, -bottom}, size);
    halvory::Button* press = K::Press(button, K::Paint(button, colour, K::Rounded(size, size.y / 2)));
    Node* labelNode = K::Fill(button, "Label", 30, 0, 30, 6);
    Text* text = K::Label(labelNode, "", Theme::kPopUpButtonFontSize, Theme::kTextLight);
    text->style.autoSize = true;
    if (labelId)
        labelNode->AddComponent<AutosetStaticLang>(labelId);
    if (label)
        *label = text;
    press->onClick.Subscribe(std::move(onPress));
    return button;
}

InputField* PopUpLayout::Field(PopUp* popUp, std::string name, float top, const char* placeholderId,
                               int characterLimit) {
    Node* window = Window(popUp);
    const Vec2 size{Theme::kPopUpWidth - 2 * Theme::kPopUpPadding, 130};
    Node* node = K::Box(window, std::move(name), {0.5f, 0}, {0.5f, 0}, {0, top}, size);
    K::Paint(node, Theme::kKeyFace, K::Rounded(size, 24));
    auto* field = node->AddComponent<InputField>();
    Node* textNode = K::Fill(node, "Text", 36, 0, 36, 0);
    Text* text = K::Label(textNode, "", 60, Theme::kTextDark, TextAlign::Left, true);
    // What the player types is shown as it is, so markup typed into the field does not restyle it.
    text->style.richText = false;
    Node* placeholderNode = K::Fill(node, "Placeholder", 36, 0, 36, 0);
    Text* placeholder = K::Label(placeholderNode, "", 56, Theme::kTextMuted, TextAlign::Left, false);
    if (placeholderId)
        placeholderNode->AddComponent<AutosetStaticLang>(placeholderId);
    field->textComponent = text;
    field->placeholder = placeholder;
    field->characterLimit = characterLimit;
    field->caretColor = Theme::kTextDark;
    return field;
}

}  // namespace halvory
