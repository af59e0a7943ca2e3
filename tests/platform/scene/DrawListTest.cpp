/*
 * Checks the list of textured triangles that a canvas hands to the render backend. Most tests
 * build a small tree of images under the screen root, step one frame, and read the batches back to
 * compare their order, clip, colour, extent and texture coordinates with values worked out by
 * hand. Positions are canvas units with y growing downwards, and a plain picture is one quad of
 * six vertices. The last test fills DrawList objects directly, without a scene, to check clearing
 * and copying.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "SceneTestUtil.h"
#include "platform/render/TextureStore.h"
#include "platform/scene/CanvasGroup.h"
#include "platform/scene/Image.h"
#include "platform/scene/RectMask.h"
#include "support/TestScreen.h"

namespace halvory::test {
namespace {

// Relies on Panel putting an Image on the node, since the component is used without a check. The
// position is relative to the parent, and the returned image lets a test change its fields before
// the next frame.
Image* Picture(Node* parent, const char* name, TextureId id, float x, float y, float w, float h) {
    auto* image = Panel(parent, name, x, y, w, h)->GetComponent<Image>();
    image->picture = id;
    return image;
}

// Gives one texture id per batch in drawing order, so neighbouring pictures merged into one batch
// show up as a single entry.
std::vector<TextureId> Order(const DrawList& list) {
    std::vector<TextureId> out;
    for (const auto& b : list.batches())
        out.push_back(b.texture);
    return out;
}

// Takes the smallest box around all vertices, whatever their order or the number of triangles. The
// limits start inside out so that the first vertex replaces them; a batch without vertices would
// give a negative size, so callers need a batch that has some.
RectF Extent(const DrawBatch& batch) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Vertex& v : batch.vertices) {
        x0 = std::min(x0, v.x);
        y0 = std::min(y0, v.y);
        x1 = std::max(x1, v.x);
        y1 = std::max(y1, v.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

class DrawListTest : public ::testing::Test {
protected:
    // Steps the screen first, so changes made to the scene since the last call are in the list. It
    // returns a reference into the backend, not a snapshot: a list kept from an earlier call is
    // not a record of that earlier frame.
    const DrawList& Frame() {
        screen.Step();
        return screen.backend().drawList();
    }
    TestScreen screen;
};

TEST_F(DrawListTest, TreeOrderPutsChildrenOverParentsAndLaterSiblingsOverEarlier) {
    Image* a = Picture(screen.root(), "a", 1, 0, 0, 100, 100);
    Picture(a->node(), "a1", 2, 0, 0, 10, 10);
    Picture(a->node(), "a2", 3, 0, 0, 10, 10);
    Image* b = Picture(screen.root(), "b", 4, 0, 0, 100, 100);
    EXPECT_EQ(Order(Frame()), (std::vector<TextureId>{1, 2, 3, 4}));
    // b moves under a, and a2 moves before a1. Child 0 of a is then a2, so texture 3 is the one
    // that disappears, leaving 4, 1, 2: three quads, six triangles.
    b->node()->SetAsFirstSibling();
    a->node()->GetChild(1)->SetAsFirstSibling();
    a->node()->GetChild(0)->SetActive(false);
    EXPECT_EQ(Order(Frame()), (std::vector<TextureId>{4, 1, 2}));
    EXPECT_EQ(Frame().TriangleCount(), 6u);
}

TEST_F(DrawListTest, NeighboursSharingATextureShareABatch) {
    Picture(screen.root(), "a", 7, 0, 0, 10, 10);
    // The texture is the same as before, but the greyscale flag differs, and a batch has one flag
    // for all its vertices. So a stands alone while b and c merge into 2 x 6 = 12 vertices.
    Picture(screen.root(), "b", 7, 20, 0, 10, 10)->greyscale = true;
    Picture(screen.root(), "c", 7, 40, 0, 10, 10)->greyscale = true;
    const DrawList& list = Frame();
    ASSERT_EQ(list.batches().size(), 2u);
    EXPECT_FALSE(list.batches()[0].greyscale);
    EXPECT_TRUE(list.batches()[1].greyscale);
    EXPECT_EQ(list.batches()[1].vertices.size(), 12u);
}

TEST_F(DrawListTest, MasksClipAndCullTheirSubtree) {
    Image* window = Picture(screen.root(), "window", 1, 100, 100, 200, 200);
    window->node()->AddComponent<RectMask>();
    Picture(window->node(), "inside", 2, 10, 10, 50, 50);
    // The offset counts from the window, so this picture starts at 600, 600 on the canvas, well
    // past the mask's far edge at 300, 300.
    Picture(window->node(), "outside", 3, 500, 500, 50, 50);
    Picture(screen.root(), "after", 4, 0, 0, 10, 10);
    const DrawList& list = Frame();
    EXPECT_EQ(Order(list), (std::vector<TextureId>{1, 2, 4}));  // the one outside is not even sent
    EXPECT_FALSE(list.batches()[0].clipped);                    // a mask clips what is inside, not itself
    ASSERT_TRUE(list.batches()[1].clipped);
    EXPECT_EQ(list.batches()[1].clip, (RectF{100, 100, 200, 200}));
    EXPECT_FALSE(list.batches()[2].clipped);
}

TEST_F(DrawListTest, CanvasGroupsFadeTheirSubtree) {
    Image* a = Picture(screen.root(), "a", 1, 0, 0, 10, 10);
    a->color = {1, 0, 0, 0.5f};
    Picture(a->node(), "child", 2, 0, 0, 10, 10);
    auto* group = a->node()->AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    const DrawList& list = Frame();
    ASSERT_EQ(list.batches().size(), 2u);
    // The group's alpha multiplies the image's own: 0.5 x 0.5 x 255 = 63.75, rounded to 64. The
    // child has full alpha of its own, so 0.5 x 255 = 127.5 becomes 128. The group also fades the
    // node it sits on, not just the children.
    EXPECT_EQ(list.batches()[0].vertices[0].color, (Color32{255, 0, 0, 64}));
    EXPECT_EQ(list.batches()[1].vertices[0].color, (Color32{255, 255, 255, 128}));
    // At zero alpha the quads are left out of the list altogether instead of being sent fully
    // transparent.
    group->alpha = 0;
    EXPECT_EQ(Frame().TriangleCount(), 0u);
}

TEST_F(DrawListTest, LinearFillsCropFromTheirOrigin) {
    Image* bar = Picture(screen.root(), "bar", 1, 100, 100, 400, 40);
    bar->fillAmount = 0.25f;
    // A quarter of the 400 x 40 bar is 100 wide or 10 high. Filled from the right it starts at 100
    // + 400 - 100 = 400 with u from 0.75; filled from the bottom it starts at 100 + 40 - 10 = 130
    // with v from 0.75. The texture is cropped along with the box, not squeezed into it.
    struct Case {
        Image::FillMethod method;
        int origin;
        RectF extent;
        RectF uv;
    } cases[] = {
        {Image::FillMethod::Horizontal, Image::Left, {100, 100, 100, 40}, {0, 0, 0.25f, 1}},
        {Image::FillMethod::Horizontal, Image::Right, {400, 100, 100, 40}, {0.75f, 0, 0.25f, 1}},
        {Image::FillMethod::Vertical, Image::Bottom, {100, 130, 400, 10}, {0, 0.75f, 1, 0.25f}},
        {Image::FillMethod::Vertical, Image::Top, {100, 100, 400, 10}, {0, 0, 1, 0.25f}},
    };
    for (const auto& c : cases) {
        bar->fillMethod = c.method;
        bar->fillOrigin = c.origin;
        const DrawList& list = Frame();
        ASSERT_EQ(list.batches().size(), 1u);
        ExpectRect(Extent(list.batches()[0]), c.extent.x, c.extent.y, c.extent.w, c.extent.h);
        const Vertex& first = list.batches()[0].vertices[0];  // top-left corner
        const Vertex& third = list.batches()[0].vertices[2];  // bottom-right
        EXPECT_NEAR(first.u, c.uv.x, 1e-5);
        EXPECT_NEAR(first.v, c.uv.y, 1e-5);
        EXPECT_NEAR(third.u, c.uv.x + c.uv.w, 1e-5);
        EXPECT_NEAR(third.v, c.uv.y + c.uv.h, 1e-5);
    }
    bar->fillAmount = 0;
    EXPECT_EQ(Frame().TriangleCount(), 0u);
}

TEST_F(DrawListTest, RadialFillIsAFanAlongTheEdge) {
    Image* dial = Picture(screen.root(), "dial", 1, 0, 0, 200, 100);
    dial->fillMethod = Image::FillMethod::Radial360;
    // The fan runs from the centre to points on the rectangle's edge and gains a triangle at each
    // corner it passes: a full turn from the bottom middle passes four corners, hence five
    // triangles. Angles are measured as if the rectangle were square: an eighth of a turn from the
    // top ends exactly in the corner at x = 200, although a true 45 degrees in a 200 x 100 box
    // would meet the top edge at x = 150.
    struct Case {
        float amount;
        int origin;
        bool clockwise;
        std::size_t triangles;
        RectF extent;
    } cases[] = {
        {1.0f, Image::RadialBottom, true, 5, {0, 0, 200, 100}},
        {0.25f, Image::RadialBottom, true, 2, {0, 50, 100, 50}},  // bottom round to the left
        {0.25f, Image::RadialBottom, false, 2, {100, 50, 100, 50}},
        {0.125f, Image::RadialTop, true, 1, {100, 0, 100, 50}},  // a single triangle to the corner
        {0.5f, Image::RadialLeft, true, 3, {0, 0, 200, 50}},     // the top half
        {0.75f, Image::RadialRight, true, 4, {0, 0, 200, 100}},  // right, down, round to the top
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        dial->fillAmount = c.amount;
        dial->fillOrigin = c.origin;
        dial->fillClockwise = c.clockwise;
        const DrawList& list = Frame();
        EXPECT_EQ(list.TriangleCount(), c.triangles);
        ASSERT_FALSE(list.batches().empty());
        ExpectRect(Extent(list.batches()[0]), c.extent.x, c.extent.y, c.extent.w, c.extent.h, 1e-2f);
        EXPECT_NEAR(list.batches()[0].vertices[0].x, 100, 1e-3);  // every triangle starts at the centre
        EXPECT_NEAR(list.batches()[0].vertices[0].u, 0.5f, 1e-5);
    }
}

TEST_F(DrawListTest, TurnedImagesAreDrawnTurned) {
    Image* card = Picture(screen.root(), "card", 1, 0, 0, 200, 100);
    card->node()->rect().pivot = {0.5f, 0.5f};
    // Set after the pivot, because the position says where the pivot lies. The box is centred on
    // 500, 500, and the quarter turn swaps its sides to 100 x 200, spanning 450 to 550 across and
    // 400 to 600 down.
    card->node()->rect().anchoredPosition = {500, 500};
    card->node()->rect().localEulerAngles = {0, 0, 90};
    const DrawList& list = Frame();
    ExpectRect(Extent(list.batches()[0]), 450, 400, 100, 200);
}

TEST_F(DrawListTest, PreserveAspectFitsThePictureByThePivot) {
    const TextureId wide = TextureStore::Instance().Create(200, 100, "wide");
    Image* image = Picture(screen.root(), "image", wide, 0, 0, 400, 400);
    image->node()->rect().pivot = {0.5f, 0.5f};
    image->node()->rect().anchoredPosition = {200, 200};
    ExpectRect(Extent(Frame().batches()[0]), 0, 0, 400, 400);
    image->preserveAspect = true;
    // A 2:1 picture in a 400 x 400 box becomes 400 x 200, which leaves 200 units of height over.
    // The pivot shares them out: at 0.5 half goes above, so y = 100; at 1 all of it does, so y =
    // 200.
    ExpectRect(Extent(Frame().batches()[0]), 0, 100, 400, 200);
    image->node()->rect().pivot = {0, 1};  // kept to the bottom
    image->node()->rect().anchoredPosition = {0, 400};
    ExpectRect(Extent(Frame().batches()[0]), 0, 200, 400, 200);
    image->SetNativeSize();
    EXPECT_EQ(image->node()->rect().sizeDelta, (Vec2{200, 100}));
}

TEST_F(DrawListTest, ANineSlicePictureKeepsItsCornersAndStretchesTheRest) {
    // 12 x 12 pixels, corners 4 a side: uv 0, 1/3, 2/3, 1 both ways.
    const TextureId box = TextureStore::Instance().Create(12, 12, "slices");
    TextureStore::Instance().SetSliceBorder(box, 4);
    Image* image = Picture(screen.root(), "box", box, 100, 100, 400, 40);
    // Cuts the drawn vertices back into quads of six and takes the box of each on the canvas and
    // in the texture. The loop tests i + 5 against the size because subtracting from an unsigned
    // size could wrap on a short batch.
    auto pieces = [&] {
        std::vector<std::pair<RectF, RectF>> out;  // canvas rect, uv rect
        const DrawList& list = Frame();
        for (const auto& b : list.batches()) {
            for (std::size_t i = 0; i + 5 < b.vertices.size(); i += 6) {
                float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f, u0 = 1e9f, v0 = 1e9f, u1 = -1e9f,
                      v1 = -1e9f;
                for (std::size_t k = i; k < i + 6; ++k) {
                    const Vertex& v = b.vertices[k];
                    x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y),
                    y1 = std::max(y1, v.y);
                    u0 = std::min(u0, v.u), u1 = std::max(u1, v.u), v0 = std::min(v0, v.v),
                    v1 = std::max(v1, v.v);
                }
                out.push_back({{x0, y0, x1 - x0, y1 - y0}, {u0, v0, u1 - u0, v1 - v0}});
            }
        }
        return out;
    };
    auto all = pieces();
    // The pieces come row by row from the top left, so index 4 is the middle and 8 the
    // bottom-right corner. The middle measures 400 - 2 x 4 = 392 by 40 - 2 x 4 = 32.
    ASSERT_EQ(all.size(), 9u);
    ExpectRect(all[0].first, 100, 100, 4, 4);  // top-left corner at one unit a pixel
    EXPECT_NEAR(all[0].second.w, 1.0f / 3, 1e-5);
    ExpectRect(all[4].first, 104, 104, 392, 32);  // the middle stretched
    EXPECT_NEAR(all[4].second.x, 1.0f / 3, 1e-5);
    EXPECT_NEAR(all[4].second.w, 1.0f / 3, 1e-5);
    ExpectRect(all[8].first, 496, 136, 4, 4);

    // A fill cuts the pieces at its edge; the right corners are not reached.
    image->fillMethod = Image::FillMethod::Horizontal;
    // The fill ends at x = 300. The left column stays whole, the middle one is cut from 392 to 196
    // and so shows half of its third of the texture, 1/6; two columns of three rows remain.
    image->fillAmount = 0.5f;
    all = pieces();
    ASSERT_EQ(all.size(), 6u);
    ExpectRect(all[1].first, 104, 100, 196, 4);
    EXPECT_NEAR(all[1].second.w, 1.0f / 6, 1e-5);

    // Smaller than two corners: they share the rectangle out.
    image->fillMethod = Image::FillMethod::None;
    // Two corners of 4 do not fit into a width of 6, so each gets 3 and the middle column
    // vanishes. The height of 40 has room, so the corners stay 4 high.
    image->node()->rect().sizeDelta = {6, 40};
    all = pieces();
    ASSERT_EQ(all.size(), 6u) << "no middle column left";
    ExpectRect(all[0].first, 100, 100, 3, 4);
    image->preserveAspect = true;  // nine slices fit any rectangle
    // Fitting the square 12 x 12 texture by its aspect would give 6 x 6 here; the full 6 x 40
    // shows that the setting has no effect on a sliced picture.
    ExpectRect(Extent(Frame().batches()[0]), 100, 100, 6, 40);
}

TEST_F(DrawListTest, NodesAboveTheCanvasDrawNothing) {
    // This node hangs in the scene but not under the canvas root, so the walk that builds the list
    // does not reach it.
    Node* outside = screen.scene().CreateNode("outside");
    outside->AddComponent<Image>();
    EXPECT_EQ(Frame().TriangleCount(), 0u);
}

TEST(DrawListReuse, AListBuiltAgainOrCopiedOverHoldsOnlyItsNewBatches) {
    const RectF whole{0, 0, 1, 1}, clip{0, 0, 50, 50};
    DrawList list;
    // The first batch gets the greyscale flag and a clip, so anything left over after Clear would
    // show in the batch built next. The two quads with texture 2 match in texture, flag and clip.
    list.AddQuad(1, true, &clip, {0, 0, 10, 10}, whole, {255, 0, 0, 255});
    list.AddQuad(2, false, nullptr, {0, 0, 10, 10}, whole, {0, 255, 0, 255});
    list.AddQuad(2, false, nullptr, {10, 0, 10, 10}, whole, {0, 255, 0, 255});
    list.Clear();
    EXPECT_TRUE(list.batches().empty());
    // Rebuilt from the emptied batches: nothing of their old texture, material, clip or vertices.
    list.AddQuad(3, false, nullptr, {5, 5, 10, 10}, whole, {0, 0, 255, 255});
    ASSERT_EQ(list.batches().size(), 1u);
    const DrawBatch& b = list.batches()[0];
    EXPECT_EQ(b.texture, 3u);
    EXPECT_FALSE(b.greyscale);
    EXPECT_FALSE(b.clipped);
    EXPECT_EQ(b.vertices.size(), 6u);
    EXPECT_EQ(list.TriangleCount(), 2u);

    // Copied over a longer and over a shorter list: equal to the source either way.
    DrawList longer, shorter;
    for (TextureId t = 1; t <= 4; ++t)
        longer.AddQuad(t, false, nullptr, {0, 0, 1, 1}, whole, {1, 1, 1, 1});
    // Here four batches shrink to one; the next line grows an empty list to one, copying from a
    // list that was itself just copied over.
    longer = list;
    shorter = longer;
    for (const DrawList* copy : {&longer, &shorter}) {
        ASSERT_EQ(copy->batches().size(), 1u);
        EXPECT_EQ(copy->batches()[0].texture, 3u);
        EXPECT_EQ(copy->batches()[0].vertices.size(), 6u);
    }
    // Adding to the copy must leave the source at one batch, so the two may not share storage.
    longer.AddQuad(5, false, nullptr, {0, 0, 1, 1}, whole, {1, 1, 1, 1});
    EXPECT_EQ(longer.batches().size(), 2u);
    EXPECT_EQ(list.batches().size(), 1u) << "copies are independent";
}

}  // namespace
}  // namespace halvory::test
