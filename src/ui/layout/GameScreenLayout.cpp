/*
 * Builds the node tree of the game screen in code: the picture with its buttons and arrows, the
 * answer slots, the tool row and the on-screen keyboard. Build creates the panel inactive, hangs
 * the parts under it through the helper functions, and returns a GameScreen with pointers to the
 * nodes and components that other code drives. The order matters: the GamePanelManager must exist
 * before the slots and keys that point back to it, and the arrows and keypad before the keyboard
 * control that refers to them. The path functions spell out the same node names that the builders
 * give.
 */
#include "ui/layout/GameScreenLayout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "hints/EmojiInfoHover.h"
#include "hints/HintIcons.h"
#include "hints/MegahintDisplayer.h"
#include "kit/ButtonPunch.h"
#include "kit/LayoutKit.h"
#include "kit/Shapes.h"
#include "kit/Theme.h"
#include "platform/input/DesktopKeypad.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Button.h"
#include "platform/scene/HorizontalLayoutGroup.h"
#include "platform/scene/Image.h"
#include "platform/scene/RectMask.h"
#include "platform/scene/Text.h"
#include "platform/tween/Animator.h"
#include "platform/tween/Ease.h"
#include "solving/DeviceKeypad.h"
#include "solving/GamePanelManager.h"
#include "solving/KeyboardKey.h"
#include "solving/SlotLetter.h"
#include "ui/RealKeyboardControl.h"
#include "ui/UIManager.h"
#include "ui/effects/ShaderShine.h"

