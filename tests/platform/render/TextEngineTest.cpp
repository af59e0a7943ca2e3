#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/log/Log.h"
#include "platform/render/TextLayout.h"
#include "platform/render/TextureStore.h"
#include "platform/runtime/Vec.h"
#include "platform/text/Utf8.h"

namespace halvory {
namespace {

class TextEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_.SetFontFiles({});
        ASSERT_TRUE(engine_.Available()) << "DejaVu Sans must be installed (scripts/install-deps)";
        style_.fontSize = 48;
        style_.color = Color::Black();
        style_.align = TextAlign::TopLeft;
    }
    void TearDown() override {
        engine_.SetFontFiles({});
        engine_.SetShaping(true);
    }

    float Width(std::string_view text) {
        float w = 0, h = 0;
        // The 0 sets no width limit, so the text is measured on a single line.
        engine_.PreferredSize(text, style_, 0, &w, &h);
        return w;
    }
    // Lines of the glyphs of `c`, in order.
    static std::vector<int> LinesOf(const TextLayoutResult& r, char32_t c) {
        std::vector<int> lines;
        for (const GlyphQuad& g : r.glyphs)
            if (g.codepoint == c)
                lines.push_back(g.line);
        return lines;
    }
    static float MinX(const TextLayoutResult& r) {
        // Starts beyond any real position, so the first visible glyph replaces it. Corner 0 is a
        // quad's top left and corner 2 its bottom right, which the four helpers rely on.
        float x = 1e9f;
        for (const GlyphQuad& g : r.glyphs)
            if (g.visible)
                x = std::min(x, g.corners[0].x);
        return x;
    }
    static float MaxX(const TextLayoutResult& r) {
        float x = -1e9f;
        for (const GlyphQuad& g : r.glyphs)
            if (g.visible)
                x = std::max(x, g.corners[2].x);
        return x;
    }
    static float MinY(const TextLayoutResult& r) {
        float y = 1e9f;
        for (const GlyphQuad& g : r.glyphs)
            if (g.visible)
                y = std::min(y, g.corners[0].y);
        return y;
    }
    static float MaxY(const TextLayoutResult& r) {
        float y = -1e9f;
        for (const GlyphQuad& g : r.glyphs)
            if (g.visible)
                y = std::max(y, g.corners[2].y);
        return y;
    }

    TextEngine& engine_ = TextEngine::Instance();
    TextStyle style_;
};

