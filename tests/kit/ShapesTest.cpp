/*
 * Compares round shapes painted for a reduced size with the same shapes painted in full and scaled
 * down by the renderer. Both sets go through the same offscreen window, are saved as PNG files and
 * read back for a comparison pixel by pixel. The texture store is shared, so it is reset before
 * the backend opens and again after it closes.
 */
#include "kit/Shapes.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/render/SdlBackend.h"
#include "platform/render/TextureStore.h"
#include "support/TempDir.h"

namespace halvory {
namespace {

// A PNG's pixels as RGBA rows.
std::vector<std::uint8_t> ReadRgba(const std::filesystem::path& file, int* w, int* h) {
    // A failure returns an empty vector and leaves *w and *h as they were. If both pictures failed
    // to load, the size checks would agree on 0 and the painted count would be what fails.
    std::vector<std::uint8_t> out;
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded)
        return out;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s)
        return out;
    *w = s->w;
    *h = s->h;
    for (int y = 0; y < s->h; ++y) {
        // Rows are found by pitch, which may be larger than w * 4, and only the pixel bytes are
        // copied.
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
        out.insert(out.end(), row, row + s->w * 4);
    }
    SDL_FreeSurface(s);
    return out;
}

TEST(Shapes, BigRoundShapesShownSmallerLookAsIfDrawnFromTheirFullSize) {
    // A circle or a bar shown at half its size goes up painted at that size: the window must
    // show what the full-size texture, scaled down by the renderer, showed.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    TextureStore& store = TextureStore::Instance();
    store.Reset();
    SdlBackend backend;
    SdlBackendOptions options;
    options.width = 540;
    options.height = 960;
    ASSERT_TRUE(backend.Open(options));
    struct Shape {
        int w, h;
        float radius;
        float y;
    };
    const Shape shapes[] = {
        {900, 900, 450, 20}, {780, 124, 62, 1000}, {267, 110, 55, 1200}, {400, 64, 32, 1400}};
    DrawList scaled, full;
    for (const Shape& s : shapes) {
        const TextureId id = Shapes::RoundedRect(s.w, s.h, s.radius);
        // Takes the painting of `id` with zero halvings, so all the scaling of this texture is
        // left to the renderer.
        const TextureId whole =
            store.CreatePainted(s.w, s.h, [&store, id] { return store.PaintHalved(id, 0); });
        const RectF box{90, s.y, static_cast<float>(s.w), static_cast<float>(s.h)};
        scaled.AddQuad(id, false, nullptr, box, {0, 0, 1, 1}, {40, 90, 200, 255});
        full.AddQuad(whole, false, nullptr, box, {0, 0, 1, 1}, {40, 90, 200, 255});
    }
    test::TempDir dir;
    int w = 0, h = 0;
    const auto shoot = [&](const DrawList& list, const char* name) {
        backend.Render(list);
        EXPECT_TRUE(backend.Screenshot(dir / name, SdlBackend::ScreenshotSize::Window));
        return ReadRgba(dir / name, &w, &h);
    };
    const std::vector<std::uint8_t> a = shoot(scaled, "scaled.png"), b = shoot(full, "full.png");
    ASSERT_EQ(a.size(), static_cast<std::size_t>(w) * h * 4);
    ASSERT_EQ(a.size(), b.size());
    int worst = 0, edge = 0, painted = 0;
    for (std::size_t i = 0; i < a.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 3; ++c)
            d = std::max(d, std::abs(a[i + c] - b[i + c]));
        worst = std::max(worst, d);
        edge += d > 0;
        // The shapes are drawn with blue 200, so a blue value above 100 counts the pixel as part
        // of a shape.
        painted += a[i + 2] > 100;
    }
    // Only rim pixels differ, and by little (measured: 14 at most, on 1 % of the shapes).
    EXPECT_GT(painted, 150000);
    EXPECT_LE(worst, 16);
    // Differing pixels must stay below one in fifty painted ones: 200000 painted pixels allow
    // fewer than 4000.
    EXPECT_LT(edge * 50, painted);
    backend.Close();
    store.Reset();
}

}  // namespace
}  // namespace halvory