namespace halvory {
namespace {

using K = LayoutKit;

constexpr float kPi = 3.14159265f;

TextureId Rounded(Vec2 size, float radius = Theme::kCornerRadius) {
    return K::Rounded(size, radius);
}

Text* AddText(Node* node, std::string text, float fontSize, Color color, bool bold = true) {
    // Answer letters and labels are plain text: no markup is read in them.
    Text* label = K::Label(node, std::move(text), fontSize, color, TextAlign::Center, bold);
    label->style.richText = false;
    return label;
}

void SetScale(Node& node, float s) {
    node.rect().localScale = {s, s, 1};
}

// The slot's states: a typed letter pops in, an erased slot gives, a solve bounces.
void AddSlotStates(Animator* anim) {
    // The rest state writes both scales because the other states change either the slot or its
    // letter; a clip that was cut short leaves nothing behind. The letter is found as child 0, so
    // BuildSlotRows has to add it before the verdict badge.
    anim->AddState(std::string(SlotLetter::kIdleLetterSolve), 0.01f, [](Node& slot, ClipTime) {
        SetScale(slot, 1.0f);
        if (Node* letter = slot.GetChild(0))
            SetScale(*letter, 1.0f);
    });
    anim->AddState(std::string(SlotLetter::kZoomLetterType), 0.18f, [](Node& slot, ClipTime t) {
        SetScale(slot, 1.0f);
        // Starts at 1.45 and ends at 1. OutBack runs past 1 before it settles, so the letter dips
        // a little below its normal size on the way: an eased value of 1.1 gives 1.45 - 0.495 =
        // 0.955.
        if (Node* letter = slot.GetChild(0))
            SetScale(*letter, 1.45f - 0.45f * EaseValue(Ease::OutBack, t.normalized));
    });
    anim->AddState(std::string(SlotLetter::kZoomLetterErase), 0.15f, [](Node& slot, ClipTime t) {
        // The slot drops to 0.82 at once and eases back to 1, and the letter inside scales along
        // with it as its child.
        SetScale(slot, 0.82f + 0.18f * EaseValue(Ease::OutQuad, t.normalized));
    });
    anim->AddState(std::string(SlotLetter::kBounceLetterSolve), 0.3f, [](Node& slot, ClipTime t) {
        // Half a sine wave, so the slot starts and ends at exactly its normal size (up to
        // rounding) and peaks at 1.22 halfway, after 0.15 s.
        SetScale(slot, 1.0f + 0.22f * std::sin(kPi * t.normalized));
        if (Node* letter = slot.GetChild(0))
            SetScale(*letter, 1.0f);
    });
}

// Both states scale child 0, the key's Body, and leave the key node itself alone, since that is
// the node the row's layout group arranges. Body must therefore stay the first child that
// BuildKeyboard adds.
void AddKeyStates(Animator* anim) {
    anim->AddState("KeyboardKeyIdle", 0.01f, [](Node& key, ClipTime) {
        if (Node* body = key.GetChild(0))
            SetScale(*body, 1.0f);
    });
    anim->AddState(std::string(KeyboardKey::kKeyboardKeyShowUp), 0.22f, [](Node& key, ClipTime t) {
        if (Node* body = key.GetChild(0))
            SetScale(*body, EaseValue(Ease::OutBack, t.normalized));
    });
}

// The slide starts kSlideOffset to the side and ends at x = 0, which is also where BuildPicture
// puts the holder. Only x is written, so the picture's height on the screen is kept.
void AddPictureStates(Animator* anim) {
    anim->AddState("ImagePreviewIdle", 0.01f,
                   [](Node& holder, ClipTime) { holder.rect().anchoredPosition.x = 0; });
    anim->AddState(UIManager::kImagePreviewSlide, 0.3f, [](Node& holder, ClipTime t) {
        holder.rect().anchoredPosition.x =
            Theme::kSlideOffset * (1.0f - EaseValue(Ease::OutCubic, t.normalized));
    });
}

// The solved star: popping in when the level is won, then at rest.
void AddStarStates(Animator* anim) {
    anim->AddState(UIManager::kStarAtRest, 0.01f, [](Node& star, ClipTime) {
        SetScale(star, 1.0f);
        star.rect().localEulerAngles = {0, 0, 0};
    });
    anim->AddState(UIManager::kStarBeingWon, 0.6f, [](Node& star, ClipTime t) {
        // Two curves multiplied. The pop runs 1.6 times as fast as the clip and is capped at 1, so
        // it is over at 0.625 of the clip (0.375 s), while the swell lasts the whole clip, peaks
        // at 1.25 halfway and is back at 1 at the end. The max keeps the scale from turning
        // negative, which would mirror the star.
        SetScale(star, std::max(0.0f, EaseValue(Ease::OutBack, std::min(t.normalized * 1.6f, 1.0f))) *
                           (1.0f + 0.25f * std::sin(kPi * t.normalized)));
        // Turns from -90 degrees to 0 during the same clip, so the star ends upright, matching the
        // rest state.
        star.rect().localEulerAngles = {0, 0, -90.0f * (1.0f - EaseValue(Ease::OutCubic, t.normalized))};
    });
}

// A round button on the picture's frame with an icon glyph.
Node* PictureButton(Node* holder, const char* name, Vec2 anchor, Vec2 position, const char* glyph) {
    const float size = Theme::kPictureButton;
    // The anchor is passed a second time as the pivot, so the button's own corner is what sits at
    // the given offset from the holder's corner. With {1, 1} and {-28, -28} the button's lower
    // right corner lies 28 units in from that of the holder.
    Node* node = K::Box(holder, name, anchor, anchor, position, {size, size});
    Image* face = K::Paint(node, Theme::kPanel, Shapes::Circle(static_cast<int>(size)));
    K::Press(node, face);
    AddText(K::Fill(node, "Icon", 0, 0, 0, 4), glyph, Theme::kPictureButtonFontSize, Theme::kTextLight);
    return node;
}

// The picture's shine: light and shade from the tilt, and a sparkle pattern per level,
// clipped to the picture.
void BuildShine(Node* picture, Image* image) {
    // The mask belongs to the picture node and cuts off whatever its children draw outside the
    // picture, such as the glare, which is 1.6 times as tall as the picture.
    picture->AddComponent<RectMask>();
    auto* shine = picture->AddComponent<ShaderShine>();
    shine->image = image;
    shine->pictureSize = Theme::kPictureSize;
    shine->whiteShadow =
        K::Paint(K::Fill(picture, "WhiteShadow"), Color::Clear(), Shapes::VerticalGradient(true), false);
    shine->blackShadow =
        K::Paint(K::Fill(picture, "BlackShadow"), Color::Clear(), Shapes::VerticalGradient(false), false);
    Node* sparkles = K::Fill(picture, "Sparkles");
    // The sparkles all start in the centre with zero alpha, so they stay invisible until their
    // colour is changed. Their images go into the list in creation order; the glare shares their
    // parent node but is kept out of that list.
    for (int k = 0; k < ShaderShine::kSparkles; ++k) {
        Node* star =
            K::Box(sparkles, "Sparkle" + std::to_string(k), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 40});
        shine->sparkles.push_back(K::Paint(star, Color{1, 1, 1, 0}, Shapes::Star(64), false));
    }
    Node* glare =
        K::Box(sparkles, "Glare", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {90, Theme::kPictureSize * 1.6f});
    K::Paint(glare, Color{1, 1, 1, 0.06f}, 0, false);
    shine->glare = glare;
}

void BuildPicture(Node* content, GameScreen& out) {
    const float frame = Theme::kPictureSize + 2 * Theme::kPictureBorder;
    Node* holder =
        K::Box(content, "PictureHolder", {0.5f, 0}, {0.5f, 0}, {0, Theme::kPictureTop}, {frame, frame});
    out.animPreviewPanel = holder->AddComponent<Animator>();
    AddPictureStates(out.animPreviewPanel);

    // Negative insets let the border stick out 10 units on each side of the holder. That is why
    // its texture is 20 larger than the frame, and its radius 10 larger, which keeps the two
    // rounded outlines an even distance apart.
    Node* border = K::Fill(holder, "SolvedBorder", -10, -10, -10, -10);
    K::Paint(border, Theme::kSolvedBorder, Rounded({frame + 20, frame + 20}, Theme::kCornerRadius + 10),
             false);
    border->SetActive(false);
    out.completedGameBorder = border;

    Node* frameNode = K::Fill(holder, "Frame");
    K::Paint(frameNode, Theme::kPictureFrame, Rounded({frame, frame}), false);
    const float inset = Theme::kPictureBorder;
    Node* picture = K::Fill(holder, "Picture", inset, inset, inset, inset);
    out.gameImage = K::Paint(picture, Color::White(), 0, false);
    out.gameImage->preserveAspect = true;
    BuildShine(picture, out.gameImage);

    const float starSize = Theme::kGameStar;
    // The pivot is the star's middle, so the star is centred 24 units in from the holder's upper
    // right corner and overlaps the edge when it is larger than that. It also scales and turns
    // about its middle in the star states.
    Node* star = K::Box(holder, "Star", {1, 0}, {0.5f, 0.5f}, {-24, 24}, {starSize, starSize});
    K::Paint(K::Fill(star, "Shadow", 0, 6, 0, -6), Theme::kShadow, Shapes::Star(static_cast<int>(starSize)),
             false);
    K::Paint(K::Fill(star, "Shape"), Theme::kGold, Shapes::Star(static_cast<int>(starSize)), false);
    out.starCompletedGame = star->AddComponent<Animator>();
    AddStarStates(out.starCompletedGame);
    star->SetActive(false);

    const float margin = 28;
    Node* zoom = PictureButton(holder, "ZoomButton", {1, 1}, {-margin, -margin}, "🔍");
    // The manager is looked up at the moment of the press instead of being captured here, so the
    // screen can be built before a UIManager exists, and a press without one does nothing.
    zoom->GetComponent<Button>()->onClick.Subscribe([] {
        if (UIManager::instance)
            UIManager::instance->PressZoomPopUp();
    });
    const float badge = Theme::kBadgeSize;
    Node* reminder = K::Box(zoom, "Reminder", {1, 0}, {0.5f, 0.5f}, {-20, 20}, {badge, badge});
    K::Paint(reminder, Theme::kBadge, Shapes::Circle(static_cast<int>(badge)), false);
    AddText(K::Fill(reminder, "Mark", 0, 0, 0, 3), "!", 34, Theme::kTextLight);
    reminder->SetActive(false);
    out.zoomButton = zoom;
    out.synopsisRemember = reminder;
    Node* report = PictureButton(holder, "ReportButton", {0, 1}, {margin, -margin}, "🚩");
    report->GetComponent<Button>()->onClick.Subscribe([] {
        if (UIManager::instance)
            UIManager::instance->PressReportLevelPopUp();
    });
    out.reportButton = report;

    // The hint-icon bubble over the picture's lower part, its icon in the corner below.
    Node* info = K::Fill(holder, "Info");
    // The hover component sits on the Info node, which stays active inside the holder; only the
    // bubble and the icon below it are switched off at the start.
    auto* hover = info->AddComponent<EmojiInfoHover>();
    hover->icons = {"🎮", "🔤", "📜", "🧪", "🏷️", "❓"};
    const float iconSize = Theme::kPictureButton;
    const Vec2 bubbleSize{frame - 2 * margin, Theme::kInfoBubbleHeight};
    // The negative offset is measured from the holder's lower edge: the margin, then the icon's
    // height, then a gap of 12. With an icon of 80 the bubble's bottom would lie 28 + 80 + 12 =
    // 120 units up, just clear of the icon.
    Node* bubble = K::Box(info, "Bubble", {0.5f, 1}, {0.5f, 1}, {0, -(margin + iconSize + 12)}, bubbleSize);
    hover->background = K::Paint(bubble, Theme::kInfoBubble, Rounded(bubbleSize, 28), false);
    Node* bubbleText = K::Fill(bubble, "Text", 28, 16, 28, 16);
    hover->desc = K::Label(bubbleText, "", Theme::kInfoBubbleFontSize, Theme::kTextLight, TextAlign::Center,
                           false, true);
    hover->desc->style.autoSize = true;
    hover->desc->style.minFontSize = 22;
    bubble->SetActive(false);
    Node* infoIcon = K::Box(info, "Icon", {0, 1}, {0, 1}, {margin, -margin}, {iconSize, iconSize});
    Image* iconFace = K::Paint(infoIcon, Theme::kPanel, Shapes::Circle(static_cast<int>(iconSize)));
    infoIcon->AddComponent<Button>()->targetGraphic = iconFace;
    hover->iconImg =
        AddText(K::Fill(infoIcon, "Glyph", 0, 0, 0, 4), "", Theme::kPictureButtonFontSize, Color::White());
    hover->icon = infoIcon;
    infoIcon->SetActive(false);
    out.emojiInfoHover = hover;

    // The arrows hang under the content and not under the holder, so they stay in place while the
    // picture slides. Their height therefore has to be worked out from the content's top: the
    // picture's top plus half the frame, with a pivot of 0.5 to centre them on it.
    const float arrowY = Theme::kPictureTop + frame / 2;
    const Vec2 arrowSize{Theme::kSideArrowWidth, Theme::kSideArrowHeight};
    // The lambda borrows the locals by reference because it is only called before BuildPicture
    // returns. The press handler inside it lives on after that, so it captures nothing but its own
    // copy of next.
    auto arrow = [&](const char* name, float anchorX, float x, const char* glyph, bool next) {
        Node* node = K::Box(content, name, {anchorX, 0}, {anchorX, 0.5f}, {x, arrowY}, arrowSize);
        Image* hit = K::Paint(node, Color::Clear());
        Button* button = K::Press(node, hit);
        AddText(K::Fill(node, "Icon", 0, 0, 0, 12), glyph, Theme::kSideArrowFontSize, Theme::kTextLight);
        button->onClick.Subscribe([next] {
            if (!UIManager::instance)
                return;
            if (next) {
                UIManager::instance->PressNextLevel();
            } else {
                UIManager::instance->PressPreviousLevel();
            }
        });
        return node;
    };
    out.gameLeftArrow = arrow("LeftArrow", 0, 4, "‹", false);
    out.gameRightArrow = arrow("RightArrow", 1, -4, "›", true);
}

// The rows' area holds three rows; an answer on fewer sits in the middle of it rather than
// under the picture with a gap above the keyboard. Runs after the answer panel has shown the
// rows of this level.
class CentreShownRows final : public Behaviour {
protected:
    // Recounts the rows on each late update, so a new level or a row that gets hidden is followed
    // without a call from the answer panel.
    void LateUpdate() override {
        // A row the answer does not reach may stay active with every slot hidden.
        int shown = 0;
        for (const auto& row : node()->children()) {
            const auto& slots = row->children();
            shown += row->activeSelf() && std::any_of(slots.begin(), slots.end(),
                                                      [](const auto& slot) { return slot->activeSelf(); })
                         ? 1
                         : 0;
        }
        // Half the height of the missing rows goes above the shown ones. With three rows in all,
        // one shown gives two missing and a shift of one whole row pitch, two shown give half a
        // pitch, and three give none. If nothing is shown yet it counts as one row. The product is
        // a float, so halving an odd count loses nothing.
        const int missing = std::max(0, GameScreenLayout::kSlotRowCount - std::max(shown, 1));
        const float offset = missing * (Theme::kSlotSize + Theme::kSlotRowSpacing) / 2;
        RectTransform& rt = node()->rect();
        // Setting both edges to the same value moves the node without changing its height. The
        // value is absolute, so repeating it each frame does not add up.
        rt.offsetMin.y = rt.offsetMax.y = offset;
    }
};

// Builds the rows from top to bottom and registers each with the panel, so an index into slotRows
// or guiones is the row number used in the node names. Both lists get one entry per row and must
// stay in step.
void BuildSlotRows(Node* answer, GamePanelManager* panel) {
    Node* rows = K::Fill(answer, "Rows");
    rows->AddComponent<CentreShownRows>();
    const float slot = Theme::kSlotSize;
    // One frame texture is made up front and shared by the slots, as they all have the same size.
    const TextureId frame = Rounded({slot, slot});
    for (int i = 0; i < GameScreenLayout::kSlotRowCount; ++i) {
        const float y = Theme::kSlotRowsTop + i * (slot + Theme::kSlotRowSpacing);
        Node* row = K::Box(rows, "Row" + std::to_string(i), {0.5f, 0}, {0.5f, 0}, {0, y},
                           {Theme::kCanvasWidth, slot});
        auto* group = row->AddComponent<HorizontalLayoutGroup>();
        group->spacing = Theme::kSlotSpacing;
        group->childAlignment = ChildAlignment::MiddleCenter;
        for (int j = 0; j < GameScreenLayout::kSlotsPerRow; ++j) {
            // The position is left at zero because the row's layout group spaces the slots and
            // centres them.
            Node* node = K::Box(row, "Slot" + std::to_string(j), {0, 0}, {0.5f, 0.5f}, {0, 0}, {slot, slot});
            auto* slotLetter = node->AddComponent<SlotLetter>();
            slotLetter->buttonFrame = K::Paint(node, Theme::kSlotFrame, frame);
            node->AddComponent<Button>()->targetGraphic = slotLetter->buttonFrame;
            node->AddComponent<ButtonPunch>();
            slotLetter->anim = node->AddComponent<Animator>();
            AddSlotStates(slotLetter->anim);
            slotLetter->letterTxt =
                AddText(K::Fill(node, "Letter", 0, 0, 0, 6), "", Theme::kSlotFontSize, Theme::kTextLight);
            // Right and wrong letters differ by this badge's shape, not by their colour alone.
            Node* verdict = K::Box(node, std::string(SlotLetter::kVerdictNode), {1, 0}, {0.5f, 0.5f},
                                   {-16, 16}, {Theme::kSlotMarkSize, Theme::kSlotMarkSize});
            K::Paint(verdict, Theme::kTextLight, Shapes::Circle(static_cast<int>(Theme::kSlotMarkSize)),
                     false);
            slotLetter->verdictTxt =
                AddText(K::Fill(verdict, "Sign", 0, 0, 0, 2), "", Theme::kSlotMarkFontSize, Theme::kTextDark);
            verdict->SetActive(false);
            slotLetter->gamePanelManager = panel;
        }
        // The mark is added after the slots and belongs to the same layout group, so it comes last
        // in the row's order. It starts hidden and empty.
        Node* mark = K::Box(row, "Mark", {0, 0}, {0.5f, 0.5f}, {0, 0}, {Theme::kRowMarkWidth, slot});
        panel->guiones.push_back(AddText(mark, "", Theme::kRowMarkFontSize, Theme::kTextLight));
        mark->SetActive(false);
        panel->slotRows.push_back(row);
    }
}

void BuildKeyboard(Node* answer, GamePanelManager* panel, Node** keyboardOut) {
    // There is one gap fewer than there are rows: three rows take three key heights and two
    // spacings.
    const float rowsHeight = GameScreenLayout::kKeyRowCount * Theme::kKeyHeight +
                             (GameScreenLayout::kKeyRowCount - 1) * Theme::kKeyRowSpacing;
    Node* keyboard = K::Box(answer, "Keyboard", {0.5f, 0}, {0.5f, 0}, {0, Theme::kKeyboardTop},
                            {Theme::kCanvasWidth, rowsHeight});
    // Face and shadow share this size, which is kKeyShadow less than the key's height. The face is
    // pinned to the top of the body and the shadow to the bottom, so a strip of kKeyShadow shows
    // beneath the face.
    const Vec2 face{Theme::kKeyWidth, Theme::kKeyHeight - Theme::kKeyShadow};
    const TextureId faceTexture = Rounded(face);
    int k = 0;
    for (int r = 0; r < GameScreenLayout::kKeyRowCount; ++r) {
        const float y = r * (Theme::kKeyHeight + Theme::kKeyRowSpacing);
        Node* row = K::Box(keyboard, "KeyRow" + std::to_string(r), {0.5f, 0}, {0.5f, 0}, {0, y},
                           {Theme::kCanvasWidth, Theme::kKeyHeight});
        auto* group = row->AddComponent<HorizontalLayoutGroup>();
        group->spacing = Theme::kKeySpacing;
        group->childAlignment = ChildAlignment::MiddleCenter;
        // The key number k runs on across the rows while c starts again in each. KeyPath relies on
        // this numbering to work out a key's row.
        for (int c = 0; c < GameScreenLayout::kKeysPerRow; ++c, ++k) {
            Node* node = K::Box(row, "Key" + std::to_string(k), {0, 0}, {0.5f, 0.5f}, {0, 0},
                                {Theme::kKeyWidth, Theme::kKeyHeight});
            auto* key = node->AddComponent<KeyboardKey>();
            key->anim = node->AddComponent<Animator>();
            AddKeyStates(key->anim);
            // The moving part of the key. It carries the button and the punch and is what the
            // show-up state scales, while the outer node keeps the KeyboardKey, the animator and
            // the place in the row.
            Node* body = K::Fill(node, "Body");
            key->keyBody = body;
            Node* shadow = K::Box(body, "Shadow", {0.5f, 1}, {0.5f, 1}, {0, 0}, face);
            K::Paint(shadow, Theme::kKeyShadowColor, faceTexture, false);
            Node* faceNode = K::Box(body, "Face", {0.5f, 0}, {0.5f, 0}, {0, 0}, face);
            Image* faceImage = K::Paint(faceNode, Theme::kKeyFace, faceTexture);
            body->AddComponent<Button>()->targetGraphic = faceImage;
            body->AddComponent<ButtonPunch>();
            key->letterTxt =
                AddText(K::Fill(faceNode, "Letter", 0, 0, 0, 6), "", Theme::kKeyFontSize, Theme::kKeyLetter);
            key->gamePanelManager = panel;
        }
    }
    panel->keyboardGroup = keyboard;
    *keyboardOut = keyboard;
}

}  // namespace

