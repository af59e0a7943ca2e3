/*
 * Checks emoji drawing, shape filling, scaling and PNG output by looking at single pixels of the
 * resulting images. Tests that draw emoji use the fixture, which opens a painter and skips them
 * when there is no font, while the shape and PNG tests call static functions and run without one.
 * Most checks sample chosen points: one well inside a shape, one outside and one on the soft edge,
 * where blending mistakes show.
 */
#include "platform/render/EmojiPainter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "PngFiles.h"
#include "support/TempDir.h"

namespace halvory::test {
namespace {

class EmojiPainterTest : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running, so the bodies can rely on an open
    // painter.
    void SetUp() override {
        if (!painter.Open())
            GTEST_SKIP() << "no colour emoji font here (fonts-noto-color-emoji)";
    }
    EmojiPainter painter;
};

// Reads a pixel from rows packed without padding, four bytes each: in an image 100 wide, (2, 10)
// starts at byte (10 * 100 + 2) * 4 = 4008. There is no range check, so callers must stay inside
// the image.
Color32 At(const PixelImage& img, int x, int y) {
    const std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(EmojiPainterTest, EmojiComeOutInColourWithStraightAlpha) {
    const PixelImage apple = painter.RenderEmoji("🍎");
    ASSERT_GT(apple.width, 64);
    ASSERT_LE(apple.width, 160);  // cropped to the ink of the one strike
    // The font hands its bitmaps over premultiplied; kept so, the soft edge would turn dark.
    long redSum = 0, edge = 0;
    for (int y = 0; y < apple.height; ++y) {
        for (int x = 0; x < apple.width; ++x) {
            const Color32 c = At(apple, x, y);
            // Picks faint pixels, less than half opaque, in which red dominates, so the green leaf
            // and the solid body do not count.
            if (c.a > 0 && c.a < 128 && c.r > c.g && c.r > c.b) {
                redSum += c.r;
                ++edge;
            }
        }
    }
    // Enough samples for a meaningful mean, and never a division by zero below.
    ASSERT_GT(edge, 10);
    // A premultiplied channel cannot exceed its alpha, which is below 128 here, so a mean above
    // 180 is possible only with straight alpha.
    EXPECT_GT(redSum / edge, 180);
}

TEST_F(EmojiPainterTest, SequencesAreOneGlyphOrNothing) {
    // A cluster and whether it has to come out as a picture. A refused one gives an image of width
    // 0.
    struct Case {
        const char* cluster;
        bool drawn;
    };
    const Case cases[] = {
        {"🐻‍❄️", true},  // joined by ZWJ
        {"🇪🇸", true},             // a flag from two regional indicators
        {"2️⃣", true},        // a keycap
        {"☂️", true},         // text presentation turned to emoji by VS16
        {"🐶🐱", false},            // two emoji are not one picture
        {"Ж", false},             // no emoji at all
        {"", false},
    };
    for (const Case& c : cases) {
        const PixelImage img = painter.RenderEmoji(c.cluster);
        EXPECT_EQ(img.width > 0, c.drawn) << c.cluster;
        if (c.drawn) {
            // Parts of a sequence set side by side would make a wide strip, which this limit is
            // meant to catch.
            EXPECT_LE(img.width, img.height * 2) << c.cluster;
        }
    }
    PixelImage canvas = EmojiPainter::Canvas(64, 64);
    // The refused cluster and the drawn one share a canvas, so the blank pixel at (1, 1) holds for
    // both calls.
    EXPECT_FALSE(painter.DrawEmoji(canvas, "Ж", 32, 32, 48));
    EXPECT_TRUE(painter.DrawEmoji(canvas, "🐶", 32, 32, 48));
    EXPECT_GT(At(canvas, 32, 32).a, 0);
    EXPECT_EQ(At(canvas, 1, 1).a, 0);  // drawn within its box only
}

TEST(EmojiPainterShapes, RoundedRectanglesAndCirclesAreSmoothAndBlend) {
    PixelImage img = EmojiPainter::Canvas(100, 100);
    EmojiPainter::FillRoundedRect(img, 0, 0, 100, 100, 20, {200, 100, 50, 255});
    EXPECT_EQ(At(img, 0, 0).a, 0);  // outside the rounded corner
    EXPECT_EQ(At(img, 50, 50), (Color32{200, 100, 50, 255}));
    EXPECT_EQ(At(img, 50, 0).a, 255);    // straight edge, fully covered
    // The corner circle has its centre at (20, 20) and radius 20. The middle of this pixel, (2.5,
    // 10.5), lies about 19.9 away, so the edge runs through it and the cover is partial.
    const Color32 arc = At(img, 2, 10);  // on the curve of a corner
    EXPECT_GT(arc.a, 0);
    EXPECT_LT(arc.a, 255);

    EmojiPainter::FillCircle(img, 50, 50, 10, {255, 255, 255, 128});  // half white over the colour
    const Color32 mixed = At(img, 50, 50);
    EXPECT_EQ(mixed.a, 255);
    // Alpha 128 is about 0.502, so red is 255 * 0.502 + 200 * 0.498, about 228, and green likewise
    // about 178. The tolerance of 2 allows for rounding.
    EXPECT_NEAR(mixed.r, 228, 2);
    EXPECT_NEAR(mixed.g, 178, 2);
}

TEST(EmojiPainterShapes, CompositeScalesWithoutDarkFringes) {
    PixelImage src = EmojiPainter::Canvas(4, 4, {255, 0, 0, 255});
    PixelImage dst = EmojiPainter::Canvas(40, 40);
    // The 4 x 4 source is stretched over 10 to 30 on both axes, so (20, 20) is its middle and (5,
    // 5) lies outside.
    EmojiPainter::Composite(dst, src, 10, 10, 20, 20);
    EXPECT_EQ(At(dst, 20, 20), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(At(dst, 5, 5).a, 0);
    // These columns straddle the left edge at x = 10. Mixing in the black of the transparent
    // canvas would pull red below 250.
    for (int x = 8; x < 13; ++x) {  // the soft edge stays red, it only fades
        const Color32 c = At(dst, x, 20);
        if (c.a > 0) {
            EXPECT_GE(c.r, 250) << x;
        }
    }
}

TEST(EmojiPainterPng, PalettePicturesKeepTheirAlphaAndAreRepeatable) {
    TempDir dir;
    PixelImage img = EmojiPainter::Canvas(128, 128);
    EmojiPainter::FillRoundedRect(img, 0, 0, 128, 128, 24, {90, 160, 250, 255});
    EmojiPainter::FillCircle(img, 64, 64, 30, {250, 220, 60, 255});
    ASSERT_TRUE(EmojiPainter::SavePng(img, dir / "a.png", 256));
    ASSERT_TRUE(EmojiPainter::SavePng(img, dir / "b.png", 256));
    ASSERT_TRUE(EmojiPainter::SavePng(img, dir / "full.png"));
    // Both saves must choose the same palette in the same order, or the files would differ. Bytes
    // gives an empty string for a missing file, so the asserts on SavePng are needed first.
    EXPECT_EQ(Bytes(dir / "a.png"), Bytes(dir / "b.png"));

    const Png back = ReadPng(dir / "a.png");
    ASSERT_EQ(back.width, 128);
    EXPECT_EQ(back.At(0, 0).a, 0);
    EXPECT_EQ(back.At(64, 64), (Color32{250, 220, 60, 255}));
    // Inside the rectangle but left of the circle, which covers x from 34 to 94.
    EXPECT_EQ(back.At(10, 64), (Color32{90, 160, 250, 255}));
    const Png full = ReadPng(dir / "full.png");
    EXPECT_EQ(full.At(64, 64), (Color32{250, 220, 60, 255}));

    std::string error;
    // An image without pixels has to be refused, with a reason put in the optional error string.
    EXPECT_FALSE(EmojiPainter::SavePng(PixelImage{}, dir / "empty.png", 0, &error));
    EXPECT_FALSE(error.empty());
}

TEST(EmojiPainterPng, FewColoursSurviveThePaletteExactly) {
    PixelImage img = EmojiPainter::Canvas(16, 16, {10, 20, 30, 255});
    // Changes the first eight pixels of the top row, so the image has two colours that also differ
    // in alpha. Two fit in a palette of four, so nothing may be rounded.
    for (int x = 0; x < 8; ++x) {
        img.rgba[static_cast<std::size_t>(x) * 4 + 0] = 240;
        img.rgba[static_cast<std::size_t>(x) * 4 + 3] = 100;
    }
    const PixelImage reduced = EmojiPainter::ReduceColors(img, 4);
    EXPECT_EQ(reduced.rgba, img.rgba);
}

}  // namespace
}  // namespace halvory::test
