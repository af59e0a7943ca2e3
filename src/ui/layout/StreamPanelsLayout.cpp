/*
 * Builds the streaming overlay: the login window, the score boards, the column of winner pop-ups
 * and the buttons on the main and game panels that open it. One StreamUI component ties it
 * together: the builders store the nodes it has to change in its fields, and the click handlers
 * call back into it through a captured pointer. Windows, rows and boxes are created once in a
 * hidden state and the canvas is switched off last, so nothing shows until StreamUI turns it on.
 * Score rows are the exception, made on demand through rowTemplate.
 */
#include "ui/layout/StreamPanelsLayout.h"

#include <algorithm>
#include <string>

#include "kit/LayoutKit.h"
#include "kit/Shapes.h"
#include "kit/Theme.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Button.h"
#include "platform/scene/CanvasGroup.h"
#include "platform/scene/ContentSizeFitter.h"
#include "platform/scene/Image.h"
#include "platform/scene/InputField.h"
#include "platform/scene/RectMask.h"
#include "platform/scene/ScrollRect.h"
#include "platform/scene/Text.h"
#include "platform/scene/VerticalLayoutGroup.h"
#include "platform/tween/Animator.h"
#include "platform/tween/Ease.h"
#include "stream/play/StreamUI.h"
#include "stream/play/StreamWidgets.h"
#include "ui/lang/AutosetStaticLang.h"

