/*
 * Assembles the language pop-up as a node tree and wires its presses to one LanguagePopUp
 * component on the holder. Build puts the holder to sleep, adds the backdrop, window, labels and
 * close button, then hands the component the window object, the labels' parent and the marker
 * before waking the holder. A press on a label reaches the component with that label's id. The
 * marker starts inside the first label.
 */
#include "ui/layout/LanguagePopUpLayout.h"

#include <string>
#include <utility>

#include "kit/ButtonPunch.h"
#include "kit/LayoutKit.h"
#include "kit/Shapes.h"
#include "kit/Theme.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Button.h"
#include "platform/scene/Image.h"
#include "platform/scene/Text.h"
#include "ui/effects/PopUpEffect.h"
#include "ui/popups/LanguagePopUp.h"

namespace halvory {
namespace {

using K = LayoutKit;

constexpr Color kBackdrop{0.0f, 0.0f, 0.0f, 0.6f};
constexpr Vec2 kWindowSize{860, 1200};
constexpr Vec2 kLabelSize{740, 150};
constexpr float kLabelsTop = 270;
constexpr float kLabelGap = 26;
constexpr float kLabelFontSize = 66;
constexpr float kTitleFontSize = 130;
constexpr float kCloseSize = 110;

Text* AddText(Node* node, std::string text, float fontSize, Color color, bool bold) {
    // Language names are plain text: no markup is read in them.
    Text* label = K::Label(node, std::move(text), fontSize, color, TextAlign::Center, bold);
    label->style.richText = false;
    return label;
}

// The marker: an accent plate over the label's own plate, under its text, with a tick.
Node* BuildMarker(Node* firstLabel) {
    // Same size as a label and centred on its parent, so it covers the plate exactly. It is
    // painted without raycast, which leaves presses to the label's button.
    Node* marker = K::Box(firstLabel, std::string(LanguagePopUpLayout::kMarker), {0.5f, 0.5f}, {0.5f, 0.5f},
                          {0, 0}, kLabelSize);
    K::Paint(marker, Theme::kAccent, K::Rounded(kLabelSize, kLabelSize.y / 2), false);
    Node* tick = K::Box(marker, "Tick", {1, 0.5f}, {1, 0.5f}, {-40, 0}, {90, 90});
    AddText(tick, "✓", 70, Theme::kTextLight, true);
    // The label's Text child already exists by now. Siblings draw in order, so without this move
    // the marker would cover the language name.
    marker->SetAsFirstSibling();
    return marker;
}

}  // namespace

// Index 1 gives "PopUp/Window/Labels/Spanish". at() throws std::out_of_range from 5 up, and for a
// negative index too, since the cast turns it into a huge value.
std::string LanguagePopUpLayout::LabelPath(int index) {
    return std::string(kLabelsPath) + "/" + std::string(kLabelIds.at(static_cast<std::size_t>(index)));
}

LanguagePopUp* LanguagePopUpLayout::Build(Node* popUpsRoot) {
    Node* holder = K::Fill(popUpsRoot, std::string(kHolder));
    // Asleep while it is put together, so the pop-up wakes with its references set.
    holder->SetActive(false);
    Node* popUp = K::Fill(holder, std::string(kPopUp));
    // Has its own inactive flag, so waking the holder at the end leaves the window hidden.
    popUp->SetActive(false);

    K::Paint(K::Fill(popUp, "Backdrop"), kBackdrop, 0);  // keeps presses off the screen beneath
    Node* window = K::Box(popUp, "Window", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, kWindowSize);
    K::Paint(window, Theme::kPanel, K::Rounded(kWindowSize, 44));
    window->AddComponent<PopUpEffect>();
    AddText(K::Box(window, "Title", {0.5f, 0}, {0.5f, 0}, {0, 60}, {400, 170}), "🌐", kTitleFontSize,
            Theme::kTextLight, false);

    // Five labels and four gaps: 5 * 150 + 4 * 26 = 854. Starting at 270 they end at 1124 of the
    // window's 1200. Both counts go with the length of kLabelIds.
    const float labelsHeight = 5 * kLabelSize.y + 4 * kLabelGap;
    Node* labels =
        K::Box(window, "Labels", {0.5f, 0}, {0.5f, 0}, {0, kLabelsTop}, {kLabelSize.x, labelsHeight});

    auto* popUpBehaviour = holder->AddComponent<LanguagePopUp>();
    const TextureId plate = K::Rounded(kLabelSize, kLabelSize.y / 2);
    Node* first = nullptr;
    for (std::size_t i = 0; i < kLabelIds.size(); ++i) {
        const float y = static_cast<float>(i) * (kLabelSize.y + kLabelGap);
        Node* label = K::Box(labels, std::string(kLabelIds[i]), {0.5f, 0}, {0.5f, 0}, {0, y}, kLabelSize);
        Button* button = K::Press(label, K::Paint(label, Theme::kPanelLight, plate));
        AddText(K::Fill(label, "Text"), std::string(kLabelTexts[i]), kLabelFontSize, Theme::kTextLight, true);
        // The handler outlives this loop, so it captures a string of its own.
        const std::string id(kLabelIds[i]);
        button->onClick.Subscribe([popUpBehaviour, id] { popUpBehaviour->PressLanguage(id); });
        if (!first)
            first = label;
    }

    // Centred 78 units in from the window's top right corner; half of 110 is 55, which leaves a
    // margin of 23.
    Node* close = K::Box(window, "CloseButton", {1, 0}, {0.5f, 0.5f}, {-78, 78}, {kCloseSize, kCloseSize});
    Button* closeButton = K::Press(
        close, K::Paint(close, Theme::kAccent, K::Rounded({kCloseSize, kCloseSize}, kCloseSize / 2)));
    AddText(K::Box(close, "Icon", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -3}, {kCloseSize, kCloseSize}), "✕", 60,
            Theme::kTextLight, true);
    closeButton->onClick.Subscribe([popUpBehaviour] { popUpBehaviour->PressClosePopUp(); });

    popUpBehaviour->popUpGo = popUp;
    popUpBehaviour->labelsParent = labels;
    popUpBehaviour->highlightedLabel = BuildMarker(first);
    holder->SetActive(true);
    return popUpBehaviour;
}

}  // namespace halvory
