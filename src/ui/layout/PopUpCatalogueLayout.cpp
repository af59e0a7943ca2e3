/*
 * Builds the pop-ups of the game, one function per pop-up, on top of the shared window that
 * PopUpLayout provides. Each builder creates the pop-up component, sets the window's height, adds
 * a title and then its own texts, buttons or fields, and returns the component. Button presses go
 * straight to the pop-up's Press methods, while nodes that change later are stored in its fields.
 * Where no text id is given, the pop-up has to write that text itself. Vertical positions are
 * fixed numbers, so a change of height or of one part has to be carried through to its neighbours.
 */
#include "ui/layout/PopUpCatalogueLayout.h"

#include <string>

#include "content/ProjectConfig.h"
#include "device/EnableWhenRewardedAdReady.h"
#include "kit/LayoutKit.h"
#include "kit/Shapes.h"
#include "kit/Theme.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Button.h"
#include "platform/scene/ContentSizeFitter.h"
#include "platform/scene/Image.h"
#include "platform/scene/InputField.h"
#include "platform/scene/RectMask.h"
#include "platform/scene/ScrollRect.h"
#include "platform/scene/Text.h"
#include "platform/scene/VerticalLayoutGroup.h"
#include "ui/effects/Autorotate.h"
#include "ui/effects/WobblyText.h"
#include "ui/lang/AutosetStaticLang.h"
#include "ui/layout/PopUpLayout.h"
#include "ui/popups/AdvanceLevelsPopUp.h"
#include "ui/popups/AfterNotificationPopUp.h"
#include "ui/popups/CompletedPackPopUp.h"
#include "ui/popups/FullscreenPopUp.h"
#include "ui/popups/HowToPlayPopUp.h"
#include "ui/popups/NicknamePopUp.h"
#include "ui/popups/RatePopUp.h"
#include "ui/popups/ReducePackPopUp.h"
#include "ui/popups/ReportLevelPopUp.h"
#include "ui/popups/ResetPopUp.h"
#include "ui/popups/ScoresPopUp.h"
#include "ui/popups/SteamStorePopUp.h"
#include "ui/popups/StorePopUp.h"