// The names must match those given in BuildSlotRows, counted from 0: row 1, slot 3 becomes
// "Rows/Row1/Slot3" below the answer node. No range is checked here.
std::string GameScreenLayout::SlotPath(int row, int slot) {
    return AnswerPath("Rows/Row" + std::to_string(row) + "/Slot" + std::to_string(slot));
}

// Whole-number division finds the row, while the key keeps its running number in its name. If a
// row held 10 keys, key 12 would be "Keyboard/KeyRow1/Key12", not Key2.
std::string GameScreenLayout::KeyPath(int key) {
    return AnswerPath("Keyboard/KeyRow" + std::to_string(key / kKeysPerRow) + "/Key" + std::to_string(key));
}

std::string GameScreenLayout::MarkPath(int row) {
    return AnswerPath("Rows/Row" + std::to_string(row) + "/Mark");
}

GameScreen GameScreenLayout::Build(Node* screenRoot, const GameScreenOptions& options) {
    GameScreen out;
    Node* gamePanel = K::Fill(screenRoot, std::string(kGamePanel));
    // Built asleep: the behaviours wake, with every reference set, when the screen first shows.
    gamePanel->SetActive(false);
    out.gamePanel = gamePanel;
    K::Paint(gamePanel, Theme::kBackground);

    // The phone keypad moves this area's top edge; the outer area gives it room above.
    Node* area = K::Fill(gamePanel, "ContentArea", 0, 40, 0, 0);
    // The -40 at the top cancels the 40 of the area around it, so at first the content covers the
    // panel exactly.
    Node* content = K::Fill(area, "Content", 0, -40, 0, 0);
    BuildPicture(content, out);

    Node* answer = K::Fill(content, "Answer");
    // Created before the slots and keys, since these store a pointer to it and the build functions
    // fill its lists.
    auto* panel = answer->AddComponent<GamePanelManager>();
    out.panel = panel;
    BuildSlotRows(answer, panel);

    Node* tools = K::Box(answer, "Tools", {0.5f, 0}, {0.5f, 0}, {0, Theme::kToolRowTop},
                         {Theme::kCanvasWidth, Theme::kToolButton});
    const Vec2 toolSize{Theme::kToolButton * 1.6f, Theme::kToolButton};
    Node* erase = K::Box(tools, "EraseButton", {1, 0.5f}, {1, 0.5f}, {-48, 0}, toolSize);
    Button* eraseButton = K::Press(erase, K::Paint(erase, Theme::kEraseButton, Rounded(toolSize)));
    // The captured panel is a component of the answer node, which is an ancestor of this button,
    // so both belong to the same subtree.
    eraseButton->onClick.Subscribe([panel] { panel->PressRemoveAllLetters(); });
    AddText(K::Fill(erase, "Icon", 0, 0, 0, 6), "⌫", Theme::kToolFontSize, Theme::kTextLight);
    // Unlike the covers of the hint and keypad buttons, this one is left active, so the erase
    // button starts out greyed.
    Node* eraseCover = K::Fill(erase, "EraseCover");
    K::Paint(eraseCover, Theme::kCoverGrey, Rounded(toolSize), false);
    panel->eraseCover = eraseCover;

    Node* hint = K::Box(tools, "HintButton", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, toolSize);
    Button* hintButton = K::Press(hint, K::Paint(hint, Theme::kHintButton, Rounded(toolSize)));
    hintButton->onClick.Subscribe([panel] { panel->PressHintButton(); });
    const float iconSize = Theme::kToolButton * 0.8f;
    // The icon is painted without a texture; both bulb pictures are handed to the
    // MegahintDisplayer beside it, drawn at the icon's own size.
    Node* hintIcon = K::Box(hint, "Icon", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {iconSize, iconSize});
    K::Paint(hintIcon, Color::White(), 0, false)->preserveAspect = true;
    auto* icons = hintIcon->AddComponent<MegahintDisplayer>();
    icons->sprHint = HintIcons::Bulb(static_cast<int>(iconSize));
    icons->sprMegaHint = HintIcons::ShiningBulb(static_cast<int>(iconSize));
    Node* hintCover = K::Fill(hint, "HintCover");
    K::Paint(hintCover, Theme::kCoverGrey, Rounded(toolSize), false);
    hintCover->SetActive(false);
    panel->hintCover = hintCover;
    const float badge = Theme::kBadgeSize;
    Node* plus = K::Box(hint, "PlusIcon", {1, 0}, {0.5f, 0.5f}, {-12, 12}, {badge, badge});
    K::Paint(plus, Theme::kBadge, Shapes::Circle(static_cast<int>(badge)), false);
    AddText(K::Fill(plus, "Mark", 0, 0, 0, 3), "+", 40, Theme::kTextLight);
    plus->SetActive(false);
    panel->plusIconOnHintButton = plus;
    out.hintButton = hint;

    Node* keyboard = nullptr;
    BuildKeyboard(answer, panel, &keyboard);

    // Hangs directly under the game panel, so it spans the whole screen area and does not move
    // with the content when the phone keypad does. It is added after the content area and starts
    // inactive with zero alpha.
    Node* light = K::Fill(gamePanel, "LightPanel");
    panel->lightEffectPanel = K::Paint(light, Color{1, 0, 0, 0}, 0, false);
    light->SetActive(false);

    // A sibling of the game panel, not a child, so switching the panel off does not switch this
    // node off with it.
    Node* control = screenRoot->AddChild(std::string(kKeyboardControl));
    if (options.device == Device::Mobile) {
        Node* keypadNode = K::Box(tools, "KeypadButton", {0, 0.5f}, {0, 0.5f}, {48, 0}, toolSize);
        Button* keypadButton =
            K::Press(keypadNode, K::Paint(keypadNode, Theme::kKeypadButton, Rounded(toolSize)));
        AddText(K::Fill(keypadNode, "Icon", 0, 0, 0, 6), "⌨", Theme::kToolFontSize, Theme::kTextLight);
        Node* keypadCover = K::Fill(keypadNode, "KeypadCover");
        K::Paint(keypadCover, Theme::kCoverGrey, Rounded(toolSize));
        keypadCover->SetActive(false);

        // A keypad supplied in the options comes first. Without one, a DesktopKeypad is added, but
        // only when the options say that the device has a system keypad; otherwise the pointer
        // stays null.
        ISystemKeypad* systemKeypad = options.systemKeypad;
        if (!systemKeypad && options.hasSystemKeypad)
            systemKeypad = control->AddComponent<DesktopKeypad>();
        auto* keypad = gamePanel->AddComponent<DeviceKeypad>();
        keypad->systemKeypad = systemKeypad;
        // True only when the option is set and there is an object to talk to. A keypad supplied
        // with the option off is still passed on, but the flag stays false.
        keypad->hasSystemKeypad = options.hasSystemKeypad && systemKeypad;
        // The content node is what the keypad moves, which is why the light panel and the
        // background are kept outside it.
        keypad->gamePanelRect = content;
        keypad->gameDefaultKeyboard = keyboard;
        keypad->keypadCover = keypadCover;
        keypad->gamePanelManager = panel;
        keypadButton->onClick.Subscribe([keypad] { keypad->PressOpenKeypad(); });
        out.deviceKeypad = keypad;
    }

    // Comes last because it reads the arrows set by BuildPicture and the keypad set in the mobile
    // branch above.
    auto* keys = control->AddComponent<RealKeyboardControl>();
    keys->leftArrowAnim = out.gameLeftArrow->GetComponent<ButtonPunch>();
    keys->rightArrowAnim = out.gameRightArrow->GetComponent<ButtonPunch>();
    keys->deviceKeypad = out.deviceKeypad;
    out.keyboardControl = keys;
    return out;
}

}  // namespace halvory