namespace halvory {
namespace {

using K = LayoutKit;

constexpr Color kConnectReady{0.545f, 0.361f, 0.965f, 1.0f};  // #8B5CF6, the stream colour
constexpr Color kConnected{0.361f, 0.827f, 0.498f, 1.0f};
constexpr Color kFieldFace{0.957f, 0.945f, 0.918f, 1.0f};
constexpr Color kErrorText{1.0f, 0.45f, 0.45f, 1.0f};
constexpr Color kRowFace{0.192f, 0.208f, 0.329f, 1.0f};
constexpr Color kPopUpFace{0.08f, 0.086f, 0.141f, 0.92f};

constexpr float kLoginWidth = 900.0f;
constexpr float kLoginHeight = 1330.0f;
// The lower half of the login window is a chain: the status line is 112 high and ends at 980, the
// error starts 8 below at 988 and ends at 1124, and the buttons follow 6 below that at 1130. A
// change to one of these means moving those after it.
constexpr float kStatusTop = 868.0f;
constexpr float kErrorHeight = 136.0f;
constexpr float kButtonsTop = 1130.0f;
// A connection's row: its line, then (while it retries or after it failed) two lines of reason.
constexpr float kRowLine = 56.0f;
constexpr float kRowReason = 100.0f;
constexpr float kDropSize = 56.0f;
// Width kept free at the right of a row, 72 units, so the texts end before the drop button.
constexpr float kDropRoom = kDropSize + 16.0f;
constexpr float kScoresWidth = 960.0f;
constexpr float kScoresHeight = 1560.0f;
constexpr float kRowHeight = 104.0f;
constexpr float kBoxHeight = 100.0f;
constexpr float kTagHeight = 64.0f;
// Room for "🏆 Ganadores" and its like at the stream's text size.
constexpr float kTagWidth = 400.0f;
constexpr float kColumnWidth = 760.0f;
// The tag and its gap take 78 units and each box 110, its spacing included, so a full column fits
// without being cut.
constexpr float kColumnHeight = kTagHeight + 14 + StreamPanelsLayout::kPopUpBoxes * (kBoxHeight + 10);
// Text the stream sees: 16 px tall in a 1280 x 720 window, where the canvas is drawn at 0.375.
constexpr float kStreamTextSize = 44.0f;

// Markup is off by default because many of these texts come from outside the program; callers that
// write marks of their own switch it back on afterwards.
Text* Plain(Node* node, std::string text, float size, Color color, TextAlign align = TextAlign::Center,
            bool bold = true, bool wrap = false) {
    Text* t = K::Label(node, std::move(text), size, color, align, bold, wrap);
    t->style.richText = false;
    return t;
}

// Starts empty, as AutosetStaticLang on the same node supplies the words for the id.
Text* Localised(Node* node, const char* id, float size, Color color, TextAlign align = TextAlign::Center,
                bool bold = true, bool wrap = false) {
    Text* t = Plain(node, "", size, color, align, bold, wrap);
    node->AddComponent<AutosetStaticLang>(id);
    return t;
}

// The position is the centre of the circle, not a corner, because the pivot is in the middle. The
// glyph scales with the button: a size of 110 gives a font size of 52.8.
Button* RoundButton(Node* parent, std::string name, Vec2 anchor, Vec2 position, float size, Color color,
                    const char* glyph) {
    Node* node = K::Box(parent, std::move(name), anchor, {0.5f, 0.5f}, position, {size, size});
    Button* button = K::Press(node, K::Paint(node, color, Shapes::Circle(static_cast<int>(size))));
    Plain(K::Fill(node, "Icon", 0, 0, 0, 4), glyph, size * 0.48f, Theme::kTextLight);
    return button;
}

Button* CloseButton(Node* window) {
    return RoundButton(window, "CloseButton", {1, 0}, {-18, 18}, Theme::kPopUpClose, Theme::kAccent, "✕");
}

Node* Window(Node* canvas, std::string name, Vec2 size) {
    Node* window = K::Box(canvas, std::move(name), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
    K::Paint(window, Theme::kPanel, K::Rounded(size, 44));
    return window;
}

// A wide button with a label; `labelOut` gets the label's node.
Button* WideButton(Node* parent, std::string name, Vec2 position, Vec2 size, Color color, const char* textId,
                   float fontSize, Node** labelOut = nullptr) {
    Node* node = K::Box(parent, std::move(name), {0.5f, 0}, {0.5f, 0}, position, size);
    Button* button = K::Press(node, K::Paint(node, color, K::Rounded(size, size.y / 2)));
    Node* label = K::Fill(node, "Label", 24, 0, 24, 4);
    Localised(label, textId, fontSize, Theme::kTextLight);
    if (labelOut)
        *labelOut = label;
    return button;
}

// Lays the window out from top to bottom at fixed offsets, then leaves a fitLogin function in
// StreamUI that moves the lower part when connections are listed. The window stays active here;
// Build hides it once this returns.
void BuildLogin(Node* canvas, StreamUI* ui) {
    Node* window = Window(canvas, "LoginPanel", {kLoginWidth, kLoginHeight});
    ui->loginPanel = window;
    const float inner = kLoginWidth - 2 * Theme::kPopUpPadding;
    Plain(K::Box(window, "Icon", {0.5f, 0}, {0.5f, 0}, {0, 50}, {160, 130}), "📡", 100, Theme::kTextLight);
    ui->loginHeader = Plain(K::Box(window, "Header", {0.5f, 0}, {0.5f, 0}, {0, 190}, {inner, 90}), "", 64,
                            Theme::kTextLight);
    ui->loginDesc = Plain(K::Box(window, "Description", {0.5f, 0}, {0.5f, 0}, {0, 290}, {inner, 230}), "", 40,
                          Theme::kTextMuted, TextAlign::Center, false, true);

    const Vec2 fieldSize{inner, 130};
    Node* field = K::Box(window, "Input", {0.5f, 0}, {0.5f, 0}, {0, 540}, fieldSize);
    K::Paint(field, kFieldFace, K::Rounded(fieldSize, 30));
    auto* input = field->AddComponent<InputField>();
    input->textComponent =
        Plain(K::Fill(field, "Text", 36, 0, 36, 0), "", 48, Theme::kTextDark, TextAlign::Left, false);
    input->placeholder = Localised(K::Fill(field, "Placeholder", 36, 0, 36, 0), "Stream_LoginPlaceholder", 44,
                                   Theme::kTextMuted, TextAlign::Left, false);
    input->caretColor = Theme::kTextDark;
    input->characterLimit = 200;
    ui->usernameInput = input;
    // The handler drops the new text it is given, so OnInputChange has to read the field through
    // usernameInput.
    input->onValueChanged.Subscribe([ui](const std::string&) { ui->OnInputChange(); });

    const Vec2 buttonSize{inner, 140};
    Node* connect = K::Box(window, "ConnectButton", {0.5f, 0}, {0.5f, 0}, {0, 710}, buttonSize);
    struct Look {
        const char* id;
        Color color;
        bool pressable;
    };
    // The five looks lie on top of one another in the same place, and their index is the contract
    // with StreamUI: loginButtons keeps this order, so a new or moved look has to change on both
    // sides and in kLoginLooks.
    const Look looks[StreamUI::kLoginLooks] = {{"Stream_Connect", Theme::kPanelLight, false},
                                               {"Stream_Connect", kConnectReady, true},
                                               {"Stream_Connecting", Theme::kPanelLight, false},
                                               {"Stream_Connected", kConnected, false},
                                               {"Stream_Retry", Theme::kAccent, true}};
    for (int i = 0; i < StreamUI::kLoginLooks; ++i) {
        Node* look = K::Fill(connect, "Look" + std::to_string(i));
        Image* face = K::Paint(look, looks[i].color, K::Rounded(buttonSize, buttonSize.y / 2));
        Node* label = K::Fill(look, "Label", 30, 0, 30, 6);
        Text* text = Localised(label, looks[i].id, Theme::kPopUpButtonFontSize,
                               i == 0 ? Theme::kTextMuted : Theme::kTextLight);
        if (i == 2) {
            // The ellipsis trails the label without moving it.
            text->style.align = TextAlign::Center;
            // A node of its own at the right end, so the dots can change without the centred label
            // being laid out again.
            Node* dots = K::Box(look, "Dots", {1, 0.5f}, {1, 0.5f}, {-40, 0}, {90, 90});
            dots->AddComponent<DotsAnim>()->text =
                Plain(dots, "", Theme::kPopUpButtonFontSize, Theme::kTextLight, TextAlign::Left);
        }
        // Only the ready and the retry looks take a press; while connecting or connected the
        // button has no handler, so a second click cannot start another attempt.
        if (looks[i].pressable) {
            K::Press(look, face)->onClick.Subscribe([ui] { ui->PressConnect(); });
        }
        // Look 0, the muted one that cannot be pressed, shows at first because the address field
        // is still empty.
        look->SetActive(i == 0);
        ui->loginButtons[static_cast<std::size_t>(i)] = look;
    }
    ui->statusLine = Plain(K::Box(window, "Status", {0.5f, 0}, {0.5f, 0}, {0, kStatusTop}, {inner, 112}), "",
                           36, Theme::kTextLight, TextAlign::Center, false, true);
    Node* error = K::Box(window, "Error", {0.5f, 0}, {0.5f, 0}, {0, 988}, {inner, kErrorHeight});
    ui->errorWarning = Plain(error, "", 34, kErrorText, TextAlign::Center, false, true);
    // With several platforms: a line per connection in place of the status line, its reason
    // under it, and a button that drops that one only.
    for (std::size_t i = 0; i < StreamUI::kConnectionRows; ++i) {
        // All rows start at the same height, on top of one another and over the status line;
        // fitLogin spreads out those that are active.
        Node* row = K::Box(window, "Connection" + std::to_string(i), {0.5f, 0}, {0.5f, 0}, {0, kStatusTop},
                           {inner, kRowLine});
        StreamUI::ConnectionRow& shown = ui->connectionRows[i];
        shown.node = row;
        shown.text = Plain(K::Box(row, "Line", {0, 0}, {0, 0}, {0, 0}, {inner - kDropRoom, kRowLine}), "", 36,
                           Theme::kTextLight, TextAlign::Left, false);
        shown.text->style.autoSize = true;
        shown.text->style.minFontSize = 26;
        shown.reason =
            Plain(K::Box(row, "Reason", {0, 0}, {0, 0}, {0, kRowLine}, {inner - kDropRoom, kRowReason}), "",
                  32, kErrorText, TextAlign::Left, false, true);
        shown.reason->style.autoSize = true;
        shown.reason->style.minFontSize = 24;
        // Anchored to the row's top right corner and centred in the first line, so it stays beside
        // the name when the row grows to hold a reason. The row's number is captured by value and
        // tells StreamUI which connection to drop.
        RoundButton(row, "DropButton", {1, 0}, {-kDropSize / 2, kRowLine / 2}, kDropSize, Theme::kAccent, "✕")
            ->onClick.Subscribe([ui, i] { ui->PressDropConnection(i); });
        row->SetActive(false);
    }
    // The two buttons share the width: this one runs from -0.50 to -0.02 of the inner width and
    // its neighbour from 0.02 to 0.50, which leaves a gap of 4 percent in the middle.
    Button* disconnect = WideButton(window, "DisconnectButton", {-inner * 0.26f, kButtonsTop},
                                    {inner * 0.48f, 110}, Theme::kAccent, "Stream_Disconnect", 40);
    disconnect->onClick.Subscribe([ui] { ui->PressDisconnect(); });
    ui->disconnectButton = disconnect->node();
    disconnect->node()->SetActive(false);
    // Connects the typed address beside what is connected; the big button replaces it all.
    Button* another = WideButton(window, "AddAnotherButton", {inner * 0.26f, kButtonsTop},
                                 {inner * 0.48f, 110}, kConnectReady, "Stream_AddAnother", 40);
    another->onClick.Subscribe([ui] { ui->PressAddAnother(); });
    ui->addAnotherButton = another->node();
    another->node()->SetActive(false);
    CloseButton(window)->onClick.Subscribe([ui] { ui->PressClose(); });

    // The rows stack from the status line down; the window grows only when they need more room
    // than the status and error lines had.
    ui->fitLogin = [ui, window, error, disconnectNode = disconnect->node(), anotherNode = another->node()] {
        float y = kStatusTop;
        bool listed = false;
        // Uses each row's own flag, so the result is the same while the whole window is hidden.
        // Inactive rows take no room, and those after them move up.
        for (StreamUI::ConnectionRow& row : ui->connectionRows) {
            if (!row.node->activeSelf())
                continue;
            listed = true;
            // A row is 56 high with its line alone and 156 with a reason below it.
            const float height = kRowLine + (row.reason->text().empty() ? 0.0f : kRowReason);
            row.node->rect().anchoredPosition.y = y;
            row.node->rect().sizeDelta.y = height;
            y += height + 8;
        }
        float buttons = kButtonsTop;
        if (listed) {
            // The error goes right under the last row and counts towards the height only when it
            // has text. Say two rows, one with a reason: y goes from 868 to 932 and 1096; an error
            // takes it to 1232, the buttons to 1238 and the window to 1438. Without the error 1102
            // is less than 1130, so the buttons stay where they were.
            error->rect().anchoredPosition.y = y;
            if (!ui->errorWarning->text().empty())
                y += kErrorHeight;
            buttons = std::max(kButtonsTop, y + 6);
        } else {
            // With no rows the error returns to its first place, and as the buttons are back at
            // their usual height the window shrinks to its original size.
            error->rect().anchoredPosition.y = 988;
        }
        disconnectNode->rect().anchoredPosition.y = buttons;
        anotherNode->rect().anchoredPosition.y = buttons;
        window->rect().sizeDelta.y = kLoginHeight + (buttons - kButtonsTop);
    };
}

}  // namespace

// Makes one hidden, empty row for a score board and returns its component for the caller to fill
// and show. The row is placed at zero because the container's layout group sets its position, and
// it is numbered by the children that were there before it.
StreamSingleScoreUI* StreamPanelsLayout::MakeRow(Node* container) {
    const int index = static_cast<int>(container->childCount());
    const Vec2 size{kScoresWidth - 120, kRowHeight};
    Node* row = K::Box(container, "Row" + std::to_string(index), {0, 0}, {0, 0}, {0, 0}, size);
    K::Paint(row, kRowFace, K::Rounded(size, 26), false);
    auto* ui = row->AddComponent<StreamSingleScoreUI>();
    Node* avatar = K::Box(row, "Avatar", {0, 0.5f}, {0, 0.5f}, {12, 0}, {kRowHeight - 16, kRowHeight - 16});
    ui->avatar = K::Paint(avatar, Color::White(), 0, false);
    ui->avatar->preserveAspect = true;
    avatar->SetActive(false);
    // Starts at 112, which is 12 past the right edge of the avatar (12 + 88), and stays there even
    // while the avatar is hidden.
    Node* name = K::Fill(row, "Name", kRowHeight + 8, 0, 28, 4);
    ui->nameTag = K::Label(name, "", 48, Theme::kTextLight, TextAlign::Left, true);
    // Marks in the name tag are drawn, so a viewer's name has to be made literal before it is
    // written here.
    ui->nameTag->style.richText = true;
    // The level's answer stays covered until the streamer lifts the cover.
    Node* cover = K::Fill(row, "Cover");
    Image* face = K::Paint(cover, Theme::kPanelLight, K::Rounded(size, 26));
    Localised(K::Fill(cover, "Label", 24, 0, 24, 4), "Stream_RevealAnswer", kStreamTextSize,
              Theme::kTextLight);
    K::Press(cover, face)->onClick.Subscribe([ui] { ui->PressRemoveCover(); });
    ui->cover = cover;
    cover->SetActive(false);
    row->SetActive(false);
    return ui;
}

// Either panel may be null, in which case its opening button is left out. The holder itself stays
// active while the canvas inside it is switched on and off, so the component is not put to sleep
// along with its windows.
StreamUI* StreamPanelsLayout::Build(Node* screenRoot, Node* mainPanel, Node* gamePanel) {
    Node* holder = screenRoot->AddChild(std::string(kHolder));
    holder->rect().Stretch();
    auto* ui = holder->AddComponent<StreamUI>();
    Node* canvas = K::Fill(holder, "Canvas");
    ui->mainCanvas = canvas;
    // Comes first in the canvas so that the windows built later are drawn over the dimmed
    // background.
    ui->bgPanel = K::Fill(canvas, "Background");
    K::Paint(ui->bgPanel, Theme::kDim);

    BuildLogin(canvas, ui);
    ui->loginPanel->SetActive(false);

    // Scores.
    Node* scores = Window(canvas, "ScoresPanel", {kScoresWidth, kScoresHeight});
    ui->scoresPanel = scores;
    const float inner = kScoresWidth - 2 * Theme::kPopUpPadding;
    ui->scoresHeader = Plain(K::Box(scores, "Header", {0.5f, 0}, {0.5f, 0}, {0, 50}, {inner - 140, 90}), "",
                             60, Theme::kTextLight);
    Node* boards = K::Box(scores, "Boards", {0.5f, 0}, {0.5f, 0}, {0, 170}, {inner, 110});
    const char* boardNames[3] = {"LevelButton", "SessionButton", "GlobalButton"};
    const char* boardIds[3] = {"Stream_BoardLevel", "Stream_BoardSession", "Stream_BoardGlobal"};
    const float boardWidth = (inner - 2 * 20) / 3;
    // The index is the board's number throughout: the names, the text ids, scoreButtonHighlight
    // and PressChangeScorePanel all follow the same order.
    for (int i = 0; i < 3; ++i) {
        const Vec2 size{boardWidth, 110};
        Node* b = K::Box(boards, boardNames[i], {0, 0}, {0, 0}, {i * (boardWidth + 20), 0}, size);
        Image* face = K::Paint(b, Theme::kPanelLight, K::Rounded(size, 55));
        Node* highlight = K::Fill(b, "Highlight");
        K::Paint(highlight, kConnectReady, K::Rounded(size, 55), false);
        // Board 0 is marked as chosen from the start, so it has to be the one StreamUI begins
        // with.
        highlight->SetActive(i == 0);
        ui->scoreButtonHighlight[static_cast<std::size_t>(i)] = highlight;
        Localised(K::Fill(b, "Label", 16, 0, 16, 4), boardIds[i], kStreamTextSize, Theme::kTextLight);
        K::Press(b, face)->onClick.Subscribe([ui, i] { ui->PressChangeScorePanel(i); });
    }
    // The insets follow from the neighbours: 310 is the end of the board buttons (170 + 110) plus
    // 30, and 200 is the height of the lower buttons (120) plus their 50 from the edge and another
    // 30.
    Node* list = K::Fill(scores, "List", Theme::kPopUpPadding, 310, Theme::kPopUpPadding, 200);
    list->AddComponent<RectMask>();
    Node* content = list->AddChild("Content");
    RectTransform& rt = content->rect();
    // Tied to the list's top edge over its full width with the pivot at the top, so the content
    // grows downwards as the fitter raises its height and the first row keeps its place.
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 0};
    rt.pivot = {0.5f, 0};
    rt.offsetMin = rt.offsetMax = {0, 0};
    content->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    auto* column = content->AddComponent<VerticalLayoutGroup>();
    column->spacing = 14;
    column->childAlignment = ChildAlignment::UpperCenter;
    list->AddComponent<ScrollRect>()->content = content;
    ui->scoresContainer = content;
    ui->rowTemplate = &StreamPanelsLayout::MakeRow;
    Node* empty = K::Box(scores, "Empty", {0.5f, 0}, {0.5f, 0}, {0, 700}, {inner, 200});
    Localised(empty, "Stream_ScoresEmpty", kStreamTextSize, Theme::kTextMuted, TextAlign::Center, false,
              true);
    ui->emptyNote = empty;