namespace halvory {
namespace {

using K = LayoutKit;
using L = PopUpLayout;

// Measured down from the window's top edge, whereas the two button distances are measured up from
// its bottom edge. Growing a window therefore moves the buttons and leaves the body's start alone.
constexpr float kTextTop = 230;
constexpr float kButtonBottom = 60;
constexpr float kSecondButtonBottom = 230;
constexpr Color kAdvertColour{0.298f, 0.647f, 1.0f, 1.0f};  // #4CA5FF
constexpr Color kQuietColour = Theme::kPanelLight;

// The window's height and its body text between the title and the buttons above `reserved`.
Text* Frame(PopUp* popUp, float height, const char* icon, const char* titleId, float reserved,
            const char* bodyId = nullptr) {
    // The body takes what is left: a height of 760 with 240 reserved gives 760 - 230 - 240 = 290.
    // `reserved` must cover the buttons and the gap above them, and must stay below height - 230
    // or nothing remains for the text.
    L::Resize(popUp, height);
    L::Title(popUp, icon, titleId);
    return L::Body(popUp, kTextTop, height - kTextTop - reserved, bodyId);
}

// The advert button and what shows in its place while no advert is ready.
void AdvertReadySwitch(Node* window, Node* advert, Node* notReady) {
    // The component sits on the window and not on either node it switches, so it stays active
    // while one of them is hidden.
    auto* ready = window->AddComponent<EnableWhenRewardedAdReady>();
    ready->enableOnAdReady = advert;
    ready->enableOnAdNotReady = notReady;
}

}  // namespace

StorePopUp* PopUpCatalogueLayout::BuildStore(Node* root) {
    auto* popUp = L::Build<StorePopUp>(root, "StorePopUp");
    popUp->bodyText = Frame(popUp, 820, "🛒", "Store_Title", 260);
    Node* advert = L::Button(popUp, "AdvertButton", kButtonBottom, kAdvertColour, "Advert_Watch",
                             [popUp] { popUp->PressApply(); });
    // The note starts at 590 and is 170 high, so it ends at 760, which is 60 above the window's
    // bottom: the same lower edge as the advert button it replaces. The body above ends at 560,
    // leaving a gap of 30. The 820 repeats the height given to Frame and has to change with it.
    Text* note = L::Body(popUp, 820 - 230, 170, "Advert_NotReady", "NoAdvert");
    note->style.color = Theme::kTextMuted;
    AdvertReadySwitch(L::Window(popUp), advert, note->node());
    return popUp;
}

SteamStorePopUp* PopUpCatalogueLayout::BuildSteamStore(Node* root) {
    auto* popUp = L::Build<SteamStorePopUp>(root, "SteamStorePopUp");
    popUp->bodyText = Frame(popUp, 760, "💡", "SteamStore_Title", 240);
    // Despite its name this button only closes the pop-up; there is no separate apply step here.
    L::Button(popUp, "ApplyButton", kButtonBottom, Theme::kAccent, "Repeated_Apply",
              [popUp] { popUp->PressClosePopUp(); });
    return popUp;
}

ScoresPopUp* PopUpCatalogueLayout::BuildScores(Node* root) {
    auto* popUp = L::Build<ScoresPopUp>(root, "ScoresPopUp");
    const float height = 1320;
    L::Resize(popUp, height);
    L::Title(popUp, "🏆", "Scores_Title");
    Node* window = L::Window(popUp);
    const float width = Theme::kPopUpWidth - 2 * Theme::kPopUpPadding;
    // The 200 below the list is kept for the player's own score. The list runs from 230 to 1120,
    // and the score line, 100 high and 70 above the bottom edge, from 1150 to 1250.
    const float listHeight = height - kTextTop - 200;
    Node* list = K::Box(window, "List", {0.5f, 0}, {0.5f, 0}, {0, kTextTop}, {width, listHeight});
    K::Paint(list, Theme::kBackground, K::Rounded({width, listHeight}, 30));
    list->AddComponent<RectMask>();
    Node* content = list->AddChild("Content");
    RectTransform& rt = content->rect();
    // Anchored across the list's full width along its top edge, with no height of its own. The
    // size fitter below supplies the height from the lines, which is what gives the scroll view
    // something to scroll.
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 0};
    rt.pivot = {0.5f, 0};
    rt.offsetMin = rt.offsetMax = {0, 0};
    auto* column = content->AddComponent<VerticalLayoutGroup>();
    column->padding = {30, 30, 24, 24};
    column->spacing = 8;
    column->childAlignment = ChildAlignment::UpperCenter;
    content->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    // The lines are made once, empty, and filled later through scoreParent. Their width of width -
    // 60 matches the column's side padding of 30 + 30. With 8 of spacing each line takes 100, so
    // ten lines would need 10 * 100 - 8 + 48 = 1040, more than the 890 visible.
    for (int i = 0; i < kScoreLines; ++i) {
        Node* line =
            K::Box(content, "Line" + std::to_string(i), {0.5f, 0}, {0.5f, 0}, {0, 0}, {width - 60, 92});
        Text* text = K::Label(line, "", 50, Theme::kTextLight, TextAlign::Left, false);
        text->style.autoSize = true;
    }
    auto* scroll = list->AddComponent<ScrollRect>();
    scroll->content = content;
    popUp->scoreParent = content;
    popUp->scrollRect = scroll;
    // Over the list, below its first line, while the board cannot be fetched.
    popUp->retryButton = L::Button(popUp, "RetryButton", height - kTextTop - 300, Theme::kAccent,
                                   "Scores_Retry", [popUp] { popUp->PressRetry(); });
    // Starts hidden, as the spinner does, so the pop-up has to show either one when its state
    // calls for it.
    popUp->retryButton->SetActive(false);
    // A child of the list and not of the scrolled content, so it keeps its place, centred 70 in
    // from the upper right corner, while the lines move.
    Node* spinner = K::Box(list, "Spinner", {1, 0}, {0.5f, 0.5f}, {-70, 70}, {72, 72});
    K::Label(spinner, "⏳", 56, Theme::kTextLight);
    spinner->AddComponent<Autorotate>()->vueltasPorSeg = 0.5f;
    spinner->SetActive(false);
    popUp->spinner = spinner;
    Node* local = K::Box(window, "LocalScore", {0.5f, 1}, {0.5f, 1}, {0, -70}, {width, 100});
    popUp->localScore = K::Label(local, "", 54, Theme::kGold, TextAlign::Center, true);
    popUp->localScore->style.autoSize = true;
    return popUp;
}

ReducePackPopUp* PopUpCatalogueLayout::BuildReducePack(Node* root) {
    auto* popUp = L::Build<ReducePackPopUp>(root, "ReducePackPopUp");
    // The body text is kept as pendantStarsText and has no text id, so it stays without words
    // until the pop-up sets them.
    popUp->pendantStarsText = Frame(popUp, 800, "🔒", "ReducePack_Title", 240);
    L::Button(popUp, "ApplyButton", kButtonBottom, kAdvertColour, "Advert_Watch",
              [popUp] { popUp->PressApply(); });
    return popUp;
}

