/*
 * Checks that a canvas keeps its draw list while nothing changes and rebuilds it as soon as
 * something does. A test copies the list shown, makes a change to the scenery, steps and compares.
 * Shown() also compares the kept list with one built from scratch, so a missed change fails even
 * where the test itself expects no difference. Counters of layout passes and lists built show the
 * other half, that a still frame does no such work.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "SceneTestUtil.h"
#include "platform/render/EmojiPainter.h"
#include "platform/render/TextureStore.h"
#include "platform/runtime/Time.h"
#include "platform/scene/Button.h"
#include "platform/scene/CanvasGroup.h"
#include "platform/scene/ContentSizeFitter.h"
#include "platform/scene/HorizontalLayoutGroup.h"
#include "platform/scene/InputField.h"
#include "platform/scene/Text.h"
#include "platform/tween/TweenRunner.h"
#include "platform/tween/Tweens.h"
#include "support/TempDir.h"
#include "support/TestScreen.h"

namespace halvory::test {
namespace {

// Equal means the same batches in the same order with the same vertex bytes. The vertex counts are
// compared before memcmp, which reads as many bytes from y as x has. Being bytewise it is stricter
// than comparing floats: 0 and -0 count as different.
bool SameBatches(const DrawList& a, const DrawList& b) {
    if (a.batches().size() != b.batches().size())
        return false;
    for (std::size_t i = 0; i < a.batches().size(); ++i) {
        const DrawBatch& x = a.batches()[i];
        const DrawBatch& y = b.batches()[i];
        if (x.texture != y.texture || x.greyscale != y.greyscale || x.clipped != y.clipped ||
            !(x.clip == y.clip) || x.vertices.size() != y.vertices.size() ||
            std::memcmp(x.vertices.data(), y.vertices.data(), x.vertices.size() * sizeof(Vertex)) != 0)
            return false;
    }
    return true;
}

// Moves the first character of a text down for the frames it is on.
class Wobble final : public Behaviour {
public:
    Text* text = nullptr;
    bool on = false;
    float by = 5;

protected:
    // Leaves the glyphs untouched while off. When on, the text must be set and have at least one
    // glyph, as at(0) throws on an empty list.
    void LateUpdate() override {
        if (!on)
            return;
        std::vector<GlyphQuad>& glyphs = text->MutableGlyphs();
        for (Vertex& v : glyphs.at(0).corners)
            v.y += by;
    }
};

// A screen with one of each input a frame reads: a row (layout group) of two panels, a
// fitted text, a picture and a button under a canvas group, a picture file kept at its
// aspect, a text field and an effect.
struct Scenery {
    Scenery() {
        // The store is one instance shared by all tests in the process, so a scenery empties it at
        // both ends and leaves no textures to the next.
        TextureStore::Instance().Reset();
        screen.root()->AddComponent<TweenRunner>();
        // Stretched over the root, while the other nodes have fixed places and sizes, so a new
        // canvas size shows here.
        Panel(screen.root(), "backdrop", 0, 0, 0, 0)->rect().Stretch();
        row = Box(screen.root(), "row", 0, 0, 600, 100);
        group = row->AddComponent<HorizontalLayoutGroup>();
        group->spacing = 10;
        left = Panel(row, "left", 0, 0, 100, 100);
        // Both panels are 100 by 100, so without a colour of its own on one of them a swapped
        // order would draw the same vertices.
        Panel(row, "right", 0, 0, 100, 100)->GetComponent<Image>()->color = {1, 0, 0, 1};
        label = Box(screen.root(), "label", 0, 200, 100, 50)->AddComponent<Text>();
        label->SetText("Hello");
        label->node()->AddComponent<ContentSizeFitter>()->horizontalFit =
            ContentSizeFitter::FitMode::PreferredSize;
        Node* faded = Box(screen.root(), "faded", 0, 300, 400, 400);
        fade = faded->AddComponent<CanvasGroup>();
        tile = TextureStore::Instance().Create(64, 64, "tile");
        picture = Panel(faded, "picture", 0, 0, 400, 400)->GetComponent<Image>();
        picture->picture = tile;
        knob = Panel(faded, "knob", 0, 0, 50, 50)->AddComponent<Button>();
        // Twice as wide as high, so keeping the aspect in the 200 by 200 photo gives 200 by 100,
        // and losing the picture's size can show.
        EXPECT_TRUE(EmojiPainter::SavePng(EmojiPainter::Canvas(64, 32, {0, 0, 255, 255}), dir / "wide.png"));
        photoFile = TextureStore::Instance().Load(dir / "wide.png");
        photo = Panel(screen.root(), "photo", 500, 0, 200, 200)->GetComponent<Image>();
        photo->picture = photoFile;
        photo->preserveAspect = true;
        Node* field = Box(screen.root(), "field", 0, 800, 400, 80);
        input = field->AddComponent<InputField>();
        input->textComponent = Box(field, "text", 0, 0, 400, 80)->AddComponent<Text>();
        wobble = screen.root()->AddComponent<Wobble>();
        wobble->text = label;
        // Lets layout and first-frame changes settle, so that a test starts from a list that would
        // be kept.
        screen.Steps(3);
    }
    ~Scenery() { TextureStore::Instance().Reset(); }

    // The list the screen shows, checked against one built from nothing this frame.
    const DrawList& Shown() {
        // This refers to the backend's own list. A test that compares across frames copies it
        // first, or it could end up comparing the list with itself.
        const DrawList& shown = screen.backend().drawList();
        DrawList fresh;
        screen.canvas().BuildDrawListAnew(fresh);
        EXPECT_TRUE(SameBatches(shown, fresh)) << "the list kept is not what this frame draws";
        return shown;
    }

    // Declared before the screen, so the directory holding the picture file is destroyed after it.
    TempDir dir;
    TestScreen screen;
    Node* row = nullptr;
    HorizontalLayoutGroup* group = nullptr;
    Node* left = nullptr;
    Text* label = nullptr;
    CanvasGroup* fade = nullptr;
    TextureId tile = 0;
    Image* picture = nullptr;
    Button* knob = nullptr;
    TextureId photoFile = 0;
    Image* photo = nullptr;
    InputField* input = nullptr;
    Wobble* wobble = nullptr;
};

TEST(UnchangedFrameTest, AnUnchangedFrameKeepsItsListAndLaysNothingOut) {
    Scenery t;
    TestScreen& screen = t.screen;
    const DrawList before = t.Shown();
    // Both counters are read before and after the steps with no Shown() between, as that builds a
    // list of its own.
    const std::uint64_t passes = screen.canvas().layoutPasses();
    const std::uint64_t built = screen.canvas().drawListsBuilt();
    screen.Steps(5);
    EXPECT_EQ(screen.canvas().layoutPasses(), passes);
    EXPECT_EQ(screen.canvas().drawListsBuilt(), built);
    EXPECT_TRUE(SameBatches(t.Shown(), before));
}

// Each change reaches the very next frame, and the frame after it settles again.
TEST(UnchangedFrameTest, EveryKindOfChangeReachesTheNextFrame) {
    struct Case {
        const char* name;
        std::function<void(Scenery&)> change;
    };
    // Many of these are plain field writes, so the frame has to notice them by looking. The two
    // interactable cases have no look of their own; they show through the knob, whose button turns
    // disabled.
    const Case cases[] = {
        {"position", [](Scenery& t) { t.picture->node()->rect().anchoredPosition.y += 7; }},
        {"size", [](Scenery& t) { t.left->rect().sizeDelta.x = 150; }},
        {"anchor",
         [](Scenery& t) {
             t.picture->node()->rect().SetAnchors({0.5f, 0.5f}, {1, 1});
         }},
        {"turn", [](Scenery& t) { t.picture->node()->rect().localEulerAngles.z = 12; }},
        {"active flag", [](Scenery& t) { t.left->SetActive(false); }},
        {"component enabled", [](Scenery& t) { t.picture->SetEnabled(false); }},
        {"sibling order", [](Scenery& t) { t.left->SetAsLastSibling(); }},
        {"new node", [](Scenery& t) { Panel(t.screen.root(), "new", 900, 900, 20, 20); }},
        {"destroyed node", [](Scenery& t) { t.left->Destroy(); }},
        {"text", [](Scenery& t) { t.label->SetText("Hello there"); }},
        {"text style", [](Scenery& t) { t.label->style.fontSize = 30; }},
        {"text colour", [](Scenery& t) { t.label->style.color = Color::White(); }},
        {"visible characters", [](Scenery& t) { t.label->maxVisibleCharacters = 2; }},
        {"colour", [](Scenery& t) { t.picture->color.g = 0.5f; }},
        {"alpha", [](Scenery& t) { t.picture->color.a = 0.5f; }},
        {"group alpha", [](Scenery& t) { t.fade->alpha = 0.25f; }},
        {"group not interactable", [](Scenery& t) { t.fade->interactable = false; }},
        {"new group", [](Scenery& t) { t.knob->node()->AddComponent<CanvasGroup>()->interactable = false; }},
        {"state tint",
         [](Scenery& t) {
             t.picture->SetStateTint({0.5f, 0.5f, 0.5f, 1});
         }},
        {"image", [](Scenery& t) { t.picture->picture = TextureStore::Instance().Create(8, 8); }},
        {"fill",
         [](Scenery& t) {
             t.picture->fillMethod = Image::FillMethod::Horizontal;
             t.picture->fillAmount = 0.5f;
         }},
        {"picture slices", [](Scenery& t) { TextureStore::Instance().SetSliceBorder(t.tile, 8); }},
        {"picture fails to decode",
         [](Scenery& t) { TextureStore::Instance().ReportFailure(t.photoFile, "broken"); }},
        {"layout group", [](Scenery& t) { t.group->spacing = 40; }},
        {"fitter",
         [](Scenery& t) {
             t.label->node()->GetComponent<ContentSizeFitter>()->verticalFit =
                 ContentSizeFitter::FitMode::PreferredSize;
         }},
        {"canvas size",
         [](Scenery& t) {
             t.screen.canvas().size = {1000, 1920};
         }},
        {"text effect", [](Scenery& t) { t.wobble->on = true; }},
        {"caret", [](Scenery& t) { t.input->ActivateInputField(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenery t;
        const DrawList before = t.Shown();
        c.change(t);
        t.screen.Step();
        EXPECT_FALSE(SameBatches(t.Shown(), before)) << "the change did not show";
        // Two steps to settle, then one that must build nothing. That covers the wobble too: it
        // still moves the glyph each frame, but by the same amount, so the result is unchanged.
        t.screen.Steps(2);
        const std::uint64_t built = t.screen.canvas().drawListsBuilt();
        t.screen.Step();
        EXPECT_EQ(t.screen.canvas().drawListsBuilt(), built) << "the frame after did not settle";
        // Called for its check against a fresh list.
        t.Shown();
    }
}

// Values a tween moves, a text effect that stops and a blinking caret are changes too.
TEST(UnchangedFrameTest, ChangesOverTimeShowInEveryFrameTheyMakeAndStopWithThem) {
    Scenery t;
    TestScreen& screen = t.screen;
    Node* left = t.left;
    Wobble* wobble = t.wobble;
    InputField* input = t.input;
    // The return type is spelled out because the lambda would otherwise return a copy of the list.
    auto Shown = [&t]() -> const DrawList& { return t.Shown(); };

    // Every frame in which the tween moves the value draws it, and only those.
    Tweens::Scale(left, 2.0f, 0.5f);
    DrawList last = Shown();
    Vec3 scale = left->rect().localScale;
    int moved = 0;
    for (int i = 0; i < 40; ++i) {
        screen.Step();
        const bool valueMoved = !(left->rect().localScale == scale);
        scale = left->rect().localScale;
        moved += valueMoved;
        // Checked both ways: a moved value must draw differently, and a still one must draw the
        // same.
        EXPECT_EQ(!SameBatches(Shown(), last), valueMoved) << "frame " << i;
        last = Shown();
    }
    // Guards against a tween that never ran, when still frames with equal lists would pass all 40
    // times.
    EXPECT_GE(moved, 25);

    wobble->on = true;
    screen.Step();
    const DrawList wobbled = Shown();
    wobble->by = 9;
    screen.Step();
    EXPECT_FALSE(SameBatches(Shown(), wobbled)) << "the effect's second move did not show";
    wobble->on = false;
    screen.Step();
    EXPECT_FALSE(SameBatches(Shown(), wobbled)) << "the glyphs stayed moved after the effect stopped";

    // At rate 1 the caret is lit for half a second and dark for the next: off 0.6 after it
    // appears, back at about 1.1. Its one quad accounts for the 2 triangles.
    input->caretBlinkRate = 1;
    input->ActivateInputField();
    screen.Step();
    const std::size_t lit = Shown().TriangleCount();
    screen.Wait(0.6);
    EXPECT_EQ(Shown().TriangleCount(), lit - 2) << "the caret did not blink off";
    screen.Wait(0.5);
    EXPECT_EQ(Shown().TriangleCount(), lit);
}

}  // namespace
}  // namespace halvory::test
