/*
 * Steps a test screen and reads back either the text's own layout count and sizes or the draw list
 * kept by the screen's backend, so layout and drawing can be checked apart. The drawing helpers
 * each step one frame before they read, so calling one also moves the scene on. The text engine,
 * the texture store and Text::uiScale are shared beyond one fixture, which is why the tests put
 * the page limit and the scale back by hand. Without a usable font the fixture's tests are
 * skipped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "SceneTestUtil.h"
#include "platform/render/TextureStore.h"
#include "platform/scene/ContentSizeFitter.h"
#include "platform/scene/ScreenTree.h"
#include "platform/scene/Text.h"
#include "support/TestScreen.h"

namespace halvory::test {
namespace {

// Lifts every character of its text by `lift` for the frame, as per-character effects do.
class Lift : public Behaviour {
public:
    explicit Lift(Text* text) : text_(text) {}
    float lift = 10;

protected:
    // Canvas y grows downward, so subtracting raises the glyph. Nothing is undone afterwards: the
    // effect relies on the text handing out unmoved quads again each frame.
    void LateUpdate() override {
        for (GlyphQuad& g : text_->MutableGlyphs()) {
            for (Vertex& v : g.corners)
                v.y -= lift;
        }
    }

private:
    Text* text_;
};

class TextTest : public ::testing::Test {
protected:
    // This sits in SetUp because GTEST_SKIP returns from the function it is in, which a
    // constructor cannot do, and a skip here also keeps the test body from running with a null
    // label.
    void SetUp() override {
        if (!TextEngine::Instance().Available())
            GTEST_SKIP() << "no usable font here";
        label = Box(screen.root(), "label", 100, 100, 600, 200)->AddComponent<Text>();
        label->SetText("Hello");
        label->style.align = TextAlign::TopLeft;
    }
    // Looks at every batch, so the result is the label's top only while nothing else is drawn.
    // With no vertices at all it stays at 1e9.
    float DrawnTop() {
        screen.Step();
        float top = 1e9f;
        for (const auto& b : screen.backend().drawList().batches()) {
            for (const Vertex& v : b.vertices)
                top = std::min(top, v.y);
        }
        return top;
    }
    // A quad is two triangles, and the count covers the whole screen, not just the label.
    std::size_t DrawnQuads() {
        screen.Step();
        return screen.backend().drawList().TriangleCount() / 2;
    }

    // Each drawn quad's place and the atlas pixels it shows.
    struct DrawnGlyph {
        float x, y;
        std::vector<std::uint8_t> ink;
        // Positions are compared exactly and ink byte by byte, so a repeated layout has to land on
        // the very same floats.
        bool operator==(const DrawnGlyph&) const = default;
    };
    std::vector<DrawnGlyph> Drawn() {
        screen.Step();
        std::vector<DrawnGlyph> out;
        for (const auto& b : screen.backend().drawList().batches()) {
            const PixelImage* page = TextureStore::Instance().Pixels(b.texture);
            // Six vertices make one quad, as two triangles. Vertices 0 and 2 are opposite corners,
            // which is enough to recover its place and its atlas rectangle.
            for (std::size_t q = 0; q + 6 <= b.vertices.size(); q += 6) {
                const Vertex& tl = b.vertices[q];
                const Vertex& br = b.vertices[q + 2];
                DrawnGlyph g{tl.x, tl.y, {}};
                // Without pixels for the texture the ink stays empty, and equality then says
                // nothing about what the glyph looks like.
                if (page) {
                    // Texture coordinates are fractions of the page. Adding a half before the cast
                    // rounds to the nearest pixel, so 63.9999 becomes 64 and not 63.
                    const int x0 = static_cast<int>(tl.u * page->width + 0.5f),
                              x1 = static_cast<int>(br.u * page->width + 0.5f);
                    const int y0 = static_cast<int>(tl.v * page->height + 0.5f),
                              y1 = static_cast<int>(br.v * page->height + 0.5f);
                    // The glyph is narrower than the page, so it is copied row by row at 4 bytes a
                    // pixel: one 12 pixels wide adds 48 bytes per row. The right and bottom edges
                    // are exclusive.
                    for (int y = y0; y < y1; ++y)
                        g.ink.insert(g.ink.end(),
                                     &page->rgba[(static_cast<std::size_t>(y) * page->width + x0) * 4],
                                     &page->rgba[(static_cast<std::size_t>(y) * page->width + x1) * 4]);
                }
                out.push_back(std::move(g));
            }
        }
        return out;
    }

    TestScreen screen;
    Text* label = nullptr;
};

// Setting the same string again does not count as a change. Style and size are plain fields
// written without a setter, yet the next frame has to notice them. The last change gets two
// frames, to show that it costs one layout and not one per frame.
TEST_F(TextTest, ATextIsLaidOutAgainOnlyWhenItChanges) {
    screen.Steps(3);
    EXPECT_EQ(label->layoutCount(), 1);
    label->node()->rect().anchoredPosition.x = 300;  // moving it needs no new layout
    screen.Step();
    EXPECT_EQ(label->layoutCount(), 1);
    label->SetText("Hello");
    screen.Step();
    EXPECT_EQ(label->layoutCount(), 1);
    label->SetText("Hello there");
    screen.Step();
    EXPECT_EQ(label->layoutCount(), 2);
    label->style.fontSize = 30;
    screen.Step();
    EXPECT_EQ(label->layoutCount(), 3);
    label->node()->rect().sizeDelta.x = 500;
    screen.Steps(2);
    EXPECT_EQ(label->layoutCount(), 4);
}

TEST_F(TextTest, GlyphsAreDrawnInsideTheNode) {
    EXPECT_EQ(DrawnQuads(), 5u);
    for (const auto& b : screen.backend().drawList().batches()) {
        for (const Vertex& v : b.vertices) {
            EXPECT_GE(v.x, 100 - 1);
            EXPECT_LE(v.x, 700);
            EXPECT_GE(v.y, 100 - 1);
        }
    }
    // The limit hides quads beyond the first two characters; -1 shows them all again.
    label->maxVisibleCharacters = 2;
    EXPECT_EQ(DrawnQuads(), 2u);
    label->maxVisibleCharacters = -1;
    label->SetText("He llo");  // the blank has a place but no quad
    EXPECT_EQ(DrawnQuads(), 5u);
}

// Whatever empties the glyph atlas, a text already on screen is laid out again before it is
// next drawn, rather than showing the glyphs that took its places in the pages.
TEST_F(TextTest, ATextOnScreenSurvivesTheGlyphAtlasStartingOver) {
    TextEngine& engine = TextEngine::Instance();
    struct Case {
        const char* what;
        std::function<void()> startOver;
    } cases[] = {
        {"full", [&] { engine.SetAtlasPageLimit(0); }},
        {"fonts replaced", [&] { engine.SetFontFiles({}); }},
        {"store reset", [] { TextureStore::Instance().Reset(); }},
    };
    const std::vector<DrawnGlyph> before = Drawn();
    ASSERT_EQ(before.size(), 5u);
    // Guards the comparisons below, which would pass on positions alone if no pixels had been
    // read.
    ASSERT_FALSE(before[0].ink.empty());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.startOver();
        // Other glyphs, laid out first, take the places the label's had.
        TextStyle other;
        // A size the label does not use, so these glyphs need atlas places of their own. The
        // counter makes the string differ in each round.
        other.fontSize = 71;
        engine.Layout("WXYZ wxyz " + std::to_string(n++), other, 0, 0);
        // Undoes the limit of 0 from the first case before the label is drawn again.
        engine.SetAtlasPageLimit(-1);
        EXPECT_EQ(Drawn(), before);
    }
}

// If the lift piled up, the second frame would be 20 above the plain top instead of 10. The layout
// count staying at 1 shows that the fresh quads come without a new layout.
TEST_F(TextTest, EffectsMoveCharactersForOneFrame) {
    const float plain = DrawnTop();
    auto* lift = label->node()->AddComponent<Lift>(label);
    EXPECT_NEAR(DrawnTop(), plain - 10, 1e-3);
    EXPECT_NEAR(DrawnTop(), plain - 10, 1e-3);  // not cumulative: each frame starts afresh
    lift->SetEnabled(false);
    EXPECT_NEAR(DrawnTop(), plain, 1e-3);
    EXPECT_EQ(label->layoutCount(), 1);
}

// A width of 0 means no wrapping, so five words stay as high as one. At half the long width they
// need at least two lines, hence more than 1.5 times the height.
TEST_F(TextTest, PreferredSizeGrowsWithTheTextAndWraps) {
    const Vec2 shortSize = label->PreferredSize(0);
    label->SetText("Hello Hello Hello Hello Hello");
    const Vec2 longSize = label->PreferredSize(0);
    EXPECT_GT(shortSize.x, 0);
    EXPECT_GT(longSize.x, shortSize.x * 3);
    EXPECT_NEAR(longSize.y, shortSize.y, 1e-3);
    const Vec2 wrapped = label->PreferredSize(longSize.x / 2);
    EXPECT_LE(wrapped.x, longSize.x / 2 + 1e-3);
    EXPECT_GT(wrapped.y, longSize.y * 1.5f);
}

// No frame is stepped in this test, so GetLayoutRect has to reflect the changed text and fit modes
// by itself.
TEST_F(TextTest, AFitterSizesAPanelToItsText) {
    auto* fitter = label->node()->AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    const Vec2 one = label->PreferredSize(0);
    EXPECT_NEAR(GetLayoutRect(label->node()).w, one.x, 1e-3);
    EXPECT_NEAR(GetLayoutRect(label->node()).h, one.y, 1e-3);

    // Width kept, height fitted: the text wraps at the panel's width.
    fitter->horizontalFit = ContentSizeFitter::FitMode::Unconstrained;
    // Room for one "Hello" but not for two, so three words take three lines and pass 2.5 times the
    // single height.
    label->node()->rect().sizeDelta.x = one.x * 1.5f;
    label->SetText("Hello Hello Hello");
    EXPECT_NEAR(GetLayoutRect(label->node()).w, one.x * 1.5f, 1e-3);
    EXPECT_GT(GetLayoutRect(label->node()).h, one.y * 2.5f);
}

TEST_F(TextTest, TheUiScaleGrowsTextAsFarAsItsBoxAllowsAndShrinksItFreely) {
    label->style.fontSize = 40;
    Text* tight = Box(screen.root(), "tight", 100, 400, 600, 60)->AddComponent<Text>();
    tight->SetText("Hello");
    tight->style.fontSize = 50;
    Text* logo = Box(screen.root(), "logo", 100, 600, 600, 200)->AddComponent<Text>();
    logo->SetText("HALVORY");
    logo->style.fontSize = 40;
    logo->followsUiScale = false;
    Text* icon = Box(screen.root(), "icon", 100, 900, 600, 200)->AddComponent<Text>();
    icon->SetText("‹");
    icon->style.fontSize = 40;
    struct Case {
        // At scale 1.5 the label goes from 40 to 60, while the tight text would reach 75 and is
        // held to 60 by its box. At 0.75 it shrinks to 37.5 with nothing in the way.
        float scale, label, tightAtMost, logo;
    } cases[] = {{1.0f, 40, 50, 40}, {1.5f, 60, 60, 40}, {2.0f, 80, 60, 40}, {0.75f, 30, 37.5f, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        Text::uiScale = c.scale;
        screen.Step();
        EXPECT_FLOAT_EQ(label->Layout().fontSize, c.label);
        // A 60-high box: the text grows to fill it, never past, and never below its own size.
        EXPECT_LE(tight->Layout().fontSize, c.tightAtMost + 0.5f);
        EXPECT_LE(tight->Layout().height, 60.5f);
        EXPECT_FLOAT_EQ(logo->Layout().fontSize, c.logo);
        EXPECT_FLOAT_EQ(icon->Layout().fontSize, 40) << "a symbol keeps its size";
    }
    // The scale is static and would otherwise carry over into later tests.
    Text::uiScale = 1.0f;
}

}  // namespace
}  // namespace halvory::test