TEST_F(TextEngineTest, WrapsAtBlanksAndHardBreaks) {
    const float two = Width("aaa bbb");
    ASSERT_GT(two, Width("aaa"));
    const auto& wrapped = engine_.Layout("aaa bbb ccc", style_, two + 1, 0);
    EXPECT_EQ(wrapped.lineCount, 2);
    EXPECT_EQ(LinesOf(wrapped, 'b'), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(LinesOf(wrapped, 'c'), (std::vector<int>{1, 1, 1}));
    EXPECT_LE(wrapped.width, two + 1);

    const auto& single = engine_.Layout("aaa bbb ccc", style_, 0, 0);
    EXPECT_EQ(single.lineCount, 1);

    // A word wider than the box breaks between its characters rather than overflowing.
    const auto& narrow = engine_.Layout("aaaaaaaa", style_, Width("aaa") + 1, 0);
    EXPECT_EQ(narrow.lineCount, 3);
    EXPECT_LE(narrow.width, Width("aaa") + 1);

    const auto& hard = engine_.Layout("a\nb\n\nc", style_, 0, 0);
    EXPECT_EQ(hard.lineCount, 4);
    EXPECT_EQ(LinesOf(hard, 'b'), (std::vector<int>{1}));
    EXPECT_EQ(LinesOf(hard, 'c'), (std::vector<int>{3}));
    EXPECT_NEAR(hard.height, 4 * hard.lineHeight, 0.5f);
    // Line breaks are not characters: indices run on over them.
    ASSERT_EQ(hard.glyphs.size(), 3u);
    EXPECT_EQ(hard.glyphs[2].charIndex, 2);
}

TEST_F(TextEngineTest, NoBreakSpaceKeepsWordsTogether) {
    // The asserts pin the box between two widths: either pair of words fits, all three do not. A
    // plain blank thus breaks before "bbb", while U+00A0 makes "aaa" and "bbb" move down as one.
    const float box = Width("aaa bbb") + 5;
    ASSERT_LT(Width("xx aaa"), box);
    ASSERT_LT(box, Width("xx aaa bbb"));
    const auto& plain = engine_.Layout("xx aaa bbb", style_, box, 0);
    EXPECT_EQ(LinesOf(plain, 'a'), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(LinesOf(plain, 'b'), (std::vector<int>{1, 1, 1}));
    const auto& joined = engine_.Layout("xx aaa\u00A0bbb", style_, box, 0);
    EXPECT_EQ(LinesOf(joined, 'a'), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(LinesOf(joined, 'b'), (std::vector<int>{1, 1, 1}));
}

TEST_F(TextEngineTest, AlignsInTheBox) {
    const float boxW = 1000, boxH = 500;
    struct {
        TextAlign align;
        float x, y;  // 0 start, 0.5 middle, 1 end
    } cases[] = {
        {TextAlign::TopLeft, 0, 0},    {TextAlign::Top, 0.5f, 0},       {TextAlign::TopRight, 1, 0},
        {TextAlign::Left, 0, 0.5f},    {TextAlign::Center, 0.5f, 0.5f}, {TextAlign::Right, 1, 0.5f},
        {TextAlign::BottomLeft, 0, 1}, {TextAlign::Bottom, 0.5f, 1},    {TextAlign::BottomRight, 1, 1},
    };
    for (const auto& c : cases) {
        style_.align = c.align;
        // The free space on both sides is split in the ratio x or y. With 100-unit text centred in
        // 1000, left and right are 450 each, and 450 = 900 x 0.5. At 0 or 1, one side has to be
        // close to zero.
        const auto& r = engine_.Layout("Hmm", style_, boxW, boxH);
        // Side bearings and the line box's leading are a few units; the free space is hundreds.
        const float left = MinX(r), right = boxW - MaxX(r);
        EXPECT_NEAR(left, (left + right) * c.x, 8) << static_cast<int>(c.align);
        const float top = MinY(r), bottom = boxH - MaxY(r);
        // The vertical slack is larger because the ink of "Hmm" fills only part of the line's
        // height.
        EXPECT_NEAR(top, (top + bottom) * c.y, r.lineHeight * 0.4f) << static_cast<int>(c.align);
    }
}

TEST_F(TextEngineTest, PreferredSizeAndAutoSize) {
    float w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    engine_.PreferredSize("one two three four", style_, 0, &w1, &h1);
    engine_.PreferredSize("one two three four", style_, w1 / 2, &w2, &h2);
    EXPECT_GT(w1, 0);
    // Even an empty text reports a line height, which is used here as the height of one line.
    EXPECT_NEAR(h1, engine_.Layout("", style_, 0, 0).lineHeight, 0.5f);
    EXPECT_LE(w2, w1 / 2);
    // Half the width cannot hold the text on one line, so at least two lines are needed.
    EXPECT_GE(h2, 2 * h1 - 0.5f);
    // Kerning: "AV" is narrower than its letters set apart.
    EXPECT_LT(Width("AV"), Width("A") + Width("V"));
    // <size> scales the glyphs of its run.
    const auto& sized = engine_.Layout("<size=200%>H</size>H", style_, 0, 0);
    ASSERT_EQ(sized.glyphs.size(), 2u);
    // Both glyphs are the letter H, so the ratio of their heights is the ratio of their sizes.
    const float big = sized.glyphs[0].corners[2].y - sized.glyphs[0].corners[0].y;
    const float small = sized.glyphs[1].corners[2].y - sized.glyphs[1].corners[0].y;
    EXPECT_NEAR(big / small, 2.0f, 0.15f);

    style_.autoSize = true;
    style_.minFontSize = 12;
    // With wrapping off, the only way to fit half the width is a smaller font.
    style_.wrap = false;
    const auto& shrunk = engine_.Layout("a rather long line of text", style_, w1 / 2, 200);
    EXPECT_LT(shrunk.fontSize, 48);
    EXPECT_GE(shrunk.fontSize, 12);
    EXPECT_LE(shrunk.width, w1 / 2 + 0.01f);
    // 300 wide letters cannot fit into 100 units even at the minimum, so the size stops at 12 and
    // the text is left to overflow.
    const auto& floor = engine_.Layout(std::string(300, 'W'), style_, 100, 100);
    EXPECT_EQ(floor.fontSize, 12);
    // Auto size only shrinks: a box with room to spare keeps the style's 48.
    const auto& roomy = engine_.Layout("fits", style_, 1000, 1000);
    EXPECT_EQ(roomy.fontSize, 48);
}

TEST_F(TextEngineTest, ColoursAndEmojiFallback) {
    style_.color = Color::From32({10, 20, 30, 255});
    const auto& r = engine_.Layout(
        "a<color=#FF0000>b</color>\U0001F600<sprite name=\"TI_Heart\" color=#FF5353>", style_, 0, 0);
    // Tags produce no glyphs of their own, but the sprite counts as one character: a, b, emoji,
    // heart have indices 0 to 3.
    ASSERT_EQ(r.glyphs.size(), 4u);
    EXPECT_EQ(r.glyphs[0].corners[0].color, (Color32{10, 20, 30, 255}));
    EXPECT_EQ(r.glyphs[1].corners[0].color, (Color32{255, 0, 0, 255}));
    EXPECT_FALSE(r.glyphs[0].colorGlyph);

    const GlyphQuad& emoji = r.glyphs[2];
    EXPECT_TRUE(emoji.colorGlyph);
    EXPECT_TRUE(emoji.visible);
    // The vertex colour multiplies the texture, so an emoji gets white to keep its own colours and
    // ignores the style's colour. The sprite below does take the colour from its tag.
    EXPECT_EQ(emoji.corners[0].color, (Color32{255, 255, 255, 255}));
    const GlyphQuad& heart = r.glyphs[3];
    EXPECT_TRUE(heart.isSprite);
    EXPECT_TRUE(heart.colorGlyph);
    EXPECT_EQ(heart.corners[0].color, (Color32{0xFF, 0x53, 0x53, 0xFF}));
    EXPECT_EQ(heart.charIndex, 3);

    // The emoji's atlas pixels are in colour, not a white mask.
    const PixelImage* atlas = TextureStore::Instance().Pixels(emoji.texture);
    ASSERT_NE(atlas, nullptr);
    // Texture coordinates run from 0 to 1, so multiplying by the atlas size gives the emoji's
    // pixel rectangle.
    const int x0 = static_cast<int>(emoji.corners[0].u * atlas->width),
              x1 = static_cast<int>(emoji.corners[2].u * atlas->width);
    const int y0 = static_cast<int>(emoji.corners[0].v * atlas->height),
              y1 = static_cast<int>(emoji.corners[2].v * atlas->height);
    int coloured = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t* p = &atlas->rgba[(static_cast<std::size_t>(y) * atlas->width + x) * 4];
            // Counts nearly opaque pixels whose channels differ. A white mask has equal channels
            // throughout and would give zero.
            if (p[3] > 200 && (p[0] != p[1] || p[1] != p[2]))
                ++coloured;
        }
    EXPECT_GT(coloured, (x1 - x0) * (y1 - y0) / 4);
    // Roughly one em: the emoji takes the size of the text around it.
    EXPECT_NEAR(emoji.corners[2].x - emoji.corners[0].x, 48, 16);

    // A text-presentation character turns into the emoji with U+FE0F.
    const auto& plainHeart = engine_.Layout("\u2764", style_, 0, 0);
    // plainHeart is still read after this second call, so a result returned by reference has to
    // stay valid while another text is laid out.
    const auto& emojiHeart = engine_.Layout("\u2764\uFE0F", style_, 0, 0);
    ASSERT_EQ(plainHeart.glyphs.size(), 1u);
    ASSERT_EQ(emojiHeart.glyphs.size(), 1u);
    EXPECT_FALSE(plainHeart.glyphs[0].colorGlyph);
    EXPECT_TRUE(emojiHeart.glyphs[0].colorGlyph);
}

TEST_F(TextEngineTest, UnchangedTextIsNotLaidOutAgain) {
    // The counters run on over all tests in the process, so only their differences mean anything.
    const auto before = engine_.GetStats();
    engine_.Layout("cache me", style_, 400, 100);
    const auto first = engine_.GetStats();
    EXPECT_EQ(first.layouts, before.layouts + 1);
    // Same text, style and box, so the result comes from the cache without layout or rasterising.
    engine_.Layout("cache me", style_, 400, 100);
    const auto second = engine_.GetStats();
    EXPECT_EQ(second.layouts, first.layouts);
    EXPECT_EQ(second.cacheHits, first.cacheHits + 1);
    EXPECT_EQ(second.glyphsRasterised, first.glyphsRasterised);
    engine_.Layout("cache me", style_, 401, 100);  // another box is another layout
    EXPECT_EQ(engine_.GetStats().layouts, first.layouts + 1);
    // A store reset takes the atlas with it: glyphs come back rather than pointing at nothing.
    TextureStore::Instance().Reset();
    // Asks for the very text, style and box that were cached before the reset. Handing back the
    // old quads unchanged would leave them naming a texture that is gone.
    const auto& again = engine_.Layout("cache me", style_, 400, 100);
    ASSERT_FALSE(again.glyphs.empty());
    EXPECT_NE(TextureStore::Instance().Pixels(again.glyphs[0].texture), nullptr);
}

TEST_F(TextEngineTest, GlyphsDrawnAgainAfterTheFontsOwnCacheWentAreTheSame) {
    // The fonts stay open across a store reset, so the second layout draws every glyph again
    // from fonts whose glyph cache was emptied after each glyph; the first one drew its first
    // glyphs from freshly opened fonts.
    style_.fontSize = 61;  // a size no other test opens
    const std::string text = "Wq\u00E9 7\U0001F600";
    struct Drawn {
        std::vector<Vertex> corners;
        std::vector<std::vector<std::uint8_t>> ink;
    };
    const auto draw = [&] {
        Drawn d;
        for (const GlyphQuad& g : engine_.Layout(text, style_, 800, 200).glyphs) {
            if (!g.visible)
                continue;
            d.corners.insert(d.corners.end(), g.corners, g.corners + 4);
            const PixelImage* page = TextureStore::Instance().Pixels(g.texture);
            EXPECT_NE(page, nullptr);
            if (!page)
                continue;
            std::vector<std::uint8_t> ink;
            const int x0 = static_cast<int>(std::lround(g.corners[0].u * page->width)),
                      x1 = static_cast<int>(std::lround(g.corners[2].u * page->width));
            const int y0 = static_cast<int>(std::lround(g.corners[0].v * page->height)),
                      y1 = static_cast<int>(std::lround(g.corners[2].v * page->height));
            for (int y = y0; y < y1; ++y)
                ink.insert(ink.end(), &page->rgba[(static_cast<std::size_t>(y) * page->width + x0) * 4],
                           &page->rgba[(static_cast<std::size_t>(y) * page->width + x1) * 4]);
            d.ink.push_back(std::move(ink));
        }
        return d;
    };
    const Drawn first = draw();
    ASSERT_EQ(first.ink.size(), 5u);
    TextureStore::Instance().Reset();
    const Drawn again = draw();
    ASSERT_EQ(again.ink.size(), first.ink.size());
    for (std::size_t i = 0; i < first.ink.size(); ++i) {
        EXPECT_EQ(again.ink[i], first.ink[i]) << "glyph " << i;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(again.corners[i * 4 + k].x, first.corners[i * 4 + k].x) << "glyph " << i;
            EXPECT_EQ(again.corners[i * 4 + k].y, first.corners[i * 4 + k].y) << "glyph " << i;
        }
    }
}

TEST_F(TextEngineTest, MissingFontLaysOutNothingAndLogsOnce) {
    int errors = 0;
    auto token = Log::OnMessage().Subscribe([&](LogType type, const std::string&, const std::string&) {
        if (type == LogType::Error)
            ++errors;
    });
    Log::SetEchoToStderr(false);
    // The order is regular, bold, emoji.
    engine_.SetFontFiles({"/nonexistent/font.ttf", "/nonexistent/bold.ttf", "/nonexistent/emoji.ttf"});
    EXPECT_FALSE(engine_.Available());
    EXPECT_TRUE(engine_.Layout("hello", style_, 100, 100).glyphs.empty());
    // A different text cannot be served from the cache, so the engine meets the missing font again
    // and must stay quiet this time.
    EXPECT_TRUE(engine_.Layout("world", style_, 100, 100).glyphs.empty());
    EXPECT_EQ(errors, 1);

    // Only the bold face missing: bold text is set in the regular face.
    engine_.SetFontFiles({{}, "/nonexistent/bold.ttf", {}});
    style_.bold = true;
    EXPECT_TRUE(engine_.Available());
    EXPECT_EQ(engine_.Layout("bold", style_, 0, 0).glyphs.size(), 4u);
    style_.fontSize = 32;  // the size the fallback was decided at
    EXPECT_EQ(engine_.Layout("bold", style_, 0, 0).glyphs.size(), 4u);
    Log::SetEchoToStderr(true);
    // The handler holds a reference to the local counter and must not outlive the test.
    Log::OnMessage().Unsubscribe(token);
}

// Viewers' names come in every script: letters the text font lacks are drawn from another font,
// joining scripts are shaped, and right-to-left words keep their order inside other text.
TEST_F(TextEngineTest, OtherScriptsAreShapedAndDrawnFromAFontThatHasThem) {
    engine_.SetShaping(true);
    // U+4E00 is one flat stroke; the text font's missing-glyph box is taller than wide.
    auto ink = [&](std::string_view text) {
        const TextLayoutResult& r = engine_.Layout(text, style_, 0, 0);
        EXPECT_EQ(r.glyphs.size(), 1u);
        return r.glyphs.empty() ? Vec2{}
                                : Vec2{r.glyphs[0].corners[2].x - r.glyphs[0].corners[0].x,
                                       r.glyphs[0].corners[2].y - r.glyphs[0].corners[0].y};
    };
    const Vec2 stroke = ink("一");
    EXPECT_LT(stroke.y * 3, stroke.x) << "drawn from a font with CJK";
    engine_.SetShaping(false);
    const Vec2 box = ink("一");
    EXPECT_GT(box.y, box.x) << "the text font alone draws a box";

    // Arabic letters join: one shaped run, narrower than the letters set apart.
    const std::size_t apart = engine_.Layout("محمد", style_, 0, 0).glyphs.size();
    const float apartWidth = Width("محمد");
    engine_.SetShaping(true);
    EXPECT_EQ(apart, 4u);
    EXPECT_EQ(engine_.Layout("محمد", style_, 0, 0).glyphs.size(), 1u);
    EXPECT_LT(Width("محمد"), apartWidth);
}

TEST_F(TextEngineTest, RightToLeftWordsKeepTheirOrderInsideLeftToRightText) {
    engine_.SetShaping(true);
    auto x = [](const TextLayoutResult& r, char32_t c) {
        for (const GlyphQuad& g : r.glyphs)
            if (g.codepoint == c)
                return g.corners[0].x;
        ADD_FAILURE() << "no glyph for U+" << std::hex << static_cast<int>(c);
        return 0.0f;
    };
    constexpr char32_t kDalet = U'\u05D3', kLamed = U'\u05DC';  // first letters of the two words
    struct Case {
        const char* text;
        char32_t leftmost, rightmost;
    };
    for (const Case& c : std::vector<Case>{
             {"A דוד לוי B", 'A', 'B'},
             {"A דוד לוי B", kLamed, kDalet},      // the second word reads first from the left
             {"דוד_לוי · 3 pts", kLamed, kDalet},  // joined by "_" too
             {"דוד · 3 pts", kDalet, '3'},         // the count beside a name keeps its place
             {"דוד12", '1', kDalet},               // a number written onto a word goes with it
         }) {
        const TextLayoutResult& r = engine_.Layout(c.text, style_, 0, 0);
        EXPECT_LT(x(r, c.leftmost), x(r, c.rightmost)) << c.text;
    }
}

TEST_F(TextEngineTest, TooLongTextShrinksToItsMinimumThenEndsWithAnEllipsis) {
    auto ends = [](const TextLayoutResult& r) {
        return !r.glyphs.empty() && r.glyphs.back().codepoint == U'\u2026';
    };
    const std::string name = "a_very_long_viewer_name_that_goes_on_and_on";
    style_.wrap = false;
    style_.autoSize = true;
    style_.minFontSize = 40;
    // Fits once shrunk: no mark.
    const float natural = Width(name);
    TextLayoutResult r = engine_.Layout(name, style_, natural * 0.9f, 100);
    EXPECT_FALSE(ends(r));
    EXPECT_LT(r.fontSize, 48);
    // Too long even at the minimum: cut to the box, at the minimum, with the mark.
    r = engine_.Layout(name, style_, 300, 100);
    EXPECT_TRUE(ends(r));
    EXPECT_EQ(r.fontSize, 40);
    EXPECT_LE(r.width, 300.01f);
    // Wrapping text too tall: the last line that fits ends with the mark.
    style_.wrap = true;
    style_.autoSize = false;
    const std::string words = "one two three four five six seven eight nine ten eleven twelve";
    r = engine_.Layout(words, style_, 300, 130);
    EXPECT_TRUE(ends(r));
    EXPECT_LE(r.height, 130.01f);
    EXPECT_LE(r.width, 300.01f);
    // A lone mark too tall for its box (an arrow icon) stays itself.
    r = engine_.Layout("\u2039", style_, 40, 30);
    ASSERT_EQ(r.glyphs.size(), 1u);
    EXPECT_EQ(r.glyphs[0].codepoint, U'\u2039');
    // Off: the text runs out of the box as it is.
    style_.ellipsis = false;
    r = engine_.Layout(words, style_, 300, 130);
    EXPECT_FALSE(ends(r));
    EXPECT_GT(r.height, 130);
}

TEST_F(TextEngineTest, ShapedRunsStayBounded) {
    engine_.SetShaping(true);
    std::u32string name = U"\u0E2A\u0E21";  // Thai
    for (int i = 0; i < 4200; ++i) {
        std::u32string text = name;
        for (int n = i; n > 0; n /= 10)
            text += static_cast<char32_t>(0x0E50 + n % 10);  // Thai digits, part of the run
        engine_.Layout(EncodeUtf8(text), style_, 0, 0);
    }
    EXPECT_LE(engine_.GetStats().shapedRunsKept, 4096u);
    EXPECT_GT(engine_.GetStats().shapedRunsKept, 0u);
}

}  // namespace
}  // namespace halvory
