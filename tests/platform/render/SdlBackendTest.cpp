/*
 * Draws lists of quads through the SDL backend and checks the pixels read back from screenshots.
 * The usual path is to fill the TextureStore or lay out text, build a DrawList in canvas units,
 * call Render and Present, then save a screenshot and decode it with ReadPng. The fixture's 540 x
 * 960 window is half the 1080 x 1920 canvas, so a window pixel is two canvas units. Other tests
 * read the backend's counters to show which work was skipped, or push SDL events and look at
 * Input. TextureStore and Input are process-wide, so the fixture resets them.
 */
#include "platform/render/SdlBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <variant>

#include <SDL.h>

#include "PngFiles.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/render/EmojiPainter.h"
#include "platform/render/TextLayout.h"
#include "platform/render/TextureStore.h"
#include "support/TempDir.h"

namespace halvory {
namespace {

// Fit scales by the smaller of w / 1080 and h / 1920 and centres the canvas. For 1920 x 1080 that
// is 0.5625, a canvas 607.5 pixels wide and an offset of 656.25. The view may be wider than the
// canvas, up to 10:16 of its height: 1080 x 10 / 16 = 675 pixels, starting at 622.5.
TEST(CanvasViewport, LetterboxesAndCapsTheViewAtTenBySixteen) {
    struct {
        int w, h;
        float scale, offsetX, offsetY;
        RectF view;
    } cases[] = {
        {900, 1600, 900.0f / 1080, 0, 0, {0, 0, 900, 1600}},
        {1080, 1920, 1, 0, 0, {0, 0, 1080, 1920}},
        // wider than 9:16 but within 10:16: the view fills the window, strips beside the canvas
        {1000, 1600, 1600.0f / 1920, (1000 - 900) / 2.0f, 0, {0, 0, 1000, 1600}},
        // a landscape window: the view stops at 10:16, pillars beyond
        {1920, 1080, 1080.0f / 1920, (1920 - 607.5f) / 2, 0, {(1920 - 675) / 2.0f, 0, 675, 1080}},
        // taller than 9:16: bars above and below
        {900, 2000, 900.0f / 1080, 0, 200, {0, 200, 900, 1600}},
    };
    for (const auto& c : cases) {
        const CanvasViewport v = CanvasViewport::Fit(c.w, c.h);
        EXPECT_NEAR(v.scale, c.scale, 1e-4) << c.w << "x" << c.h;
        EXPECT_NEAR(v.offsetX, c.offsetX, 0.01) << c.w << "x" << c.h;
        EXPECT_NEAR(v.offsetY, c.offsetY, 0.01) << c.w << "x" << c.h;
        EXPECT_NEAR(v.view.x, c.view.x, 0.01) << c.w << "x" << c.h;
        EXPECT_NEAR(v.view.y, c.view.y, 0.01) << c.w << "x" << c.h;
        EXPECT_NEAR(v.view.w, c.view.w, 0.01) << c.w << "x" << c.h;
        EXPECT_NEAR(v.view.h, c.view.h, 0.01) << c.w << "x" << c.h;
        EXPECT_LE(v.view.w / v.view.h, 10.0f / 16 + 1e-4);
        // Window and canvas coordinates map back and forth.
        const Vec2 p = v.ToCanvas(v.ToWindow({123, 456}));
        EXPECT_NEAR(p.x, 123, 1e-3);
        EXPECT_NEAR(p.y, 456, 1e-3);
    }
    // The 675 visible pixels divided by the scale 0.5625 give 1200 canvas units, 120 more than the
    // canvas is wide, shared between its two sides.
    EXPECT_NEAR(CanvasViewport::Fit(1920, 1080).VisibleCanvas().w, 1200, 0.01);
}

// Opens a fresh backend for each test and closes it afterwards, so textures uploaded and counters
// raised by one test do not reach the next.
class SdlBackendTest : public ::testing::Test {
protected:
    // Runs before the first window is opened, which is when SDL picks its video driver. The last
    // argument, 0, keeps a driver already chosen in the environment.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
    void SetUp() override {
        // The store outlives each test, so pictures from an earlier one are dropped before the new
        // renderer opens.
        TextureStore::Instance().Reset();
        SdlBackendOptions options;
        options.width = 540;
        options.height = 960;
        ASSERT_TRUE(backend_.Open(options));
        // Clears the input state after opening, so a test starts without events from the one
        // before.
        Input::Reset();
    }
    void TearDown() override {
        backend_.Close();
        Input::Reset();
    }
    static Color32 Solid(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b, 255}; }
    // Compares red, green and blue but not alpha. Callers pass 0 for flat colours and a small
    // tolerance where greying or blending may round either way.
    static void ExpectNear(Color32 got, Color32 want, int tolerance, const char* where) {
        EXPECT_NEAR(got.r, want.r, tolerance) << where;
        EXPECT_NEAR(got.g, want.g, tolerance) << where;
        EXPECT_NEAR(got.b, want.b, tolerance) << where;
    }

