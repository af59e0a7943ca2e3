// The effects' formulas, and each effect doing them on a screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "kit/ButtonPunch.h"
#include "kit/Motion.h"
#include "platform/input/Input.h"
#include "platform/input/InputEvent.h"
#include "platform/log/Log.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Time.h"
#include "platform/scene/Button.h"
#include "platform/scene/Image.h"
#include "platform/scene/ScreenTree.h"
#include "platform/scene/Text.h"
#include "platform/tween/TweenRunner.h"
#include "support/TestScreen.h"
#include "ui/effects/Autofill.h"
#include "ui/effects/Autorotate.h"
#include "ui/effects/PopUpEffect.h"
#include "ui/effects/ShaderShine.h"
#include "ui/effects/SubTitleMinigame.h"
#include "ui/effects/TextSizer.h"
#include "ui/effects/WobblyText.h"

namespace halvory::test {
namespace {

// For formulas computed directly in float. Drawn positions run to hundreds of canvas units and are
// compared within 0.01 instead.
constexpr float kEps = 1e-5f;

// Each test gets its own screen, with the TweenRunner on the root before any effect is added. The
// log's echo is off for the length of a test; the destructor runs even after a failed ASSERT, so
// it always comes back on.
class EffectsTest : public ::testing::Test {
protected:
    EffectsTest() {
        Log::SetEchoToStderr(false);
        screen.scene().root()->AddComponent<TweenRunner>();
    }
    ~EffectsTest() override { Log::SetEchoToStderr(true); }

    // Both anchors share the parent's corner and the pivot is the middle, so position is where the
    // box's centre lies and size is its full size. With anchors apart, sizeDelta would be added to
    // the stretch between them.
    Node* Box(Node* parent, const char* name, Vec2 position, Vec2 size) {
        Node* node = parent->AddChild(name);
        node->rect().anchorMin = node->rect().anchorMax = {0, 0};
        node->rect().pivot = {0.5f, 0.5f};
        node->rect().anchoredPosition = position;
        node->rect().sizeDelta = size;
        return node;
    }
    // Wrapping is on, so a width limit changes the text's height as well.
    Text* Label(Node* node, const char* text, float fontSize) {
        Text* t = node->AddComponent<Text>();
        t->SetText(text);
        t->style.fontSize = fontSize;
        t->style.wrap = true;
        return t;
    }

