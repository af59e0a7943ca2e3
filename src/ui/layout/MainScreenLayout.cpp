/*
 * Builds the main screen's node tree: the draggable logo, pack showcase, play, mode and unattended
 * buttons, and the folding options row. Build adds the parts in drawing order, since later
 * siblings cover earlier ones, and collects the nodes the caller needs in a MainScreen. Presses go
 * to UIManager::instance, looked up at the moment of the press, except that a given onStart takes
 * over the play and mode buttons. Handlers keep pointers into the GameData, so it has to outlive
 * the screen. The device is read from ProjectConfig::currentDevice while building, so it must be
 * set beforehand.
 */
#include "ui/layout/MainScreenLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "content/GameData.h"
#include "content/ProjectConfig.h"
#include "device/EnableDependingPlatform.h"
#include "device/SoundButtonUI.h"
#include "kit/ButtonPunch.h"
#include "kit/LayoutKit.h"
#include "kit/Shapes.h"
#include "kit/Theme.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Button.h"
#include "platform/scene/HorizontalLayoutGroup.h"
#include "platform/scene/Image.h"
#include "platform/scene/Text.h"
#include "platform/text/CaseMap.h"
#include "platform/text/Utf8.h"
#include "ui/OptionsButton.h"
#include "ui/UIManager.h"
#include "ui/effects/SubTitleMinigame.h"
#include "ui/lang/AutosetStaticLang.h"
#include "ui/lang/LanguageManager.h"
#include "ui/lang/SetAsStartButtonText.h"