    SdlBackend backend_;
    test::TempDir dir_;
};

TEST_F(SdlBackendTest, DrawsQuadsTexturesClipsAndGreyscaleIntoTheScreenshot) {
    backend_.SetClearColor(Color::From32(Solid(20, 20, 20)));
    const RectF whole{0, 0, 1, 1};
    PixelImage red;
    red.width = red.height = 8;
    for (int i = 0; i < 64; ++i)
        red.rgba.insert(red.rgba.end(), {255, 0, 0, 255});
    const TextureId redTex = TextureStore::Instance().CreateFrom(red, "red");

    DrawList list;
    // Texture 0 draws the quad in its plain colour. The arguments are texture, greyscale, clip,
    // rectangle, texture area and tint.
    list.AddQuad(0, false, nullptr, {100, 100, 200, 200}, whole, Solid(0, 0, 255));  // plain colour
    list.AddQuad(redTex, false, nullptr, {400, 100, 200, 200}, whole, Solid(255, 255, 255));
    list.AddQuad(redTex, false, nullptr, {700, 100, 200, 200}, whole,
                 Solid(255, 255, 0));  // tinted: red x yellow
    list.AddQuad(redTex, true, nullptr, {100, 400, 200, 200}, whole, Solid(255, 255, 255));  // greyscale
    // The quad runs from 400 to 800 but the clip ends at 500. So (450, 450) must be green, while
    // (600, 600), inside the quad and outside the clip, must show the background.
    const RectF clip{400, 400, 100, 100};
    list.AddQuad(0, false, &clip, {400, 400, 400, 400}, whole, Solid(0, 255, 0));
    list.AddQuad(0, false, nullptr, {100, 700, 200, 200}, whole, Color32{255, 255, 255, 128});  // half alpha

    backend_.Render(list);
    backend_.Present();
    // The "shots" folder does not exist, so Screenshot has to create it.
    const auto path = dir_ / "shots" / "frame.png";
    ASSERT_TRUE(backend_.Screenshot(path));
    const test::Png png = test::ReadPng(path);
    // The default shot has the canvas's size, although the window has half as many pixels each
    // way.
    ASSERT_EQ(png.width, 1080);
    ASSERT_EQ(png.height, 1920);
    ExpectNear(png.At(200, 200), Solid(0, 0, 255), 0, "plain quad");
    ExpectNear(png.At(500, 200), Solid(255, 0, 0), 0, "textured quad");
    ExpectNear(png.At(800, 200), Solid(255, 0, 0), 0, "tinted quad");
    const std::uint8_t luma = 76;  // 0.299 x 255
    ExpectNear(png.At(200, 500), Solid(luma, luma, luma), 2, "greyscale quad");
    ExpectNear(png.At(450, 450), Solid(0, 255, 0), 0, "inside the clip");
    ExpectNear(png.At(600, 600), Solid(20, 20, 20), 0, "outside the clip");
    // White at alpha 128 over 20 gives 255 x 128 / 255 + 20 x 127 / 255, about 138, hence the
    // tolerance of 2.
    ExpectNear(png.At(200, 800), Solid(137, 137, 137), 2, "half alpha over the clear colour");
    ExpectNear(png.At(50, 50), Solid(20, 20, 20), 0, "background");

    // The window-sized shot is the same frame at the window's pixels (a quarter of the canvas).
    const auto small = dir_ / "window.png";
    ASSERT_TRUE(backend_.Screenshot(small, SdlBackend::ScreenshotSize::Window));
    const test::Png win = test::ReadPng(small);
    ASSERT_EQ(win.width, backend_.PixelWidth());
    ASSERT_EQ(win.height, backend_.PixelHeight());
    // The same spots as above at half the coordinates: canvas (200, 200) is window (100, 100), and
    // (500, 200) is (250, 100).
    ExpectNear(win.At(100, 100), Solid(0, 0, 255), 0, "window: plain quad");
    ExpectNear(win.At(250, 100), Solid(255, 0, 0), 0, "window: textured quad");
}

TEST_F(SdlBackendTest, PiecesThatMeetBetweenPixelsLeaveNoGapInTheWindow) {
    // Nine slices and neighbouring boxes meet wherever the canvas puts them; at the window's
    // half scale these edges fall between pixels, and the background must not show there.
    backend_.SetClearColor(Color::From32(Solid(0, 0, 0)));
    const RectF whole{0, 0, 1, 1};
    DrawList list;
    // Halved, the inner edges fall at 100.65, 151.35 and 201.95, each inside a pixel that two
    // neighbouring quads share. If both covered it only in part, the black background would show
    // through.
    const float edges[] = {100.0f, 201.3f, 302.7f, 403.9f, 505.1f};
    for (int i = 0; i + 1 < 5; ++i)
        list.AddQuad(0, false, nullptr, {edges[i], 100.9f, edges[i + 1] - edges[i], 101.3f}, whole,
                     Solid(255, 255, 255));
    // Starts at 100.9 + 101.3 = 202.2, exactly where the row above ends, which adds a horizontal
    // seam at 101.1 window pixels.
    list.AddQuad(0, false, nullptr, {100.0f, 202.2f, 405.1f, 99.7f}, whole, Solid(255, 255, 255));
    backend_.Render(list);
    backend_.Present();
    const auto path = dir_ / "window.png";
    ASSERT_TRUE(backend_.Screenshot(path, SdlBackend::ScreenshotSize::Window));
    const test::Png png = test::ReadPng(path);
    int gaps = 0;
    // The white area covers about 50 to 252 across and 50.5 to 151 down in window pixels. The scan
    // stays just inside that outline, so a dark pixel can only be a seam.
    for (int y = 52; y < 149; ++y)
        for (int x = 51; x < 251; ++x)
            gaps += png.At(x, y).r < 128;
    EXPECT_EQ(gaps, 0);
}

TEST_F(SdlBackendTest, APictureFileIsUploadedAtTheSizeItIsShown) {
    // 256 x 256: the left half red, the right half clear.
    PixelImage half;
    half.width = half.height = 256;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            half.rgba.insert(half.rgba.end(), {255, 0, 0, static_cast<std::uint8_t>(x < 128 ? 255 : 0)});
    const auto file = dir_ / "half.png";
    ASSERT_TRUE(EmojiPainter::SavePng(half, file));
    const TextureId picture = TextureStore::Instance().Load(file);
    const RectF whole{0, 0, 1, 1};
    // Draws twice because a picture file is decoded beside the frame: the first Render asks for
    // it, FinishPictureDecodes waits for the result, and the second Render uploads it. Returns the
    // bytes of picture copies then held.
    auto show = [&](float size, bool grey) {
        DrawList list;
        list.AddQuad(picture, grey, nullptr, {100, 100, size, size}, whole, Solid(255, 255, 255));
        backend_.Render(list);
        backend_.Present();
        backend_.FinishPictureDecodes();
        backend_.Render(list);
        backend_.Present();
        return backend_.PictureBytes();
    };
    // Canvas units; the 540 x 960 window shows them at half as many pixels.
    struct Case {
        float shown;
        bool grey;
        // The total held after this case, not what the case adds. The cases build on each other,
        // so their order matters. Shown at 120 units the picture covers 60 pixels, so 256 is
        // halved to 128 and 64, and 32 would be too small. At 400 units it needs 200 pixels, which
        // only the full 256 covers, and the total shows that the smaller and grey copies are gone.
        std::size_t bytes;
    } cases[] = {
        {120, false, 64 * 64 * 4},     // halved twice: 64 pixels still cover 60
        {80, false, 64 * 64 * 4},      // shown smaller later: the copy stays
        {80, true, 2 * 64 * 64 * 4},   // its grey copy at the same size
        {400, false, 256 * 256 * 4},   // shown bigger: uploaded again at its own size
        {1800, false, 256 * 256 * 4},  // never above its own
    };
    for (const Case& c : cases)
        EXPECT_EQ(show(c.shown, c.grey), c.bytes) << c.shown;

    // Reduced without dark fringes: the clear half does not bleed black into the red.
    TextureStore::Instance().Reset();
    // After the reset the file is loaded anew, so no larger copy from the cases above can stand in
    // for the reduced one.
    const TextureId again = TextureStore::Instance().Load(file);
    DrawList list;
    list.AddQuad(again, false, nullptr, {0, 0, 64, 64}, whole, Solid(255, 255, 255));
    // On white, red keeps its red channel at 255 however much of it is blended in, so a lower
    // value at the seam can only come from darkened edge pixels.
    backend_.SetClearColor(Color::From32(Solid(255, 255, 255)));
    backend_.Render(list);
    backend_.Present();
    const auto path = dir_ / "reduced.png";
    ASSERT_TRUE(backend_.Screenshot(path));
    const test::Png png = test::ReadPng(path);
    // The quad is 64 units wide, so the picture's halves meet at x = 32, with samples at 16 and 48
    // well away from the seam.
    ExpectNear(png.At(16, 32), Solid(255, 0, 0), 0, "red half");
    ExpectNear(png.At(48, 32), Solid(255, 255, 255), 0, "clear half");
    EXPECT_GT(png.At(32, 32).r, 250) << "the seam is red over white, not dark";
}

TEST_F(SdlBackendTest, AScalableShapeIsPaintedAtTheSizeItIsShown) {
    // Records each size the painter is asked for, which shows both when it runs and how often.
    std::vector<std::pair<int, int>> asked;
    const TextureId id = TextureStore::Instance().CreateScalable(
        800, 400,
        [&](int w, int h) {
            asked.emplace_back(w, h);
            return PixelImage{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4, 255)};
        },
        "bar");
    EXPECT_TRUE(asked.empty());  // nothing until drawn
    DrawList list;
    list.AddQuad(id, false, nullptr, {0, 0, 800, 400}, {0, 0, 1, 1}, Solid(255, 255, 255));
    backend_.Render(list);  // the window is half the canvas: 400 x 200 pixels cover it
    backend_.Render(list);
    // Two renders at the same size ask for one painting; the second uses the uploaded copy.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::pair(400, 200));
    // A canvas-sized screenshot shows it at its full size, and that copy stays.
    ASSERT_TRUE(backend_.Screenshot(dir_ / "full.png"));
    backend_.Render(list);
    // The render after the screenshot asks for nothing new, because the 800 x 400 copy also covers
    // the window's 400 x 200.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], std::pair(800, 400));
    EXPECT_EQ(test::ReadPng(dir_ / "full.png").At(400, 200).r, 255);
}