    // Clearing a board is held for two seconds, so a slip of the pointer loses nothing.
    const Vec2 clearSize{(inner - 30) / 2, 120};
    Node* clear = K::Box(scores, "ClearButton", {0, 1}, {0, 1}, {Theme::kPopUpPadding, -50}, clearSize);
    const TextureId clearFace = K::Rounded(clearSize, 60);
    Image* clearImage = K::Paint(clear, Theme::kPanelLight, clearFace);
    Node* fill = K::Fill(clear, "Fill");
    Image* fillImage = K::Paint(fill, Theme::kAccent, clearFace, false);
    fillImage->fillMethod = Image::FillMethod::Horizontal;
    fillImage->fillAmount = 0;
    // "Mantén para borrar" and its like shrink before they are cut.
    Text* clearLabel = Localised(K::Fill(clear, "Label", 16, 0, 16, 4), "Stream_HoldToClear", kStreamTextSize,
                                 Theme::kTextLight);
    clearLabel->style.autoSize = true;
    clearLabel->style.minFontSize = 30;
    auto* hold = clear->AddComponent<HoldingButton>();
    // The button's own image and the fill over it share one texture, so the advancing fill keeps
    // the rounded outline.
    hold->buttonImg = clearImage;
    hold->buttonFillImage = fillImage;
    // This Button only passes the pointer on to the holding component: pressing starts the hold,
    // and letting go or sliding off ends it. The clearing hangs on the holding component's OnClick
    // instead of this button's, so a short click does not clear the board.
    auto* clearButton = clear->AddComponent<Button>();
    clearButton->targetGraphic = clearImage;
    clearButton->onPress.Subscribe([hold] { hold->OnPointerDown(); });
    clearButton->onClick.Subscribe([hold] { hold->OnPointerUp(); });
    clearButton->onPointerExit.Subscribe([hold] { hold->OnPointerUp(); });
    hold->OnClick.Subscribe([ui] { ui->PressClearCurrentScoreList(); });