namespace halvory {
namespace {

using K = LayoutKit;

// The letters of the name, each in a colour of its own.
constexpr std::array<Color32, 7> kLogoColours = {{{0xFF, 0x55, 0x55, 0xFF},
                                                  {0xFF, 0xAB, 0x40, 0xFF},
                                                  {0xFF, 0xD4, 0x3B, 0xFF},
                                                  {0x5C, 0xD3, 0x7F, 0xFF},
                                                  {0x4C, 0xA5, 0xFF, 0xFF},
                                                  {0x8B, 0x5C, 0xF6, 0xFF},
                                                  {0xFF, 0x6F, 0xB5, 0xFF}}};
// BuildTitle indexes kLogoColours by letter position without a check, so the name may not have
// more letters than there are colours. It is read byte by byte, so it has to stay ASCII.
constexpr std::string_view kLogo = "HALVORY";
constexpr float kLetterHeight = 220.0f;

// One letter of the title: a piece of the letter toy, centred on its anchor.
Node* LetterPiece(Node* title, char32_t letter, Color colour) {
    // The 160 width is provisional and is replaced below, once the letter has been measured.
    Node* piece = K::Box(title, "Letter", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {160, kLetterHeight});
    // Added before the face, so it is drawn behind it. The insets 10 and -10 move it down 10 units
    // without resizing it.
    Node* shadow = K::Fill(piece, "Shadow", 0, 10, 0, -10);
    K::Label(shadow, EncodeUtf8(letter), Theme::kLogoFontSize, Color::From32({0x14, 0x16, 0x24, 0xFF}))
        ->followsUiScale = false;
    Text* text = K::Label(K::Fill(piece, "Face"), EncodeUtf8(letter), Theme::kLogoFontSize, colour);
    text->style.richText = false;
    text->followsUiScale = false;  // the logo
    // The piece becomes as wide as its glyph plus 8: a measured 92 gives 100. A measurement of
    // zero falls back to 140, so letters are not stacked on one spot.
    const float width = text->PreferredSize(0).x;
    piece->rect().sizeDelta.x = width > 0 ? width + 8 : 140;
    return piece;
}

// The game's name as loose letters the player can drag, double-press and throw away.
void BuildTitle(Node* panel, Node* options) {
    Node* title = K::Box(panel, "Title", {0.5f, 0}, {0.5f, 0}, {0, Theme::kLogoTop},
                         {Theme::kCanvasWidth, kLetterHeight});
    std::vector<Node*> letters;
    float total = 0;
    for (std::size_t i = 0; i < kLogo.size(); ++i) {
        letters.push_back(
            LetterPiece(title, static_cast<char32_t>(kLogo[i]), Color::From32(kLogoColours[i])));
        total += letters.back()->rect().sizeDelta.x;
    }
    // Lays the letters side by side, centred on the title. Widths 100 and 140 total 240, so x
    // starts at -120 and the centres land at -70 and 50.
    float x = -total / 2;
    for (Node* letter : letters) {
        const float width = letter->rect().sizeDelta.x;
        letter->rect().anchoredPosition.x = x + width / 2;
        x += width;
    }

    const float main = Theme::kOptionsMainButton;
    // Shares its centre with the main options button, which starts 40 units from the left edge and
    // stands kOptionsBottom above the lower one. At 1.3 times the size it covers that button while
    // shown.
    Node* trash = K::Box(panel, "Trash", {0, 1}, {0.5f, 0.5f},
                         {40 + main / 2, -Theme::kOptionsBottom - main / 2}, {main * 1.3f, main * 1.3f});
    K::Paint(trash, Theme::kAccent, Shapes::Circle(static_cast<int>(main * 1.3f)), false);
    K::Label(K::Fill(trash, "Icon", 0, 0, 0, 6), "🗑", 80, Theme::kTextLight);
    trash->SetActive(false);

    auto* toy = title->AddComponent<SubTitleMinigame>();
    // The toy gets the same function that built the letters above, so the pieces it makes itself
    // match them.
    toy->piezaPlantilla = &LetterPiece;
    for (const Color32 c : kLogoColours)
        toy->listaColores.push_back(Color::From32(c));
    toy->botonOpciones = options;
    toy->botonBasura = trash;
    toy->worldUnit = Theme::kLogoFontSize;
    // From nothing up past full size, settling back.
    toy->spawnBounceAnimCurve = [](float t) {
        // The cosine swings through one and a half turns while the cubed remainder damps it. t = 0
        // gives 0, t = 1/3 gives about 1.30, t = 2/3 about 0.96, and t = 1 exactly 1.
        const float rest = 1.0f - t;
        return 1.0f - rest * rest * rest * std::cos(3.0f * 3.14159265f * t);
    };
}

// The manager is fetched on each press and not captured, so the screen can be built before it
// exists; a press without one does nothing. The stored callable is const inside the handler, so it
// must be callable as const.
template <class F>
void OnPress(Button* button, F&& fn) {
    button->onClick.Subscribe([fn = std::forward<F>(fn)] {
        if (UIManager::instance)
            fn(*UIManager::instance);
    });
}

// A pressable rounded face over its shadow, which shows `drop` units below it as the
// button's edge. Children drawn after their parent, so both are children of the button, the
// shadow first; what the button holds besides (label, icon) comes after them.
Button* FaceOverShadow(Node* button, Vec2 size, float radius, float drop, Color color) {
    K::Paint(K::Box(button, "Shadow", {0.5f, 1}, {0.5f, 1}, {0, drop}, size), Theme::kShadow,
             K::Rounded(size, radius), false);
    Button* press = K::Press(button, K::Paint(K::Fill(button, "Face"), color, K::Rounded(size, radius)));
    // Aims the punch at the whole button, so that shadow, label and icon go along with the face.
    button->GetComponent<ButtonPunch>()->target = button;
    return press;
}

// A rounded button with a label that follows the language.
Node* LabelButton(Node* parent, std::string name, Vec2 position, Vec2 size, Color color, const char* textId,
                  float fontSize, Button** press) {
    // Returns the button's node and hands its Button back through `press`, which must not be null.
    // With a null textId the label stays empty and the caller fills it, as Build does for the play
    // button. Text too long for the label shrinks, down to half of fontSize.
    Node* node = K::Box(parent, std::move(name), {0.5f, 0}, {0.5f, 0}, position, size);
    *press = FaceOverShadow(node, size, size.y / 2, 10, color);
    Node* label = K::Fill(node, "Label", 40, 0, 40, 6);
    Text* text = K::Label(label, "", fontSize, Theme::kTextLight);
    text->style.autoSize = true;
    text->style.minFontSize = fontSize * 0.5f;
    if (textId)
        label->AddComponent<AutosetStaticLang>(textId);
    return node;
}

// Shows up to three packs of the first game mode, in list order, passing over secret packs and
// those without an icon. With no game modes the strip stays empty.
void BuildShowcase(Node* panel, const GameData& data) {
    Node* showcase = K::Box(panel, "Showcase", {0.5f, 0}, {0.5f, 0}, {0, Theme::kShowcaseTop},
                            {Theme::kCanvasWidth, Theme::kShowcaseIcon + 60});
    if (data.gamemodes.empty())
        return;
    const std::vector<NuevoPack>& packs = data.gamemodes.front()->listaPacks;
    std::vector<const NuevoPack*> shown;
    for (const NuevoPack& pack : packs) {
        if (!pack.isSecret && !pack.iconoPack.IsEmpty() && shown.size() < 3)
            shown.push_back(&pack);
    }
    const float size = Theme::kShowcaseIcon;
    const float tilt[] = {-10, 0, 10};
    const float drop[] = {40, 0, 40};
    const float step = size + 40;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // Centres the cards however many there are: three sit at -1, 0 and 1 steps, two at -0.5
        // and 0.5.
        const float x = (static_cast<float>(i) - (static_cast<float>(shown.size()) - 1) / 2) * step;
        Node* card = K::Box(showcase, "Pack" + std::to_string(i), {0.5f, 0}, {0.5f, 0}, {x, drop[i % 3]},
                            {size, size});
        // A lone card takes the middle tilt and stands upright.
        card->rect().localEulerAngles = {0, 0, tilt[shown.size() == 1 ? 1 : i % 3]};
        K::Paint(card, Color::White(), shown[i]->iconoPack.Texture(), false)->preserveAspect = true;
    }
}

// Adds one start button for each game mode that is also in the current device's list. The two
// lists are matched by record pointer, so they must share the same PackSpawner objects.
void BuildModes(Node* panel, const GameData& data, const std::function<void(int32_t)>& onStart,
                MainScreen& screen) {
    const std::vector<PackSpawner*>& deviceList =
        ProjectConfig::currentDevice == Device::Mobile ? data.mobileGamemodes : data.pcGamemodes;
    // Holds indices into data.gamemodes, not positions in the row. If modes 0 and 2 qualify, the
    // second button is StartButton1 but starts mode 2.
    std::vector<int32_t> modes;
    for (int32_t mode = 0; mode < data.GamemodesCount(); ++mode) {
        const PackSpawner* record = data.gamemodes[static_cast<std::size_t>(mode)];
        // An unattended-mode list entry has the unattended button instead.
        if (std::find(deviceList.begin(), deviceList.end(), record) != deviceList.end())
            modes.push_back(mode);
    }
    const float top = Theme::kPlayButtonTop + Theme::kPlayButtonHeight + 56;
    Node* row = K::Box(panel, "Modes", {0.5f, 0}, {0.5f, 0}, {0, top},
                       {Theme::kCanvasWidth, Theme::kModeButtonHeight});
    // Also guards the width below, which divides by the number of modes and subtracts one from an
    // unsigned count.
    if (modes.empty())
        return;
    const float spacing = Theme::kModeButtonSpacing;
    // Shares the room left after the gaps, capped at 300. With 900 units, gaps of 30 and three
    // modes it is (900 - 60) / 3 = 280.
    const float width = std::min(300.0f, (Theme::kPlayButtonWidth + 180 - spacing * (modes.size() - 1)) /
                                             static_cast<float>(modes.size()));
    const Vec2 size{width, Theme::kModeButtonHeight};
    for (std::size_t i = 0; i < modes.size(); ++i) {
        const int32_t mode = modes[i];
        const PackSpawner* record = data.gamemodes[static_cast<std::size_t>(mode)];
        // Centres the row about its anchor: three buttons 280 wide with gaps of 30 sit at -310, 0
        // and 310.
        const float x =
            (static_cast<float>(i) - (static_cast<float>(modes.size()) - 1) / 2) * (width + spacing);
        Node* button = K::Box(row, "StartButton" + std::to_string(i), {0.5f, 0}, {0.5f, 0}, {x, 0}, size);
        Button* press = FaceOverShadow(button, size, 40, 8, Theme::kModeColors[i % 3]);
        const float icon = 64;
        if (!record->coinIcon.IsEmpty()) {
            Node* iconNode = K::Box(button, "Icon", {0.5f, 0}, {0.5f, 0}, {0, 16}, {icon, icon});
            K::Paint(iconNode, Color::White(), record->coinIcon.Texture(), false)->preserveAspect = true;
        }
        Node* labelNode = K::Box(button, "Label", {0.5f, 1}, {0.5f, 1}, {0, -10}, {width - 24, 62});
        Text* label = K::Label(labelNode, "", Theme::kModeFontSize * 0.8f, Theme::kTextLight);
        label->style.autoSize = true;
        label->style.minFontSize = 24;
        labelNode->AddComponent<AutosetStaticLang>(MainScreenLayout::GamemodeTextId(record->name));
        // onStart receives the mode's index, while the manager receives the record itself. Each
        // handler holds its own copy of onStart.
        if (onStart) {
            press->onClick.Subscribe([onStart, mode] { onStart(mode); });
        } else {
            OnPress(press, [record](UIManager& ui) { ui.PressStartButton(record); });
        }
        // The two lists run in parallel: startButtonModes[i] is the mode that startButtons[i]
        // starts.
        screen.startButtons.push_back(button);
        screen.startButtonModes.push_back(mode);
    }
}

// The row's layout group places the button, so its position here is zero. A null glyph leaves out
// the icon, as for the sound button, which SoundButtonUI::AttachTo completes.
Node* OptionButton(Node* row, std::string name, const char* glyph) {
    const float size = Theme::kOptionButton;
    Node* node = K::Box(row, std::move(name), {0, 0}, {0.5f, 0.5f}, {0, 0}, {size, size});
    Image* face = K::Paint(node, Theme::kPanelLight, Shapes::Circle(static_cast<int>(size)));
    K::Press(node, face);
    if (glyph)
        K::Label(K::Fill(node, "Icon", 0, 0, 0, 4), glyph, Theme::kOptionIconSize, Theme::kTextLight);
    return node;
}

OptionsButton* BuildOptions(Node* panel) {
    const float main = Theme::kOptionsMainButton;
    Node* options = K::Box(panel, "Options", {0, 1}, {0, 1}, {40, -Theme::kOptionsBottom},
                           {Theme::kCanvasWidth - 80, main});
    Node* mainButton = K::Box(options, "MainButton", {0, 0.5f}, {0, 0.5f}, {0, 0}, {main, main});
    Button* press = K::Press(
        mainButton, K::Paint(mainButton, Theme::kPanelLight, Shapes::Circle(static_cast<int>(main))));
    Node* icon = K::Fill(mainButton, "Icon", 0, 0, 0, 6);
    K::Label(icon, "⚙", 76, Theme::kTextLight);

    // Takes the width left beside the main button after a gap of 20. The options box itself keeps
    // 40 units free at both screen edges.
    Node* row = K::Box(options, "Row", {0, 0.5f}, {0, 0.5f}, {main + 20, 0},
                       {Theme::kCanvasWidth - 80 - main - 20, main});
    auto* group = row->AddComponent<HorizontalLayoutGroup>();
    group->childAlignment = ChildAlignment::MiddleLeft;
    group->spacing = OptionsButton::closedButtonSpacing;

    // Ties a button to a UIManager method without an argument. The node must already carry a
    // Button, which OptionButton sees to.
    auto bind = [](Node* node, void (UIManager::*method)()) {
        OnPress(node->GetComponent<Button>(), [method](UIManager& ui) { (ui.*method)(); });
    };
    // The order of these calls is the order in the row, and OptionButtonNames lists the same names
    // in the same order. Change both together.
    bind(OptionButton(row, "LanguageButton", "🌐"), &UIManager::PressLanguagePopUp);
    SoundButtonUI::AttachTo(OptionButton(row, "SoundButton", nullptr), Theme::kOptionIconSize);
    bind(OptionButton(row, "ScoresButton", "🏆"), &UIManager::PressScoresPopUp);
    bind(OptionButton(row, "RateButton", "⭐"), &UIManager::PressRatePopUp);
    bind(OptionButton(row, "StoreButton", "🛒"), &UIManager::PressStorePopUp);
    Node* fullscreen = OptionButton(row, "FullscreenButton", "🖥");
    bind(fullscreen, &UIManager::PressFullscreenPopUp);
    bind(OptionButton(row, "ResetButton", "🗑"), &UIManager::PressResetPopUp);
    Node* exit = OptionButton(row, "ExitButton", "🚪");
    bind(exit, &UIManager::PressExitPopUp);
    // The same two buttons that OptionButtonNames leaves out on mobile.
    options->AddComponent<EnableDependingPlatform>(std::vector<Node*>{fullscreen, exit},
                                                   std::vector<Node*>{});

    auto* fold = options->AddComponent<OptionsButton>();
    fold->optionsIcon = icon;
    fold->optionsMainButton = mainButton;
    fold->hlg = group;
    press->onClick.Subscribe([fold] { fold->PressOptionsButton(); });
    // The row starts folded away; a press on the main button goes to the OptionsButton component,
    // which holds the row's layout group.
    row->SetActive(false);
    return fold;
}

}  // namespace