// Five kinds of texture go through one frame before the worker's results are taken in and one
// after: files still to decode, a file decoded early, a broken file, a file out of view and a
// painted shape. Counters taken at both points show what was waiting, uploaded and released.
TEST_F(SdlBackendTest, PictureFilesDecodeBesideTheFrameAndShowWhenReady) {
    TextureStore& store = TextureStore::Instance();
    // Saves a 64 x 64 picture in one colour and registers it with the store. Its pixels are not
    // decoded here; that waits until something needs them.
    const auto write = [&](const char* name, Color32 c) {
        PixelImage image = EmojiPainter::Canvas(64, 64, c);
        const auto file = dir_ / name;
        EXPECT_TRUE(EmojiPainter::SavePng(image, file));
        return store.Load(file);
    };
    const TextureId blue = write("blue.png", Solid(0, 0, 255));
    const TextureId green = write("green.png", Solid(0, 255, 0));
    const TextureId hidden = write("hidden.png", Solid(9, 9, 9));
    const TextureId early = write("early.png", Solid(255, 0, 0));
    ASSERT_NE(store.Pixels(early), nullptr);  // decoded before it is drawn (the loading screen does)
    const auto truncated = dir_ / "truncated.png";
    {
        std::ifstream in(dir_ / "blue.png", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // The first 60 bytes hold the PNG signature (8 bytes) and the IHDR chunk (25), so the size
        // can be read, but the image data is cut off and decoding fails later.
        std::ofstream(truncated, std::ios::binary) << bytes.substr(0, 60);
    }
    const TextureId broken = store.Load(truncated);
    ASSERT_TRUE(store.GetInfo(broken).valid);  // the header is fine
    int painted = 0;
    const TextureId shape = store.CreatePainted(8, 8, [&] {
        ++painted;
        return EmojiPainter::Canvas(8, 8, Solid(255, 255, 0));
    });

    const RectF whole{0, 0, 1, 1};
    // The view ends at y = 1000 and the hidden picture starts at 1200, so no part of it can be
    // seen.
    const RectF scrollView{0, 0, 1080, 1000};
    DrawList list;
    list.AddQuad(blue, false, nullptr, {0, 0, 300, 300}, whole, Solid(255, 255, 255));
    list.AddQuad(green, true, nullptr, {400, 0, 300, 300}, whole, Solid(255, 255, 255));
    list.AddQuad(early, false, nullptr, {0, 400, 300, 300}, whole, Solid(255, 255, 255));
    list.AddQuad(broken, false, nullptr, {400, 400, 300, 300}, whole, Solid(255, 255, 255));
    list.AddQuad(shape, false, nullptr, {800, 0, 200, 200}, whole, Solid(255, 255, 255));
    // Scrolled out of its view: never decoded.
    list.AddQuad(hidden, false, &scrollView, {0, 1200, 300, 300}, whole, Solid(255, 255, 255));
    backend_.SetClearColor(Color::From32(Solid(255, 255, 255)));

    int errors = 0;
    auto token = Log::OnMessage().Subscribe(
        [&](LogType type, const std::string&, const std::string&) { errors += type == LogType::Error; });
    // The truncated file is expected to log an error, so the echo is turned off to keep it out of
    // the test output until the frames are done.
    Log::SetEchoToStderr(false);
    backend_.Render(list);
    backend_.Present();
    // The frame did not wait: only the picture decoded before is on the renderer, and its
    // pixels left the store once uploaded.
    EXPECT_EQ(backend_.PictureBytes(), 64u * 64 * 4);
    EXPECT_EQ(store.DecodedBytes(), 0u);
    // Blue, green and the truncated file. The hidden one was not requested, and the early one was
    // decoded already.
    EXPECT_EQ(backend_.PendingPictures(), 3u);
    const auto frame = dir_ / "frame.png";
    ASSERT_TRUE(backend_.Screenshot(frame, SdlBackend::ScreenshotSize::Window));

    backend_.FinishPictureDecodes();
    EXPECT_EQ(backend_.PendingPictures(), 0u);
    // Nothing in the list itself changed, so this frame is drawn only because pictures arrived. An
    // unchanged frame would be skipped and FramesDrawn would stay at 1.
    backend_.Render(list);  // the same list is drawn again: its pictures came
    backend_.Present();
    Log::SetEchoToStderr(true);
    Log::OnMessage().Unsubscribe(token);
    EXPECT_EQ(backend_.FramesDrawn(), 2u);
    // Blue, green and early at 64 x 64 x 4 = 16384 bytes each. The broken file adds nothing, and
    // the painted shape is not counted here.
    EXPECT_EQ(backend_.PictureBytes(), 3u * 64 * 64 * 4);
    EXPECT_EQ(store.DecodedBytes(), 0u);
    EXPECT_EQ(errors, 1);  // the truncated file, once
    // The header made the texture valid at first; the failed decode takes that back, and later
    // frames need not try again.
    EXPECT_FALSE(store.GetInfo(broken).valid);
    EXPECT_FALSE(store.HasPixels(hidden));

    const auto path = dir_ / "decoded.png";
    ASSERT_TRUE(backend_.Screenshot(path));
    const test::Png png = test::ReadPng(path);
    ExpectNear(png.At(150, 150), Solid(0, 0, 255), 0, "decoded on the worker");
    // Pure green is weighted by 0.587 when greyed: 0.587 x 255 is about 150.
    ExpectNear(png.At(550, 150), Solid(150, 150, 150), 2, "greyed on the worker");
    ExpectNear(png.At(150, 550), Solid(255, 0, 0), 0, "decoded before");
    ExpectNear(png.At(550, 550), Solid(255, 255, 255), 0, "broken: nothing drawn");
    // A painted texture's pixels left the store once uploaded and were not needed again.
    ExpectNear(png.At(900, 100), Solid(255, 255, 0), 0, "painted");
    EXPECT_EQ(painted, 1);
}

TEST_F(SdlBackendTest, ReuploadsChangedTexturesAndDrawsText) {
    const TextureId tex = TextureStore::Instance().Create(4, 4, "changing");
    std::vector<std::uint8_t> blue(4 * 4 * 4);
    // Sets the blue and alpha bytes of each four-byte pixel; red and green stay zero from the
    // vector's construction.
    for (std::size_t i = 0; i < blue.size(); i += 4)
        blue[i + 2] = blue[i + 3] = 255;
    TextureStore::Instance().Update(tex, 0, 0, 4, 4, blue.data());
    DrawList list;
    list.AddQuad(tex, false, nullptr, {0, 0, 1080, 200}, {0, 0, 1, 1}, Solid(255, 255, 255));
    backend_.Render(list);
    EXPECT_EQ(backend_.UploadedTextures(), 1u);
    std::vector<std::uint8_t> green(blue.size());
    for (std::size_t i = 0; i < green.size(); i += 4)
        green[i + 1] = green[i + 3] = 255;
    // Changes the pixels of a texture that is already uploaded. The id stays the same, so the
    // backend has to notice the new contents by itself.
    TextureStore::Instance().Update(tex, 0, 0, 4, 4, green.data());

    // Black text on white: some pixels of the text's box turn dark.
    TextStyle style;
    style.fontSize = 96;
    style.color = Color::Black();
    const auto& layout = TextEngine::Instance().Layout("Halvory \U0001F600", style, 1080, 300);
    ASSERT_FALSE(layout.glyphs.empty());
    list.AddQuad(0, false, nullptr, {0, 500, 1080, 300}, {0, 0, 1, 1}, Solid(255, 255, 255));
    for (const GlyphQuad& g : layout.glyphs) {
        // A glyph with nothing to draw, such as a space, has no quad worth adding.
        if (!g.visible)
            continue;
        Vertex c[4];
        for (int k = 0; k < 4; ++k) {
            // The corners are copied before they are moved, because the layout is shared and
            // const. They are relative to the text's own box, so 500 brings them down onto the
            // white panel.
            c[k] = g.corners[k];
            c[k].y += 500;
        }
        list.AddQuad(g.texture, false, nullptr, c);
    }
    backend_.Render(list);
    const auto path = dir_ / "text.png";
    ASSERT_TRUE(backend_.Screenshot(path));
    const test::Png png = test::ReadPng(path);
    ASSERT_EQ(png.width, 1080);
    ExpectNear(png.At(540, 100), Solid(0, 255, 0), 0, "re-uploaded texture");
    int dark = 0, coloured = 0;
    for (int y = 500; y < 800; ++y)
        for (int x = 0; x < 1080; ++x) {
            const Color32 p = png.At(x, y);
            if (p.r < 60 && p.g < 60 && p.b < 60)
                ++dark;
            // Black, white and the greys between them have equal red and blue, so a large
            // difference must come from the coloured emoji.
            if (std::abs(p.r - p.b) > 80)
                ++coloured;  // the yellow face of the emoji
        }
    EXPECT_GT(dark, 2000);
    EXPECT_GT(coloured, 500);

    // Two writes of single rows between frames go up, and the rows they did not touch stay.
    std::vector<std::uint8_t> red(4 * 4);
    for (std::size_t i = 0; i < red.size(); i += 4)
        red[i] = red[i + 3] = 255;
    // Writes row 2, and the next call row 3, with no frame between them. Both must be uploaded by
    // the one Render that follows, so the second write may not replace the record of the first.
    TextureStore::Instance().Update(tex, 0, 2, 4, 1, red.data());
    TextureStore::Instance().Update(tex, 0, 3, 4, 1, red.data());
    backend_.Render(list);
    ASSERT_TRUE(backend_.Screenshot(path));
    const test::Png rows = test::ReadPng(path);
    // The four texture rows are stretched over 200 units, 50 each. So y = 20 lies in row 0, 125 in
    // row 2 and 180 in row 3, away from the row edges.
    ExpectNear(rows.At(540, 20), Solid(0, 255, 0), 0, "a row not written");
    ExpectNear(rows.At(540, 125), Solid(255, 0, 0), 0, "the first row written");
    ExpectNear(rows.At(540, 180), Solid(255, 0, 0), 0, "the second row written");
}

TEST_F(SdlBackendTest, TextLooksTheSameWhenARendererTakesItsGlyphPageWhole) {
    // The first window gets the page a few glyphs at a time; the second, opened after the
    // first one's writes were taken, gets the page painted again from the atlas's own record.
    TextStyle style;
    style.fontSize = 72;
    style.color = Color::Black();
    DrawList list;
    list.AddQuad(0, false, nullptr, {0, 0, 1080, 1920}, {0, 0, 1, 1}, Solid(255, 255, 255));
    // Takes the list by reference, so each shot shows the text added so far.
    const auto shoot = [&](const char* name) {
        backend_.Render(list);
        const auto path = dir_ / name;
        EXPECT_TRUE(backend_.Screenshot(path));
        return test::ReadPng(path);
    };
    // Emoji, plain letters, digits, accented letters and a heart with an emoji selector, so that
    // both coloured and plain glyphs land in the atlas.
    const char* lines[] = {"Halvory \U0001F600", "quiz WORDS 0123", "\u00E9t\u00E9 \u2764\uFE0F"};
    float y = 100;
    for (const char* line : lines) {
        for (const GlyphQuad& g : TextEngine::Instance().Layout(line, style, 1080, 200).glyphs) {
            if (!g.visible)
                continue;
            Vertex c[4];
            for (int k = 0; k < 4; ++k) {
                c[k] = g.corners[k];
                c[k].y += y;
            }
            list.AddQuad(g.texture, false, nullptr, c);
        }
        shoot("growing.png");  // each line's glyphs go up in a frame of their own
        y += 300;
    }
    const test::Png grown = shoot("grown.png");
    // Closing drops the renderer's copy of the glyph page while the text engine keeps its own. The
    // new renderer therefore has to take the page in one piece.
    backend_.Close();
    SdlBackendOptions options;
    options.width = 540;
    options.height = 960;
    ASSERT_TRUE(backend_.Open(options));
    const test::Png whole = shoot("whole.png");
    ASSERT_EQ(grown.width, whole.width);
    ASSERT_EQ(grown.height, whole.height);
    // Counts dark pixels as well as differences, because two blank pictures would also agree with
    // each other.
    int inked = 0, differ = 0;
    for (int py = 0; py < grown.height; ++py)
        for (int px = 0; px < grown.width; ++px) {
            const Color32 a = grown.At(px, py), b = whole.At(px, py);
            inked += a.r < 128;
            differ += a.r != b.r || a.g != b.g || a.b != b.b;
        }
    EXPECT_GT(inked, 5000);
    EXPECT_EQ(differ, 0);
}

TEST_F(SdlBackendTest, AnUnchangedFrameIsNotDrawnAgain) {
    const TextureId tex = TextureStore::Instance().Create(2, 2, "idle");
    DrawList list;
    list.AddQuad(tex, false, nullptr, {0, 0, 100, 100}, {0, 0, 1, 1}, Solid(255, 255, 255));
    list.AddQuad(0, false, nullptr, {200, 0, 100, 100}, {0, 0, 1, 1}, Solid(255, 0, 0));
    const auto step = [&](const DrawList& l) {
        backend_.Render(l);
        backend_.Present();
    };
    // The first step draws and the second, with an identical list, is skipped: one of each.
    step(list);
    step(list);
    EXPECT_EQ(backend_.FramesDrawn(), 1u);
    EXPECT_EQ(backend_.FramesSkipped(), 1u);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    // Writing a single pixel is enough: the draw list is the same as before, but the texture it
    // refers to has changed.
    TextureStore::Instance().Update(tex, 0, 0, 1, 1, white);  // a texture changed
    step(list);
    DrawList moved;
    moved.AddQuad(tex, false, nullptr, {0, 0, 100, 100}, {0, 0, 1, 1}, Solid(255, 255, 255));
    moved.AddQuad(0, false, nullptr, {201, 0, 100, 100}, {0, 0, 1, 1}, Solid(255, 0, 0));
    step(moved);  // a vertex moved
    backend_.SetClearColor(Color::From32(Solid(1, 2, 3)));
    step(moved);  // the background changed
    backend_.SetResolution(450, 800, false);
    step(moved);  // the window changed
    // One first frame plus four changes (texture, vertex, background, window) makes five. The
    // skipped count has not moved.
    EXPECT_EQ(backend_.FramesDrawn(), 5u);
    EXPECT_EQ(backend_.FramesSkipped(), 1u);

    // A skipped frame is still what a screenshot shows.
    step(moved);
    EXPECT_EQ(backend_.FramesSkipped(), 2u);
    const auto path = dir_ / "idle.png";
    ASSERT_TRUE(backend_.Screenshot(path));
    // The red quad spans 201 to 301 across, so x = 250 falls inside it.
    ExpectNear(test::ReadPng(path).At(250, 50), Solid(255, 0, 0), 0, "skipped frame");
}

// A frame that changes in a small box is drawn only there, to the pixels a whole frame gives,
// even where a stretched picture and nine slices cross the box's edge; what the window may
// have lost draws whole.
TEST_F(SdlBackendTest, AFrameChangedInABoxIsDrawnThereAsAWholeFrameWouldBe) {
    // Only the software renderer's target keeps the last frame (under a display the default
    // renderer draws every changed frame whole).
    backend_.Close();
    SdlBackendOptions options;
    options.width = 540;
    options.height = 960;
    options.software = true;
    ASSERT_TRUE(backend_.Open(options));
    PixelImage ramp;  // colours change along both axes, so any resampling shows
    ramp.width = 37;
    ramp.height = 23;
    // With 37 x 23 pixels, x * 7 reaches 252 and y * 11 reaches 242, so both fit a byte; the
    // product can reach 792 and is wrapped.
    for (int y = 0; y < ramp.height; ++y)
        for (int x = 0; x < ramp.width; ++x)
            ramp.rgba.insert(ramp.rgba.end(),
                             {static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 11),
                              static_cast<std::uint8_t>((x * y) % 256), 255});
    const TextureId picture = TextureStore::Instance().CreateFrom(ramp, "ramp");
    PixelImage box;  // nine slices: a ring around a plain middle
    box.width = box.height = 24;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool ring = x < 8 || y < 8 || x >= 16 || y >= 16;
            box.rgba.insert(box.rgba.end(), {static_cast<std::uint8_t>(ring ? x * 10 : 200),
                                             static_cast<std::uint8_t>(ring ? y * 10 : 90), 60, 255});
        }
    const TextureId slices = TextureStore::Instance().CreateFrom(box, "slices");
    // The border of 8 matches the ring's width and the cuts at 8/24 and 16/24 used for the nine
    // quads below.
    TextureStore::Instance().SetSliceBorder(slices, 8);

    // Builds the complete frame. Between calls only the yellow box's position and size differ, so
    // the changed area is that box before and after; everything else must come out the same.
    const auto frame = [&](float x, float size) {
        DrawList list;
        list.AddQuad(0, false, nullptr, {0, 0, 1080, 1920}, {0, 0, 1, 1}, Solid(30, 40, 50));
        list.AddQuad(0, false, nullptr, {x, 500, size, size}, {0, 0, 1, 1}, Solid(250, 250, 0));
        // Over the moving box: a half-transparent picture and nine slices reaching past it.
        list.AddQuad(picture, false, nullptr, {150, 420, 700, 330}, {0, 0, 1, 1},
                     Color32{255, 255, 255, 160});
        const float edges[4] = {0, 8.0f / 24, 16.0f / 24, 1};
        // Corners of 8 texels are stretched to 80 units and the middle to 620 x 520, so the box
        // lies inside a strongly enlarged slice and a partial redraw cuts through it.
        const float xs[4] = {100, 180, 800, 880}, ys[4] = {300, 380, 900, 980};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                list.AddQuad(slices, false, nullptr, {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]},
                             {edges[i], edges[j], edges[i + 1] - edges[i], edges[j + 1] - edges[j]},
                             Color32{255, 255, 255, 128});
        return list;
    };
    const auto step = [&](const DrawList& list) {
        backend_.Render(list);
        backend_.Present();
    };
    step(frame(400, 60));
    ASSERT_EQ(backend_.FramesDrawnPartly(), 0u);  // the first frame is whole

    struct Case {
        const char* what;
        // Runs just before the frame is drawn, for cases where something other than the list
        // changes.
        std::function<void()> before;
        float x, size;
        // Whether the frame should be drawn in part. Each case is compared with the frame before
        // it, so the order matters: "back to a small box" is whole because the big box it replaces
        // covered most of the view.
        bool partly;
    } cases[] = {
        {"the box moved", [] {}, 430, 60, true},
        {"the box grew", [] {}, 430, 90, true},
        {"most of the view changed", [] {}, 0, 1080, false},
        {"back to a small box", [] {}, 430, 90, false},
        {"again", [] {}, 440, 90, true},
        {"invalidated", [&] { backend_.Invalidate(); }, 450, 90, false},
        {"exposed",
         [&] {
             SDL_Event e{};
             e.type = SDL_WINDOWEVENT;
             e.window.event = SDL_WINDOWEVENT_EXPOSED;
             SDL_PushEvent(&e);
             backend_.PumpEvents();
         },
         460, 90, false},
        {"the renderer lost its targets",
         [&] {
             SDL_Event e{};
             e.type = SDL_RENDER_TARGETS_RESET;
             SDL_PushEvent(&e);
             backend_.PumpEvents();
         },
         470, 90, false},
        {"another background", [&] { backend_.SetClearColor(Color::From32(Solid(1, 2, 3))); }, 480, 90,
         false},
        {"another window size", [&] { backend_.SetResolution(450, 800, false); }, 490, 90, false},
        {"after the resize", [] {}, 500, 90, true},
    };
    PixelImage partly, whole;
    for (const Case& c : cases) {
        c.before();
        // Taken anew for each case, so the comparison redraws below do not count towards the next
        // one.
        const std::uint64_t before = backend_.FramesDrawnPartly();
        const DrawList list = frame(c.x, c.size);
        step(list);
        EXPECT_EQ(backend_.FramesDrawnPartly() - before, c.partly ? 1u : 0u) << c.what;
        // A frame that was drawn whole has no partial result to compare.
        if (!c.partly)
            continue;
        ASSERT_TRUE(backend_.ReadShown(partly));
        // Forces the same list to be drawn whole. Without it the unchanged frame would be skipped
        // and the partial picture would be compared with itself. It also leaves a complete frame
        // for the next case to build on.
        backend_.Invalidate();
        step(list);
        ASSERT_TRUE(backend_.ReadShown(whole));
        EXPECT_TRUE(partly.rgba == whole.rgba) << c.what;
    }
}