    TestScreen screen;
};

// ---- WobblyText ---------------------------------------------------------------------------

TEST_F(EffectsTest, WobblyOffsetsFollowEachEmotionsFormula) {
    // The component needs no node here, because an offset follows from the emotion, index,
    // previous x and time alone. Wiggle ignores the index: t 0.2 and x 0.25 give 0.02 sin(1.5),
    // whichever character it is. SoftShake ignores the previous x, so the 9 in its first row has
    // no effect.
    WobblyText w;
    struct Case {
        TextEmotion emotion;
        int index;
        float previousX, t;
        Vec2 expected;
    } cases[] = {
        {TextEmotion::Idle, 3, 1.0f, 2.0f, {0, 0}},
        {TextEmotion::Impact, 3, 1.0f, 2.0f, {0, 0}},
        // 0.02 sin(10 t - 2 x)
        {TextEmotion::Wiggle, 0, 0.0f, 0.0f, {0, 0}},
        {TextEmotion::Wiggle, 5, 0.25f, 0.2f, {0, 0.02f * std::sin(2.0f - 0.5f)}},
        {TextEmotion::Wiggle, 1, 1.0f, 0.1f, {0, 0.02f * std::sin(1.0f - 2.0f)}},
        // 0.005 (sin(33 t + i), cos(51 t + i))
        {TextEmotion::SoftShake, 0, 9.0f, 0.0f, {0, 0.005f}},
        {TextEmotion::SoftShake, 2, 0.0f, 0.5f, {0.005f * std::sin(16.5f + 2), 0.005f * std::cos(25.5f + 2)}},
    };
    for (const Case& c : cases) {
        w.textEmotion = c.emotion;
        const Vec2 got = w.CharacterOffset(c.index, c.previousX, c.t);
        EXPECT_NEAR(got.x, c.expected.x, kEps) << static_cast<int>(c.emotion) << " i=" << c.index;
        EXPECT_NEAR(got.y, c.expected.y, kEps) << static_cast<int>(c.emotion) << " i=" << c.index;
    }
    // Shake: anew each time, always within the magnitude.
    w.textEmotion = TextEmotion::Shake;
    // A fixed seed makes the two draws below the same on every run, so their being different does
    // not depend on luck.
    Random::InitState(7);
    const Vec2 a = w.CharacterOffset(0, 0, 1), b = w.CharacterOffset(0, 0, 1);
    EXPECT_NE(a, b);
    // The limit holds for each axis by itself, so an offset may reach the corners of a square and
    // be longer than shakeMagnitude.
    for (int i = 0; i < 200; ++i) {
        const Vec2 o = w.CharacterOffset(i, 0, 1);
        EXPECT_LE(std::abs(o.x), w.shakeMagnitude);
        EXPECT_LE(std::abs(o.y), w.shakeMagnitude);
    }
}

TEST_F(EffectsTest, ImpactSwellsEachCharacterOnceAndRestartsFromOne) {
    WobblyText w;
    // A triangle 0 -> impactTime/2 -> 0 over impactTime (0.05 s); none without a spawn time.
    struct Case {
        float sinceSpawn, amount;
    } cases[] = {{-1.0f, 0}, {0, 0}, {0.0125f, 0.0125f}, {0.025f, 0.025f}, {0.0375f, 0.0125f},
                 {0.05f, 0}, {3, 0}};
    // Every character spawns at time 10, so -1 asks about a moment before it appeared. The amount
    // equals the time since the spawn up to 0.025 and then the time left: at 0.0125 and at 0.0375
    // it is 0.0125 both times.
    for (const Case& c : cases)
        EXPECT_NEAR(w.ImpactAmount(10 + c.sinceSpawn, 10), c.amount, kEps) << c.sinceSpawn;
    EXPECT_EQ(w.ImpactAmount(10, -1), 0);
    // The corners swell outwards: up-left, up-right, down-right, down-left (y up).
    EXPECT_EQ(w.ImpactCorner(0), (Vec2{-0.75f, 0.75f}));
    EXPECT_EQ(w.ImpactCorner(2), (Vec2{0.75f, -0.75f}));

    Node* node = Box(screen.root(), "Impact", {300, 300}, {500, 100});
    Text* text = Label(node, "POP", 50);
    auto* wobble = node->AddComponent<WobblyText>();
    wobble->textEmotion = TextEmotion::Impact;
    // The frames between the calls give the first character and the later two different spawn
    // times.
    screen.Step();
    wobble->ImpactUpdateShownCharacters(1);
    screen.Step();
    wobble->ImpactUpdateShownCharacters(3);
    // There is one spawn time for each shown character, so the list's size follows the count.
    ASSERT_EQ(wobble->impactSpawnTimes().size(), 3u);
    const float second = wobble->impactSpawnTimes()[1];
    wobble->ImpactUpdateShownCharacters(3);  // the same count changes nothing
    EXPECT_EQ(wobble->impactSpawnTimes()[1], second);
    screen.Step(0.5);
    wobble->ImpactUpdateShownCharacters(1);  // back to one: the pops start again
    ASSERT_EQ(wobble->impactSpawnTimes().size(), 1u);
    // The first character's old time was earlier than the second's. Being later than it now shows
    // that the time was set anew and not kept.
    EXPECT_GT(wobble->impactSpawnTimes()[0], second);

    // Drawn: mid-swell the first glyph is bigger than laid out by 2 x amount x size x font size.
    const std::vector<GlyphQuad> laid = text->Layout().glyphs;
    // The amount is read back from the real clock and spawn time, so this step only has to land
    // inside the 0.05 s pop, where the ASSERT below finds it above zero.
    screen.Step(0.025 - TestScreen::kFrame);
    const float amount = wobble->ImpactAmount(Time::time, wobble->impactSpawnTimes()[0]);
    ASSERT_GT(amount, 0);
    const GlyphQuad& drawn = text->Glyphs()[0];
    const float grown =
        (drawn.corners[1].x - drawn.corners[0].x) - (laid[0].corners[1].x - laid[0].corners[0].x);
    // The left and right edges each move out by amount x 0.75 x 50, hence the 2. An amount of 0.01
    // would widen the glyph by 0.75 units.
    EXPECT_NEAR(grown, 2 * amount * 0.75f * 50, 0.01f);
}

// Layout() gives the glyphs at rest and Glyphs() the ones drawn, so their difference is the effect
// alone.
TEST_F(EffectsTest, WiggleMovesTheDrawnGlyphsInCanvasUnits) {
    Node* node = Box(screen.root(), "Wiggle", {300, 300}, {500, 100});
    Text* text = Label(node, "ABC", 100);
    auto* wobble = node->AddComponent<WobblyText>();
    wobble->textEmotion = TextEmotion::Wiggle;
    // Moves the clock off zero, where the first glyph's sine would be 0 and a wobble that did
    // nothing would look right.
    screen.Steps(7);
    const std::vector<GlyphQuad> laid = text->Layout().glyphs;
    const std::vector<GlyphQuad>& drawn = text->Glyphs();
    ASSERT_EQ(drawn.size(), laid.size());
    // The first glyph has no neighbour and uses 0. Each later one uses the resting right edge of
    // the glyph before it, in units of the font size, so the wave runs along the word.
    float previousX = 0;
    for (std::size_t i = 0; i < laid.size(); ++i) {
        // The offset is a fraction of the font size: 0.02 at size 100 is at most 2 canvas units.
        const float up = 0.02f * std::sin(Time::time * 10 - previousX * 2);
        // y grows downwards on the canvas.
        EXPECT_NEAR(drawn[i].corners[0].y, laid[i].corners[0].y - up * 100, 0.01f) << i;
        // Compared exactly, since Wiggle must leave x untouched and not merely close.
        EXPECT_EQ(drawn[i].corners[0].x, laid[i].corners[0].x);
        previousX = laid[i].corners[2].x / 100;
    }
}

TEST_F(EffectsTest, ReducedMotionStillsTheWobbleTheShineAndThePunch) {
    // The switch is global to the process, so it has to be off again at the end or later tests
    // would see still effects.
    Motion::reduced = true;

    Node* node = Box(screen.root(), "Wiggle", {300, 300}, {500, 100});
    Text* text = Label(node, "ABC", 100);
    node->AddComponent<WobblyText>()->textEmotion = TextEmotion::Wiggle;

    Node* picture = Box(screen.root(), "Picture", {540, 900}, {600, 600});
    auto* shine = picture->AddComponent<ShaderShine>();
    shine->image = picture->AddComponent<Image>();

    Node* buttonNode = Box(screen.root(), "Button", {540, 1600}, {200, 100});
    buttonNode->AddComponent<Image>();
    buttonNode->AddComponent<Button>();
    auto* punch = buttonNode->AddComponent<ButtonPunch>();

    // Runs 3 s in steps of 0.1 s and checks after each one, because a movement that came back to
    // rest would escape a check at the end.
    for (int i = 0; i < 30; ++i) {
        screen.Step(0.1);
        // The punch comes after the step, so the same pass checks that it has no immediate effect
        // and the later passes that nothing follows.
        if (i == 10)
            punch->Punch();
        const std::vector<GlyphQuad> laid = text->Layout().glyphs;
        const std::vector<GlyphQuad>& drawn = text->Glyphs();
        ASSERT_EQ(drawn.size(), laid.size());
        for (std::size_t g = 0; g < laid.size(); ++g)
            EXPECT_EQ(drawn[g].corners[0].y, laid[g].corners[0].y) << i;
        EXPECT_EQ(picture->rect().localEulerAngles.x, 0.0f) << i;
        EXPECT_EQ(picture->rect().localEulerAngles.y, 0.0f) << i;
        EXPECT_EQ(buttonNode->rect().localScale.x, 1.0f) << i;
    }
    Motion::reduced = false;
}

// ---- TextSizer ----------------------------------------------------------------------------

TEST_F(EffectsTest, TextSizerFitsItsTextWithinLimitsPlusPadding) {
    // A maximum height of 1e9 stands for no limit. The axes say which sides the sizer may change;
    // the others must keep the panel's starting 300 or 120.
    struct Case {
        const char* name;
        TextSizer::Mode axes;
        Vec2 min, max;
    } cases[] = {
        {"both", TextSizer::Mode::Both, {0, 0}, {1000, 1e9f}},
        {"narrow max wraps", TextSizer::Mode::Both, {0, 0}, {200, 1e9f}},
        {"large min", TextSizer::Mode::Both, {900, 400}, {1000, 1e9f}},
        {"short max", TextSizer::Mode::Both, {0, 0}, {1000, 30}},
        {"vertical keeps width", TextSizer::Mode::Vertical, {0, 0}, {1000, 1e9f}},
        {"horizontal keeps height", TextSizer::Mode::Horizontal, {0, 0}, {1000, 1e9f}},
        {"none", TextSizer::Mode::None, {0, 0}, {1000, 1e9f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* panel = Box(screen.root(), "Panel", {500, 500}, {300, 120});
        Node* inner = panel->AddChild("Text");
        Text* text = Label(inner, "A panel that grows with its words", 40);
        auto* sizer = panel->AddComponent<TextSizer>();
        sizer->text = text;
        sizer->padding = {40, 20};
        sizer->minSize = c.min;
        sizer->maxSize = c.max;
        sizer->controlAxes = c.axes;
        // Refresh is called directly, so the new size is there without a frame passing.
        sizer->Refresh();
        const Vec2 size = panel->rect().sizeDelta;
        // The width the text wraps in decides its height. When the sizer leaves the width alone,
        // that is the panel's own 300 less 40 of padding, so 260.
        const float maxX = sizer->ControlsX() ? c.max.x : 300 - 40;
        const Vec2 preferred = text->PreferredSize(maxX);
        // The limits apply to the text and the padding is added afterwards: the "large min" row
        // gives a panel of at least 940 by 420, and "short max" one of at most 50 high.
        const float wantX = std::clamp(preferred.x, c.min.x, c.max.x) + 40;
        const float wantY = std::clamp(preferred.y, c.min.y, c.max.y) + 20;
        EXPECT_FLOAT_EQ(size.x, sizer->ControlsX() ? wantX : 300.0f);
        EXPECT_FLOAT_EQ(size.y, sizer->ControlsY() ? wantY : 120.0f);
        if (sizer->ControlsX()) {
            EXPECT_LE(size.x, c.max.x + 40);
        }
        // The text fills the panel exactly.
        EXPECT_TRUE(inner->rect().Stretched());
        // Stretched anchors with zero offsets make the text follow the panel's size without being
        // set itself. The padding is therefore part of its rect and not a margin around it.
        EXPECT_EQ(inner->rect().offsetMin, (Vec2{0, 0}));
        EXPECT_EQ(inner->rect().offsetMax, (Vec2{0, 0}));
        panel->Destroy();
        screen.Step();
    }
}

// ---- Letter toy ---------------------------------------------------------------------------

TEST_F(EffectsTest, LetterToyPicksTheNearestPieceWithinTheRadius) {
    // The radius is inclusive. From 0.5 the first two centres are both 0.5 away, which is allowed,
    // and the earlier wins; from 2 with radius 1, centres 1 and 3 tie in the same way and index 1
    // is chosen. A pointer at (2.2, 0.3) is about 0.85 from the last centre and 1.24 from the
    // middle one.
    const std::vector<Vec2> centres = {{0, 0}, {1, 0}, {3, 0}};
    struct Case {
        Vec2 pointer;
        float radius;
        int expected;
    } cases[] = {
        {{0.1f, 0}, 0.5f, 0}, {{0.6f, 0}, 0.5f, 1}, {{0.5f, 0}, 0.5f, 0},  // a tie keeps the first
        {{2, 0}, 0.5f, -1},   {{2, 0}, 1.0f, 1},    {{2.2f, 0.3f}, 1.0f, 2}, {{9, 9}, 0.5f, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubTitleMinigame::PickNearest(centres, c.pointer, c.radius), c.expected)
            << c.pointer.x << "," << c.pointer.y;
    // No pieces gives the same -1 as none within reach.
    EXPECT_EQ(SubTitleMinigame::PickNearest({}, {0, 0}, 1), -1);
    // 10 - |((55 u) mod 20) - 10| - 5: from -5 up to 5 and back.
    for (auto [u, angle] : std::vector<std::pair<float, float>>{
             {0.0f, -5.0f}, {0.1f, 0.5f}, {10.0f / 55, 5.0f}, {15.0f / 55, 0.0f}, {20.0f / 55, -5.0f}})
        EXPECT_NEAR(SubTitleMinigame::TrashAngle(u), angle, 1e-4f) << u;
}

// Sets the toy on a title with three letters. Tests call Build themselves before using toy,
// options or trash, which are null until then.
class LetterToyTest : public EffectsTest {
protected:
    void Build() {
        Node* title = Box(screen.root(), "Title", {540, 300}, {1080, 200});
        for (int i = 0; i < 3; ++i) {
            Node* letter = title->AddChild("L");
            letter->rect().sizeDelta = {100, 150};
            letter->rect().anchoredPosition = {-300.0f + 300 * i, 0};
        }
        options = Box(screen.root(), "Options", {100, 1800}, {100, 100});
        // The can takes the place of the options button. It starts hidden, and the toy swaps the
        // two while a letter is being dragged far.
        trash = Box(screen.root(), "Trash", {100, 1800}, {120, 120});
        trash->SetActive(false);
        toy = title->AddComponent<SubTitleMinigame>();
        toy->worldUnit = 100;
        toy->botonOpciones = options;
        toy->botonBasura = trash;
        toy->listaColores = {Color::White()};
        // Makes a bare box of the same size as the first three letters and ignores the character
        // and colour, because these tests look only at places, counts and scales.
        toy->piezaPlantilla = [](Node* parent, char32_t, Color) {
            Node* piece = parent->AddChild("New");
            piece->rect().sizeDelta = {100, 150};
            return piece;
        };
        // A straight line has no overshoot, so the growing letter stays below full size until the
        // bounce is over and then ends exactly at 1.
        toy->spawnBounceAnimCurve = [](float t) { return t; };
        screen.Step();
    }
    // Hidden or destroyed letters may still be in the list of children, so the list's size alone
    // would count too many.
    int Pieces() const {
        int n = 0;
        for (const auto& child : toy->node()->children())
            n += child->activeSelf() && !child->IsDestroyed();
        return n;
    }

    SubTitleMinigame* toy = nullptr;
    Node* options = nullptr;
    Node* trash = nullptr;
};

TEST_F(LetterToyTest, AQuickDoublePressAddsALetterBesideIt) {
    Build();
    Node* middle = toy->node()->children()[1].get();
    // Measured once and used for both clicks, which must hit the same letter at the same place.
    const Vec2 at = GetCanvasCenter(middle);
    screen.ClickAt(at);
    EXPECT_EQ(Pieces(), 3);
    screen.ClickAt(at);  // within 0.3 s, released within 0.2 s
    ASSERT_EQ(Pieces(), 4);
    // The new letter is added as the last child, so the three old ones keep their indexes.
    Node* fresh = toy->node()->children().back().get();
    // Both moved apart by a quarter of the trash distance; the new one bounces to full size.
    EXPECT_NEAR(middle->rect().anchoredPosition.x, -41.5f, 0.01f);
    // The two letters stood in one place, so each side's 41.5 leaves them 83 apart.
    EXPECT_NEAR(fresh->rect().anchoredPosition.x, 41.5f, 0.01f);
    // The new letter may lean by up to 4 degrees to either side.
    EXPECT_LE(std::abs(fresh->rect().localEulerAngles.z), 4.0f);
    EXPECT_LT(fresh->rect().localScale.x, 1.0f);
    // Longer than the bounce, so both letters must be back at exactly full size.
    screen.Wait(1.2);
    EXPECT_FLOAT_EQ(fresh->rect().localScale.x, 1.0f);
    EXPECT_FLOAT_EQ(middle->rect().localScale.x, 1.0f);

    // Two presses further apart in time only select.
    const Vec2 left = GetCanvasCenter(toy->node()->children()[0].get());
    screen.ClickAt(left);
    screen.Wait(0.5);
    screen.ClickAt(left);
    EXPECT_EQ(Pieces(), 4);
    // A letter is selected only while it is pressed, so nothing is left selected after the
    // release.
    EXPECT_EQ(toy->selected(), nullptr);
}

TEST_F(LetterToyTest, DraggingALetterOntoTheTrashThrowsItAway) {
    Build();
    Node* right = toy->node()->children()[2].get();
    const Vec2 from = GetCanvasCenter(right);
    // A short drag moves the letter and keeps the options.
    screen.Drag(from, from + Vec2{20, 10});
    EXPECT_NEAR(GetCanvasCenter(right).x, from.x + 20, 0.5f);
    EXPECT_TRUE(options->activeSelf());
    EXPECT_FALSE(trash->activeSelf());
    screen.Wait(0.5);  // not a double press

    // Far enough: the options give way to the trash can; dropped on it, the letter goes.
    const Vec2 start = GetCanvasCenter(right);
    // The events are pushed one by one, because the checks need the state in the middle of a drag.
    // The move comes before the press so that the press lands on the letter, and each step lets
    // the toy take in what was pushed.
    Input::Push(PointerMoveEvent{start});
    Input::Push(PointerButtonEvent{start, 0, true});
    screen.Step();
    // The trash distance is four times the 41.5 of the double press test, so 166, and 200 units
    // down is beyond it.
    Input::Push(PointerMoveEvent{{start.x, start.y + 200}});
    screen.Step();
    EXPECT_FALSE(options->activeSelf());
    EXPECT_TRUE(trash->activeSelf());
    const Vec2 can = GetCanvasCenter(trash);
    // The pointer reaches the can in one frame and lets go in the next, so the drop happens where
    // the letter already is.
    Input::Push(PointerMoveEvent{can});
    screen.Step();
    Input::Push(PointerButtonEvent{can, 0, false});
    screen.Step();
    // The letter is gone at once; only the can's shaking takes time, and the options wait for it
    // to finish.
    EXPECT_EQ(Pieces(), 2);
    EXPECT_TRUE(toy->trashAnimating());
    EXPECT_TRUE(trash->activeSelf());  // it shakes first
    screen.Wait(0.2);
    // The shake passes through zero again and again, for example where TrashAngle's argument is
    // 15/55, so this check depends on the moment chosen. Changing the wait or the shake's speed
    // could make it fail.
    EXPECT_NE(trash->rect().localEulerAngles.z, 0.0f);
    // 0.9 s after the drop the shake is over, the can is upright again and the two have changed
    // places back.
    screen.Wait(0.7);
    EXPECT_FALSE(toy->trashAnimating());
    EXPECT_EQ(trash->rect().localEulerAngles.z, 0.0f);
    EXPECT_TRUE(options->activeSelf());
    EXPECT_FALSE(trash->activeSelf());

    // Dropped far from the trash can, a letter stays.
    Node* left = toy->node()->children()[0].get();
    // Far enough to bring up the can but not near it, so the letter is kept and the options still
    // return.
    screen.Drag(GetCanvasCenter(left), GetCanvasCenter(left) + Vec2{0, 400});
    EXPECT_EQ(Pieces(), 2);
    EXPECT_TRUE(options->activeSelf());
}

// ---- ShaderShine --------------------------------------------------------------------------

TEST_F(EffectsTest, ShineFormulas) {
    // The result is the shorter way round from centre to current, divided by max and held within
    // -1 and 1. From 10 to 350 is -20 and not 340, so with 40 it gives -0.5; from 0 to 200 is
    // -160, which is held at -1. A max of 0 gives 0 and no division.
    struct Gyro {
        float current, centre, max, expected;
    } gyro[] = {
        {10, 10, 40, 0}, {30, 10, 40, 0.5f}, {350, 10, 40, -0.5f}, {5, 345, 40, 0.5f},
        {100, 0, 40, 1}, {200, 0, 60, -1},   {0, 0, 0, 0},
    };
    for (const Gyro& g : gyro)
        EXPECT_NEAR(ShaderShine::GyroAxis(g.current, g.centre, g.max), g.expected, kEps)
            << g.current << " " << g.centre;

    // White starts above 0.5 and is capped at 0.15, so 0.6 gives 0.1. Black starts below -0.1 and
    // is capped at 0.5, so -0.3 gives 0.2. Between the two neither shadow shows.
    struct Shade {
        float y, white, black;
    } shades[] = {{-1, 0, 0.5f}, {-0.3f, 0, 0.2f}, {-0.1f, 0, 0},
                  {0.5f, 0, 0},  {0.6f, 0.1f, 0},  {1, 0.15f, 0}};
    for (const Shade& s : shades) {
        EXPECT_NEAR(ShaderShine::WhiteAlpha(s.y), s.white, kEps) << s.y;
        EXPECT_NEAR(ShaderShine::BlackAlpha(s.y), s.black, kEps) << s.y;
    }
    // A straight move of at most the step, never past the target.
    EXPECT_EQ(ShaderShine::MoveTowards({0, 0}, {0.01f, 0}, 0.1f), (Vec2{0.01f, 0}));
    // The target is 5 away, so a step of 0.5 goes a tenth of the way, to (0.3, 0.4).
    const Vec2 moved = ShaderShine::MoveTowards({0, 0}, {3, 4}, 0.5f);
    EXPECT_NEAR(moved.x, 0.3f, kEps);
    EXPECT_NEAR(moved.y, 0.4f, kEps);
    // Without gyroscope the target circles once every 2 pi / 0.25 s.
    const float period = 6.2831853f / 0.25f;
    EXPECT_NEAR(ShaderShine::CircleTarget(0).x, 1, kEps);
    EXPECT_NEAR(ShaderShine::CircleTarget(period).x, 1, 1e-4f);
    EXPECT_NEAR(ShaderShine::CircleTarget(period / 4).y, 1, 1e-4f);
}

TEST_F(EffectsTest, ShineTiltsThePictureAndChangesItsSparklesPerLevel) {
    Node* picture = Box(screen.root(), "Picture", {540, 500}, {600, 600});
    Image* image = picture->AddComponent<Image>();
    auto* shine = picture->AddComponent<ShaderShine>();
    shine->image = image;
    shine->whiteShadow = picture->AddChild("White")->AddComponent<Image>();
    shine->blackShadow = picture->AddChild("Black")->AddComponent<Image>();
    for (int k = 0; k < 3; ++k)
        shine->sparkles.push_back(picture->AddChild("S")->AddComponent<Image>());
    // Fixes the random places, so that the comparison after OnLevelLoad gives the same result on
    // every run.
    Random::InitState(3);
    screen.Step();
    const std::array<float, 4> first = shine->triangleOffset;
    const Vec2 firstPlace = shine->sparkles[0]->node()->rect().anchorMin;

    float maxTilt = 0;
    // 260 steps of 0.1 s are 26 s, just over one full circle of 25.13 s. A shorter run could miss
    // the point of greatest tilt that the check after the loop needs.
    for (int i = 0; i < 26 * 10; ++i) {
        screen.Step(0.1);
        const Vec3 angles = picture->rect().localEulerAngles;
        maxTilt = std::max({maxTilt, std::abs(angles.x), std::abs(angles.y)});
        // The inputs a shader would take follow the tilt; the shadows the formulas.
        EXPECT_LE(std::abs(shine->inclinationInputActual.x), 1.0f);
        // The shadow's alpha may trail the formula, but by no more than one kAlphaStep.
        EXPECT_NEAR(shine->whiteShadow->color.a, ShaderShine::WhiteAlpha(shine->inclinationInputActual.y),
                    ShaderShine::kAlphaStep + kEps);
        EXPECT_NEAR(shine->blackShadow->color.a, ShaderShine::BlackAlpha(shine->inclinationInputActual.y),
                    ShaderShine::kAlphaStep + kEps);
    }
    // Both bounds together say that the picture reaches its 10 degrees and does not pass them.
    EXPECT_GT(maxTilt, 9.9f);
    EXPECT_LE(maxTilt, 10.0f + kEps);
    EXPECT_EQ(shine->inclinationInput[0], shine->inclinationInputActual.x);
    EXPECT_EQ(shine->androidIntensity, 1.0f);  // no gyroscope

    // A new level picks the triangles and sparkles again and marks the next frame as a first one.
    shine->OnLevelLoad();
    EXPECT_NE(shine->triangleOffset, first);
    EXPECT_NE(shine->sparkles[0]->node()->rect().anchorMin, firstPlace);
    EXPECT_TRUE(shine->isFirstFrame);
}

TEST_F(EffectsTest, ShineWithAGyroscopeFollowsTheDeviceFromWhereTheLevelStarted) {
    Vec3 attitude{350, 20, 0};
    Node* picture = Box(screen.root(), "Picture", {540, 500}, {600, 600});
    auto* shine = picture->AddComponent<ShaderShine>();
    // The function holds a reference to attitude, so assigning to the variable below turns the
    // device.
    shine->gyroAttitude = [&attitude] { return std::optional<Vec3>(attitude); };
    screen.Step();
    EXPECT_TRUE(shine->usingGyro);
    EXPECT_FLOAT_EQ(shine->androidIntensity, ShaderShine::kAndroidIntensity);
    // The first reading becomes the centre from which later ones are measured, so the way the
    // device is held when a level starts counts as level.
    EXPECT_EQ(shine->gyroCenter, attitude);
    attitude = {10, 50, 0};  // +20 about x (across 0), +30 about y
    screen.Step(1.0);
    // The turns of 20 and 30 degrees both come to half of their range, as 20/40 and 30/60 in
    // GyroAxis.
    EXPECT_NEAR(shine->inclinationInputDest.x, 0.5f, kEps);
    EXPECT_NEAR(shine->inclinationInputDest.y, 0.5f, kEps);
    // With a gyroscope the shader tilts the look, not the picture.
    EXPECT_EQ(picture->rect().localEulerAngles.x, 0.0f);
}

// ---- Opening, spinner, timed fill ---------------------------------------------------------

TEST_F(EffectsTest, WindowsGrowOpenSpinnersTurnAndFillsHideWhenFull) {
    Node* window = Box(screen.root(), "Window", {540, 900}, {800, 600});
    // Switched off before the effect is added, so that the SetActive below is the first time the
    // window shows.
    window->SetActive(false);
    window->AddComponent<PopUpEffect>();
    screen.Step();
    window->SetActive(true);
    // No frame has passed since SetActive: the scale must drop to zero at once, or the window
    // would be drawn full size before it grows.
    EXPECT_EQ(window->rect().localScale.x, 0.0f);
    screen.Step(0.1);
    EXPECT_GT(window->rect().localScale.x, 0.0f);
    screen.Wait(0.3);
    EXPECT_FLOAT_EQ(window->rect().localScale.x, 1.0f);
    window->SetActive(false);
    window->SetActive(true);  // again each time it shows
    EXPECT_EQ(window->rect().localScale.x, 0.0f);

    Node* spinner = Box(screen.root(), "Spinner", {100, 100}, {50, 50});
    auto* spin = spinner->AddComponent<Autorotate>();
    // A quarter turn each second, so 60 frames of one second in all make 90 degrees.
    spin->vueltasPorSeg = 0.25f;
    screen.Step();
    const float before = spinner->rect().localEulerAngles.z;
    screen.Steps(60);
    EXPECT_NEAR(spinner->rect().localEulerAngles.z - before, 90.0f, 0.01f);
    spin->rotacionPausada = true;
    screen.Steps(60);
    // Pausing holds the angle where it was and does not turn it back.
    EXPECT_NEAR(spinner->rect().localEulerAngles.z - before, 90.0f, 0.01f);

    Node* bar = Box(screen.root(), "Bar", {100, 200}, {300, 30});
    // Off while the image and time are being set, so that the fill first starts with both in
    // place.
    bar->SetActive(false);
    auto* fill = bar->AddComponent<Autofill>();
    fill->fillImg = bar->AddComponent<Image>();
    fill->totalFillTime = 2.0f;
    bar->SetActive(true);
    screen.Steps(30);
    // 30 frames are 0.5 s of the 2 s, a quarter full.
    EXPECT_NEAR(fill->fillImg->fillAmount, 0.25f, 0.01f);
    // 2.1 s in all, just past the full time, when the bar hides its own node.
    screen.Wait(1.6);
    EXPECT_FALSE(bar->activeSelf());
    bar->SetActive(true);  // starts again from empty
    EXPECT_EQ(fill->fillImg->fillAmount, 0.0f);
}

}  // namespace
}  // namespace halvory::test