    Node* channelLabel = nullptr;
    Button* channel = WideButton(scores, "ChannelButton", {0, 0}, clearSize, kConnectReady, "Stream_Channel",
                                 40, &channelLabel);
    // WideButton ties its node to the parent's top middle, so anchors, pivot and position are set
    // again here to mirror the clear button in the bottom right corner. Each is half the inner
    // width less 15, which leaves 30 between them.
    RectTransform& ch = channel->node()->rect();
    ch.anchorMin = ch.anchorMax = {1, 1};
    ch.pivot = {1, 1};
    ch.anchoredPosition = {-Theme::kPopUpPadding, -50};
    channel->onClick.Subscribe([ui] { ui->PressOpenStreamingConfig(); });
    CloseButton(scores)->onClick.Subscribe([ui] { ui->PressClose(); });
    scores->SetActive(false);

    // Pop-ups: a column at the top right of the picture, newest last, kept clear of the level's
    // side arrows and the top bar.
    const float columnRight = Theme::kSideArrowWidth + 4 + 12;
    Node* popUps = K::Box(canvas, "PopUpsPanel", {1, 0}, {1, 0}, {-columnRight, StreamUI::kPopUpsTop},
                          {kColumnWidth, kColumnHeight});
    ui->popUpsPanel = popUps;
    ui->popUpsGroup = popUps->AddComponent<CanvasGroup>();
    Node* timer = K::Box(popUps, "Timer", {1, 0}, {1, 0}, {0, 0}, {kTagWidth, kTagHeight});
    K::Paint(timer, kConnectReady, K::Rounded({kTagWidth, kTagHeight}, kTagHeight / 2), false);
    Localised(K::Fill(timer, "Label", 12, 0, 12, 2), "Stream_Winners", kStreamTextSize, Theme::kTextLight);
    ui->popUpsTimer = timer;
    Node* boxes = K::Fill(popUps, "Boxes", 0, kTagHeight + 14, 0, 0);
    auto* boxColumn = boxes->AddComponent<VerticalLayoutGroup>();
    boxColumn->spacing = 10;
    boxColumn->childAlignment = ChildAlignment::UpperRight;
    ui->popUpsParent = boxes;
    constexpr float kButton = 64;
    // Space on each side of the text: a margin of 14, the button of 64 and another 14, together
    // 92. The timer component gets the same number as padding, so both have to change together.
    constexpr float kRoom = 14 + kButton + 14;
    // A fixed set of boxes is made up front and kept hidden for reuse. The width of 420 is only a
    // start; the component is given 240 and the column's width as its limits.
    for (int i = 0; i < kPopUpBoxes; ++i) {
        const Vec2 size{420, kBoxHeight};
        Node* box = K::Box(boxes, "Box" + std::to_string(i), {0, 0}, {0, 0}, {0, 0}, size);
        Image* face = K::Paint(box, kPopUpFace, K::Rounded({kColumnWidth, kBoxHeight}, kBoxHeight / 2));
        // The face has to receive the pointer for the hover handling below to work.
        face->raycastTarget = true;
        auto* timerBox = box->AddComponent<StreamPopUpBoxTimer>();
        timerBox->padding = kRoom;
        timerBox->minWidth = 240;
        timerBox->maxWidth = kColumnWidth;
        Text* text = Plain(K::Fill(box, "Text", kRoom, 0, kRoom, 4), "", kStreamTextSize, Theme::kTextLight);
        text->style.autoSize = true;
        // The smallest size equals the normal one, so the text does not shrink below what stays
        // readable on stream.
        text->style.minFontSize = kStreamTextSize;
        // The winner's platform mark; the name itself stays literal (StreamChatText::MarkedName).
        text->style.richText = true;
        timerBox->text = text;
        timerBox->anim = box->AddComponent<Animator>();
        timerBox->anim->AddState("Idle", 0.01f, [](Node& n, ClipTime) { n.rect().localScale = {1, 1, 1}; });
        timerBox->anim->AddTransition(std::string(Animator::kAnyState), "PopUp", "Bounce");
        timerBox->anim
            ->AddState("Bounce", 0.3f,
                       [](Node& n, ClipTime t) {
                           // Starts at 1.12 and settles to 1: halfway through, the eased value is
                           // 0.75 and the scale 1.03. Idle then sets the scale to exactly 1.
                           const float s = 1.0f + 0.12f * (1.0f - EaseValue(Ease::OutQuad, t.normalized));
                           n.rect().localScale = {s, s, 1};
                       })
            .next = "Idle";
        // The centre of a side button, 46 from the box's edge, so it covers 14 to 78 and ends 14
        // before the text.
        const float inset = 14 + kButton / 2;
        Button* see = RoundButton(box, "SeeButton", {0, 0.5f}, {inset, 0}, kButton, kConnectReady, "👁");
        see->onClick.Subscribe([timerBox] { timerBox->PressSeeSolution(); });
        Button* del = RoundButton(box, "DeleteButton", {1, 0.5f}, {-inset, 0}, kButton, Theme::kAccent, "✕");
        del->onClick.Subscribe([timerBox] { timerBox->PressDelete(); });
        timerBox->goToEnableOnHover = {see->node(), del->node()};
        auto* hover = box->AddComponent<Button>();
        hover->targetGraphic = face;
        timerBox->hoverTargets = {hover, see, del};
        // The box and both of its buttons report to the same two handlers. Moving from the box
        // onto a button can count as leaving the box, and the button's own enter call tells the
        // pop-up that the pointer is still over it.
        for (Button* target : timerBox->hoverTargets) {
            target->onPointerEnter.Subscribe([timerBox] { timerBox->OnHover(); });
            target->onPointerExit.Subscribe([timerBox] { timerBox->OnPointerLeft(); });
        }
        see->node()->SetActive(false);
        del->node()->SetActive(false);
        box->SetActive(false);
    }
    popUps->SetActive(false);

    if (mainPanel) {
        // Top right: the options row folds out along the bottom.
        Button* open = RoundButton(mainPanel, "StreamButton", {1, 0},
                                   {-Theme::kOptionsBottom - Theme::kOptionsMainButton / 2,
                                    Theme::kOptionsBottom + Theme::kOptionsMainButton / 2},
                                   Theme::kOptionsMainButton, kConnectReady, "📡");
        open->onClick.Subscribe([ui] { ui->PressOpenStreamingScoresFromGlobalButton(); });
    }
    if (gamePanel) {
        // The centre lies 90 below the top bar and 90 from the left edge, so the 110 wide circle
        // keeps 35 free on both sides. It opens the boards by a different call than the main
        // panel's button.
        Button* open = RoundButton(gamePanel, "StreamButton", {0, 0}, {90, Theme::kTopBarHeight + 90}, 110,
                                   kConnectReady, "📡");
        open->onClick.Subscribe([ui] { ui->PressOpenStreamingScores(); });
        ui->streamAccessBtn = open->node();
    }
    // Comes last, so the whole tree is wired before it is hidden; StreamUI shows it through
    // mainCanvas.
    canvas->SetActive(false);
    return ui;
}

}  // namespace halvory