// Pushes one event of each kind into SDL's queue, then checks that they arrive in Input translated
// to canvas units and in their original order.
TEST_F(SdlBackendTest, TranslatesEventsIntoCanvasInput) {
    // 540 x 960 is exactly half the canvas.
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 270;
    e.motion.y = 480;
    SDL_PushEvent(&e);
    // SDL_PushEvent copies the event, so the variable can be used again. Clearing it keeps fields
    // of the previous kind from showing through the union.
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = 20;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_BACKSPACE;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_TEXTINPUT;
    // The letter is two bytes in UTF-8 plus the terminator, which fits SDL's fixed text array.
    std::strcpy(e.text.text, "ñ");
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = 1.0f;
    e.wheel.y = 1;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);

    // The order counts: PumpEvents moves SDL's queue into Input, and BeginFrame then makes those
    // events the state of the current frame.
    backend_.PumpEvents();
    Input::BeginFrame();
    // The position is that of the last pointer event, the press at window (10, 20), doubled to
    // canvas units. The earlier move to (270, 480) is still in the event list, checked below.
    EXPECT_NEAR(Input::mousePosition().x, 20, 0.01);
    EXPECT_NEAR(Input::mousePosition().y, 40, 0.01);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetKeyDown(Key::Backspace));
    EXPECT_EQ(Input::inputString(), "ñ");
    EXPECT_NEAR(Input::mouseScrollDelta().y, 1, 0.01);
    EXPECT_TRUE(Input::QuitRequested());
    // The first move came before the press, in canvas units.
    const auto& events = Input::FrameEvents();
    ASSERT_FALSE(events.empty());
    const auto* move = std::get_if<PointerMoveEvent>(&events.front());
    ASSERT_NE(move, nullptr);
    EXPECT_NEAR(move->position.x, 540, 0.01);
    EXPECT_NEAR(move->position.y, 960, 0.01);
}