ReportLevelPopUp* PopUpCatalogueLayout::BuildReportLevel(Node* root) {
    auto* popUp = L::Build<ReportLevelPopUp>(root, "ReportLevelPopUp");
    // The body has a fixed text id, so the returned Text is not needed afterwards.
    Frame(popUp, 760, "🚩", "ReportLevel_Title", 240, "ReportLevel_Body");
    L::Button(popUp, "ApplyButton", kButtonBottom, Theme::kAccent, "ReportLevel_Send",
              [popUp] { popUp->PressApply(); });
    return popUp;
}

CompletedPackPopUp* PopUpCatalogueLayout::BuildCompletedPack(Node* root) {
    auto* popUp = L::Build<CompletedPackPopUp>(root, "CompletedPackPopUp");
    // Desktop has no advert button: the window is shorter by its row.
    const bool phone = ProjectConfig::currentDevice == Device::Mobile;
    // Both variants leave the same body height: 960 - 230 - 420 = 310 and 780 - 230 - 240 = 310. A
    // change to one pair of numbers needs the matching change in the other.
    popUp->bodyText = phone ? Frame(popUp, 960, "🏅", "CompletedPack_Title", 420)
                            : Frame(popUp, 780, "🏅", "CompletedPack_Title", 240);
    // The heading is looked up by its path under the window; if the path does not match, the title
    // just stays still.
    if (Node* heading = L::Window(popUp)->Find("Title/Heading"))
        heading->AddComponent<WobblyText>()->textEmotion = TextEmotion::Wiggle;
    Text* claim2 = nullptr;
    // Created on both kinds of device; the check above affects the frame alone. Its label has no
    // text id and comes back through claim2, because the pop-up writes the wording.
    Node* advert = L::Button(
        popUp, "AdvertButton", kSecondButtonBottom, kAdvertColour, nullptr, [popUp] { popUp->PressApply(); },
        &claim2);
    Text* claim = nullptr;
    L::Button(
        popUp, "ClaimButton", kButtonBottom, Theme::kAccent, nullptr, [popUp] { popUp->PressClosePopUp(); },
        &claim);
    popUp->claimText = claim;
    popUp->claimText2 = claim2;
    popUp->applyButtonsGo = {advert};
    // Set up without AdvertReadySwitch because nothing takes the button's place when no advert is
    // ready. The switch is also handed to the pop-up, which the helper would not allow.
    auto* ready = L::Window(popUp)->AddComponent<EnableWhenRewardedAdReady>();
    ready->enableOnAdReady = advert;
    popUp->adReadySwitch = ready;
    return popUp;
}

RatePopUp* PopUpCatalogueLayout::BuildRate(Node* root) {
    auto* popUp = L::Build<RatePopUp>(root, "RatePopUp");
    popUp->bodyText = Frame(popUp, 760, "⭐", "Rate_Title", 240);
    L::Button(popUp, "ApplyButton", kButtonBottom, Theme::kAccent, "Rate_Apply",
              [popUp] { popUp->PressApply(); });
    return popUp;
}

AfterNotificationPopUp* PopUpCatalogueLayout::BuildAfterNotification(Node* root) {
    auto* popUp = L::Build<AfterNotificationPopUp>(root, "AfterNotificationPopUp");
    popUp->bodyText = Frame(popUp, 720, "🔔", "AfterNotification_Title", 240);
    if (Node* heading = L::Window(popUp)->Find("Title/Heading"))
        heading->AddComponent<WobblyText>()->textEmotion = TextEmotion::SoftShake;
    // Receives the button's label, which has no text id, so that the pop-up can word the button
    // itself.
    Text* apply = nullptr;
    L::Button(
        popUp, "ApplyButton", kButtonBottom, Theme::kAccent, nullptr, [popUp] { popUp->PressApply(); },
        &apply);
    popUp->applyText = apply;
    return popUp;
}

NicknamePopUp* PopUpCatalogueLayout::BuildNickname(Node* root) {
    auto* popUp = L::Build<NicknamePopUp>(root, "NicknamePopUp");
    const float height = 900;
    L::Resize(popUp, height);
    L::Title(popUp, "✏", "Nickname_Title");
    L::Body(popUp, kTextTop, 200, "Nickname_Body");
    popUp->nameInput = L::Field(popUp, "NameInput", 460, "Nickname_Placeholder", 20);
    popUp->problemText = L::Body(popUp, 610, 100, nullptr, "Problem");
    popUp->problemText->style.color = Theme::kGold;
    popUp->problemText->node()->SetActive(false);
    popUp->applyButton = L::Button(popUp, "ApplyButton", kButtonBottom, Theme::kAccent, "Nickname_Apply",
                                   [popUp] { popUp->PressApply(); });
    // This builder does not make the close button itself, so it finds it by path from the pop-up's
    // own node, not from the window.
    popUp->closeButton = popUp->node()->Find(PopUpLayout::kCloseButtonPath);
    return popUp;
}