// Makes the text key from the mode's name in lower case: "Classic" becomes "gamemode_classic".
// Renaming a mode therefore changes the key its label looks up.
std::string MainScreenLayout::GamemodeTextId(std::string_view modeName) {
    return "gamemode_" + ToLower(modeName);
}

// Relative to the main panel. The index is the button's place in the row, not its mode.
std::string MainScreenLayout::StartButtonPath(int index) {
    return "Modes/StartButton" + std::to_string(index);
}

std::vector<std::string> MainScreenLayout::OptionButtonNames(bool mobile) {
    std::vector<std::string> names = {"LanguageButton", "SoundButton",      "ScoresButton", "RateButton",
                                      "StoreButton",    "FullscreenButton", "ResetButton",  "ExitButton"};
    // Removing by name keeps the order of the six that remain.
    if (mobile)
        std::erase_if(names,
                      [](const std::string& n) { return n == "FullscreenButton" || n == "ExitButton"; });
    return names;
}

MainScreen MainScreenLayout::Build(Node* screenRoot, const GameData& data,
                                   std::function<void(int32_t)> onStart) {
    MainScreen screen;
    Node* panel = K::Fill(screenRoot, std::string(kMainPanel));
    screen.mainPanel = panel;
    // The first child, so it is drawn behind the rest of the panel. It takes no raycasts.
    K::Paint(K::Fill(panel, "Background"), Theme::kBackground, 0, false);
    // Soft rings behind the name, for depth.
    const float ring = 900;
    K::Paint(K::Box(panel, "Glow", {0.5f, 0}, {0.5f, 0.5f}, {0, Theme::kShowcaseTop + 120}, {ring, ring}),
             Theme::kPanel, Shapes::Circle(static_cast<int>(ring)), false);

    // Starts 220 below the logo's top, which is kLetterHeight, so it sits right under the title. A
    // change to the letter height has to be made here too.
    Node* tagline = K::Box(panel, "Tagline", {0.5f, 0}, {0.5f, 0}, {0, Theme::kLogoTop + 220},
                           {Theme::kCanvasWidth - 120, 80});
    K::Label(tagline, "", Theme::kTaglineFontSize, Theme::kTextMuted, TextAlign::Center, false);
    tagline->AddComponent<AutosetStaticLang>("Main_Tagline");

    BuildShowcase(panel, data);

    Button* play = nullptr;
    screen.playButton = LabelButton(panel, "PlayButton", {0, Theme::kPlayButtonTop},
                                    {Theme::kPlayButtonWidth, Theme::kPlayButtonHeight}, Theme::kAccent,
                                    nullptr, Theme::kPlayFontSize, &play);
    // Relies on LabelButton naming its text child "Label"; the result is used without a null
    // check.
    Node* playLabel = screen.playButton->Find("Label");
    const char* playId = ProjectConfig::currentDevice == Device::Mobile ? "MainPlay_Mobile" : "MainPlay_PC";
    // Shown at once; the component takes over when the stream readers exist.
    if (LanguageManager::instance)
        playLabel->GetComponent<Text>()->SetText(LanguageManager::instance->GetText(playId));
    playLabel->AddComponent<SetAsStartButtonText>("MainPlay_Mobile", "MainPlay_PC", "MainPlay_OnStream");
    // Without game modes, onStart is called with -1, so the callback has to accept that value.
    const int32_t firstMode = data.gamemodes.empty() ? -1 : 0;
    if (onStart) {
        play->onClick.Subscribe([onStart, firstMode] { onStart(firstMode); });
    } else {
        // The play button stands for no particular mode, so it passes null where the mode buttons
        // pass a record.
        OnPress(play, [](UIManager& ui) { ui.PressStartButton(nullptr); });
    }

    BuildModes(panel, data, onStart, screen);

    Button* afk = nullptr;
    // Sits 64 units below the mode row. The 56 repeats the gap BuildModes puts above that row, so
    // the two must change together. The space is kept even when no mode button was made.
    const float afkTop =
        Theme::kPlayButtonTop + Theme::kPlayButtonHeight + 56 + Theme::kModeButtonHeight + 64;
    screen.afkButton =
        LabelButton(panel, "AfkButton", {0, afkTop}, {Theme::kPlayButtonWidth, Theme::kAfkButtonHeight},
                    Theme::kAfkButton, "Main_AfkMode", Theme::kAfkFontSize, &afk);
    // Goes to the manager even when onStart is given.
    OnPress(afk, [](UIManager& ui) { ui.PressAfkMode(); });

    // Options come before the title because the title's toy keeps a pointer to the options node.
    // The order also draws the letters and the trash over the rest of the screen.
    screen.options = BuildOptions(panel);
    BuildTitle(panel, screen.options->node());
    return screen;
}

}  // namespace halvory