TEST_F(SdlBackendTest, WindowControls) {
    EXPECT_EQ(backend_.PixelWidth(), 540);
    EXPECT_EQ(backend_.PixelHeight(), 960);
    EXPECT_FALSE(backend_.IsFullscreen());
    const auto modes = backend_.Resolutions();
    EXPECT_FALSE(modes.empty());
    // The modes must be sorted by area, largest first; modes with equal areas may follow each
    // other.
    for (std::size_t i = 1; i < modes.size(); ++i)
        EXPECT_GE(modes[i - 1].width * modes[i - 1].height, modes[i].width * modes[i].height);
    backend_.SetResolution(450, 800, false);
    // 450 x 800 is 9:16 as well, so the scale is simply 450 / 1080.
    EXPECT_NEAR(backend_.Viewport().scale, 450.0f / 1080, 1e-3);
    // A window opened without a size is 9:16 at 80 % of the display's height.
    backend_.Close();
    ASSERT_TRUE(backend_.Open());
    SDL_DisplayMode mode;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
    // On a display 1080 pixels high this gives 864 x 486. The tolerance of one pixel allows for
    // rounding to whole sizes.
    EXPECT_NEAR(backend_.PixelHeight(), mode.h * 0.8, 1);
    EXPECT_NEAR(backend_.PixelWidth(), mode.h * 0.8 * 9 / 16, 1);
}

// Checks the choice by the driver's reported name alone. The AMD entry also contains "LLVM", so
// finding that word is not enough to call a driver a CPU one, and an empty name counts as a GPU.
TEST(SdlBackendRenderer, OnlyAGlDriverThatDrawsOnTheCpuGivesWayToTheSoftwareRenderer) {
    const struct {
        const char* glRenderer;
        bool cpu;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navy_flounder, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsCpuRasteriser(c.glRenderer), c.cpu) << c.glRenderer;
}

}  // namespace
}  // namespace halvory
