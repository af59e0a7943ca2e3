#include "ui/layout/LanguagePopUpLayout.h"

#include <string>
#include <utility>

#include "platform/runtime/Node.h"
#include "platform/scene/Button.h"
#include "platform/scene/Image.h"
#include "platform/scene/Text.h"
#include "ui/Theme.h"
#include "ui/effects/ButtonPunch.h"
#include "ui/layout/Shapes.h"
#include "ui/popups/LanguagePopUp.h"

namespace halvory {
namespace {

constexpr Color kBackdrop{0.0f, 0.0f, 0.0f, 0.6f};
constexpr Vec2 kWindowSize{860, 1200};
constexpr Vec2 kLabelSize{740, 150};
constexpr float kLabelsTop = 270;
constexpr float kLabelGap = 26;
constexpr float kLabelFontSize = 66;
constexpr float kTitleFontSize = 130;
constexpr float kCloseSize = 110;

// A node of fixed size whose pivot sits at `anchor` plus `position` (fractions, y down).
Node* Box(Node* parent, std::string name, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
    Node* node = parent->AddChild(std::move(name));
    RectTransform& rt = node->rect();
    rt.anchorMin = rt.anchorMax = anchor;
    rt.pivot = pivot;
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    return node;
}

Node* Fill(Node* parent, std::string name) {
    Node* node = parent->AddChild(std::move(name));
    node->rect().Stretch();
    return node;
}

Image* AddImage(Node* node, Color color, TextureId picture, bool raycast = true) {
    auto* image = node->AddComponent<Image>();
    image->color = color;
    image->picture = picture;
    image->raycastTarget = raycast;
    return image;
}

TextureId Rounded(Vec2 size, float radius) {
    return Shapes::RoundedRect(static_cast<int>(size.x), static_cast<int>(size.y), radius);
}

Text* AddText(Node* node, std::string text, float fontSize, Color color, bool bold) {
    auto* label = node->AddComponent<Text>();
    label->SetText(std::move(text));
    label->style.fontSize = fontSize;
    label->style.color = color;
    label->style.align = TextAlign::Center;
    label->style.wrap = false;
    label->style.richText = false;
    label->style.bold = bold;
    label->raycastTarget = false;
    return label;
}

Button* MakeButton(Node* node, Image* graphic) {
    auto* button = node->AddComponent<Button>();
    button->targetGraphic = graphic;
    node->AddComponent<ButtonPunch>();
    return button;
}

// The marker: an accent plate over the label's own plate, under its text, with a tick.
Node* BuildMarker(Node* firstLabel) {
    Node* marker = Box(firstLabel, std::string(LanguagePopUpLayout::kMarker), {0.5f, 0.5f}, {0.5f, 0.5f},
                       {0, 0}, kLabelSize);
    AddImage(marker, Theme::kAccent, Rounded(kLabelSize, kLabelSize.y / 2), false);
    Node* tick = Box(marker, "Tick", {1, 0.5f}, {1, 0.5f}, {-40, 0}, {90, 90});
    AddText(tick, "✓", 70, Theme::kTextLight, true);
    marker->SetAsFirstSibling();
    return marker;
}

}  // namespace

std::string LanguagePopUpLayout::LabelPath(int index) {
    return std::string(kLabelsPath) + "/" + std::string(kLabelIds.at(static_cast<std::size_t>(index)));
}

LanguagePopUp* LanguagePopUpLayout::Build(Node* popUpsRoot) {
    Node* holder = Fill(popUpsRoot, std::string(kHolder));
    // Asleep while it is put together, so the pop-up wakes with its references set.
    holder->SetActive(false);
    Node* popUp = Fill(holder, std::string(kPopUp));
    popUp->SetActive(false);

    AddImage(Fill(popUp, "Backdrop"), kBackdrop, 0);  // keeps presses off the screen beneath
    Node* window = Box(popUp, "Window", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, kWindowSize);
    AddImage(window, Theme::kPanel, Rounded(kWindowSize, 44));
    AddText(Box(window, "Title", {0.5f, 0}, {0.5f, 0}, {0, 60}, {400, 170}), "🌐", kTitleFontSize,
            Theme::kTextLight, false);

    const float labelsHeight = 5 * kLabelSize.y + 4 * kLabelGap;
    Node* labels = Box(window, "Labels", {0.5f, 0}, {0.5f, 0}, {0, kLabelsTop}, {kLabelSize.x, labelsHeight});

    auto* popUpBehaviour = holder->AddComponent<LanguagePopUp>();
    const TextureId plate = Rounded(kLabelSize, kLabelSize.y / 2);
    Node* first = nullptr;
    for (std::size_t i = 0; i < kLabelIds.size(); ++i) {
        const float y = static_cast<float>(i) * (kLabelSize.y + kLabelGap);
        Node* label = Box(labels, std::string(kLabelIds[i]), {0.5f, 0}, {0.5f, 0}, {0, y}, kLabelSize);
        Button* button = MakeButton(label, AddImage(label, Theme::kPanelLight, plate));
        AddText(Fill(label, "Text"), std::string(kLabelTexts[i]), kLabelFontSize, Theme::kTextLight, true);
        const std::string id(kLabelIds[i]);
        button->onClick.Subscribe([popUpBehaviour, id] { popUpBehaviour->PressLanguage(id); });
        if (!first)
            first = label;
    }

    Node* close = Box(window, "CloseButton", {1, 0}, {0.5f, 0.5f}, {-78, 78}, {kCloseSize, kCloseSize});
    Button* closeButton =
        MakeButton(close, AddImage(close, Theme::kAccent, Rounded({kCloseSize, kCloseSize}, kCloseSize / 2)));
    AddText(Box(close, "Icon", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -3}, {kCloseSize, kCloseSize}), "✕", 60,
            Theme::kTextLight, true);
    closeButton->onClick.Subscribe([popUpBehaviour] { popUpBehaviour->PressClosePopUp(); });

    popUpBehaviour->popUpGo = popUp;
    popUpBehaviour->labelsParent = labels;
    popUpBehaviour->highlightedLabel = BuildMarker(first);
    holder->SetActive(true);
    return popUpBehaviour;
}

}  // namespace halvory