AdvanceLevelsPopUp* PopUpCatalogueLayout::BuildAdvanceLevels(Node* root) {
    auto* popUp = L::Build<AdvanceLevelsPopUp>(root, "AdvanceLevelsPopUp");
    popUp->bodyText = Frame(popUp, 760, "🔓", "AdvanceLevels_Title", 240);
    L::Button(popUp, "ApplyButton", kButtonBottom, kAdvertColour, "Advert_Watch",
              [popUp] { popUp->PressApply(); });
    return popUp;
}

FullscreenPopUp* PopUpCatalogueLayout::BuildFullscreen(Node* root) {
    auto* popUp = L::Build<FullscreenPopUp>(root, "FullscreenPopUp");
    L::Resize(popUp, 520);
    L::Title(popUp, "🖥", "Fullscreen_Title");
    Node* window = L::Window(popUp);
    const float width = Theme::kPopUpWidth - 2 * Theme::kPopUpPadding;
    Node* row = K::Box(window, "Toggle", {0.5f, 0}, {0.5f, 0}, {0, 260}, {width, 150});
    // The right inset of 260 keeps the label clear of the switch: 220 for the track and 40 of gap.
    Node* label = K::Fill(row, "Label", 0, 0, 260, 0);
    K::Label(label, "", 58, Theme::kTextLight, TextAlign::Left, true)->style.autoSize = true;
    label->AddComponent<AutosetStaticLang>("Fullscreen_Label");
    const Vec2 track{220, 110};
    Node* toggle = K::Box(row, "Switch", {1, 0.5f}, {1, 0.5f}, {0, 0}, track);
    Button* press = K::Press(toggle, K::Paint(toggle, Theme::kPanelLight, K::Rounded(track, track.y / 2)));
    // The knob is a square as high as the track, 110, which leaves 220 - 110 = 110 of travel. Its
    // face is inset by 10 on each side, hence the circle of 90. It starts at the left end, and the
    // pop-up moves it through toggleKnob.
    Node* knob = K::Box(toggle, "Knob", {0, 0.5f}, {0, 0.5f}, {0, 0}, {track.y, track.y});
    K::Paint(K::Fill(knob, "Face", 10, 10, 10, 10), Theme::kTextLight, Shapes::Circle(90), false);
    press->onClick.Subscribe([popUp] { popUp->PressToggle(); });
    popUp->toggleKnob = knob;
    popUp->toggleTrack = toggle;
    return popUp;
}

ResetPopUp* PopUpCatalogueLayout::BuildReset(Node* root) {
    auto* popUp = L::Build<ResetPopUp>(root, "ResetPopUp");
    const float height = 1000;
    L::Resize(popUp, height);
    L::Title(popUp, "⚠", "Reset_Title");
    if (Node* heading = L::Window(popUp)->Find("Title/Heading"))
        heading->AddComponent<WobblyText>()->textEmotion = TextEmotion::Shake;
    Node* body = L::Body(popUp, kTextTop, 320)->node();
    // The body is made without an id because its text takes the word to type as an argument. The
    // word is read here and again for the placeholder, so wordToReset must already hold its value
    // at this point.
    body->AddComponent<AutosetStaticLang>("Reset_Body", popUp->wordToReset);
    popUp->confirmInput = L::Field(popUp, "ConfirmInput", 580, nullptr, 20);
    // The placeholder shows the word itself and not a translated text, so the field gets no id and
    // the text is set directly. It is then switched on explicitly, and a field without a
    // placeholder is left as it is.
    if (Text* placeholder = popUp->confirmInput->placeholder) {
        placeholder->SetText(popUp->wordToReset);
        placeholder->node()->SetActive(true);
    }
    popUp->applyButton = L::Button(popUp, "ApplyButton", kButtonBottom, Theme::kAccent, "Reset_Apply",
                                   [popUp] { popUp->PressApply(); });
    popUp->closeButton = popUp->node()->Find(PopUpLayout::kCloseButtonPath);
    return popUp;
}

HowToPlayPopUp* PopUpCatalogueLayout::BuildHowToPlay(Node* root) {
    auto* popUp = L::Build<HowToPlayPopUp>(root, "HowToPlayPopUp");
    const float height = 1080;
    L::Resize(popUp, height);
    // Frame is not used here because it drops the title's Text, and this pop-up needs it: header
    // and body both change with what is being explained. The body gets 1080 - 230 - 240 = 610.
    popUp->headerText = L::Title(popUp, "💬", nullptr);
    popUp->bodyText = L::Body(popUp, kTextTop, height - kTextTop - 240);
    L::Button(popUp, "DoNotShowButton", kButtonBottom, kQuietColour, "HowToPlay_DoNotShow",
              [popUp] { popUp->PressDoNotShowAgain(); });
    return popUp;
}

}  // namespace halvory
