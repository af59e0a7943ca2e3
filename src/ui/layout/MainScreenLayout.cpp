#include "ui/layout/MainScreenLayout.h"

#include <algorithm>

#include "content/GameData.h"
#include "content/ProjectConfig.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Button.h"
#include "platform/scene/Image.h"
#include "platform/scene/Text.h"
#include "platform/text/CaseMap.h"
#include "ui/Theme.h"
#include "ui/lang/AutosetStaticLang.h"
#include "ui/layout/LayoutKit.h"

namespace halvory {
namespace {

using K = LayoutKit;

constexpr float kTitleTop = 300.0f;
constexpr float kButtonsTop = 760.0f;
constexpr Vec2 kButtonSize{780, 150};
constexpr float kButtonSpacing = 36.0f;
constexpr float kIconSize = 96.0f;

}  // namespace

std::string MainScreenLayout::GamemodeTextId(std::string_view modeName) {
    return "gamemode_" + ToLower(modeName);
}

std::string MainScreenLayout::StartButtonPath(int index) {
    return "Modes/StartButton" + std::to_string(index);
}

MainScreen MainScreenLayout::Build(Node* screenRoot, const GameData& data,
                                   std::function<void(int32_t)> onStart) {
    MainScreen screen;
    Node* panel = K::Fill(screenRoot, std::string(kMainPanel));
    screen.mainPanel = panel;
    K::Paint(K::Fill(panel, "Background"), Theme::kBackground, 0, false);
    K::Label(K::Box(panel, "Title", {0.5f, 0}, {0.5f, 0}, {0, kTitleTop}, {Theme::kCanvasWidth, 200}),
             "HALVORY", 150, Theme::kTextLight);

    const std::vector<PackSpawner*>& deviceList =
        ProjectConfig::currentDevice == Device::Mobile ? data.mobileGamemodes : data.pcGamemodes;
    Node* modes = K::Fill(panel, "Modes");
    for (int32_t mode = 0; mode < data.GamemodesCount(); ++mode) {
        const PackSpawner* record = data.gamemodes[static_cast<std::size_t>(mode)];
        if (std::find(deviceList.begin(), deviceList.end(), record) == deviceList.end())
            continue;  // an unattended-mode list entry: it has its own button later
        const int index = static_cast<int>(screen.startButtons.size());
        const float y = kButtonsTop + static_cast<float>(index) * (kButtonSize.y + kButtonSpacing);
        Node* button =
            K::Box(modes, "StartButton" + std::to_string(index), {0.5f, 0}, {0.5f, 0}, {0, y}, kButtonSize);
        Image* face = K::Paint(button, index == 0 ? Theme::kAccent : Theme::kPanelLight,
                               K::Rounded(kButtonSize, kButtonSize.y / 2));
        Button* press = K::Press(button, face);
        if (!record->coinIcon.IsEmpty()) {
            Node* icon = K::Box(button, "Icon", {0, 0.5f}, {0, 0.5f}, {40, 0}, {kIconSize, kIconSize});
            K::Paint(icon, Color::White(), record->coinIcon.Texture(), false)->preserveAspect = true;
        }
        Node* labelNode = K::Fill(button, "Label", kIconSize + 60, 0, kIconSize + 60, 0);
        Text* label = K::Label(labelNode, "", 64, Theme::kTextLight);
        label->style.autoSize = true;
        label->style.minFontSize = 32;
        labelNode->AddComponent<AutosetStaticLang>(GamemodeTextId(record->name));
        press->onClick.Subscribe([onStart, mode] {
            if (onStart)
                onStart(mode);
        });
        screen.startButtons.push_back(button);
        screen.startButtonModes.push_back(mode);
    }
    return screen;
}

}  // namespace halvory
