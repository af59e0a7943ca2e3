// One frame of SDL software rendering (offscreen driver): a draw list of 300 quads (panels and
// pictures, some tinted, translucent, greyscale or clipped) and 50 texts, drawn and presented.
// Layout is done once before timing: this measures the backend alone. BM_IdleFrame is the same
// list again unchanged, which the backend recognises and does not draw.
//   build/<dir>/bench/bench_render_sdl
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "platform/render/SdlBackend.h"
#include "platform/render/TextLayout.h"
#include "platform/render/TextureStore.h"

namespace {

using namespace halvory;

TextureId Picture(int size, std::uint8_t seed) {
    PixelImage img;
    img.width = img.height = size;
    img.rgba.resize(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            p[0] = static_cast<std::uint8_t>(x + seed);
            p[1] = static_cast<std::uint8_t>(y * 2);
            p[2] = static_cast<std::uint8_t>(seed * 40);
            p[3] = 255;
        }
    return TextureStore::Instance().CreateFrom(std::move(img), "bench picture");
}

DrawList Screen() {
    DrawList list;
    const TextureId pictures[] = {Picture(512, 1), Picture(256, 2), Picture(128, 3), Picture(64, 4)};
    const RectF clip{0, 400, 1080, 1100};  // a scroll view
    for (int i = 0; i < 300; ++i) {
        const float x = static_cast<float>((i * 97) % 900), y = static_cast<float>((i * 61) % 1800);
        const RectF rect{x, y, 60.0f + (i % 5) * 40.0f, 60.0f + (i % 3) * 50.0f};
        const bool textured = i % 3 != 0;
        list.AddQuad(textured ? pictures[i % 4] : 0, textured && i % 10 == 1, i % 4 == 0 ? &clip : nullptr,
                     rect, {0, 0, 1, 1}, Color32{255, static_cast<std::uint8_t>(i), 200, 230});
    }
    TextStyle style;
    style.fontSize = 40;
    style.color = Color::Black();
    for (int t = 0; t < 50; ++t) {
        const std::string text = "Level " + std::to_string(t + 1) +
                                 " <color=#8DD241>solved</color> \U0001F600 [" + std::to_string(t * 7) + "]";
        const auto& layout = TextEngine::Instance().Layout(text, style, 500, 60);
        const float ox = static_cast<float>((t % 2) * 540), oy = static_cast<float>(t * 37);
        for (const GlyphQuad& g : layout.glyphs) {
            if (!g.visible)
                continue;
            Vertex c[4];
            for (int k = 0; k < 4; ++k) {
                c[k] = g.corners[k];
                c[k].x += ox;
                c[k].y += oy;
            }
            list.AddQuad(g.texture, false, nullptr, c);
        }
    }
    return list;
}

// Arg: window height in pixels (the width is 9:16 of it); 864 is 80 % of a 1080p display.
void Frames(benchmark::State& state, bool alwaysRedraw) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SdlBackend backend;
    SdlBackendOptions options;
    options.height = static_cast<int>(state.range(0));
    options.width = options.height * 9 / 16;
    options.software = true;
    options.alwaysRedraw = alwaysRedraw;
    if (!backend.Open(options)) {
        state.SkipWithError("no SDL window");
        return;
    }
    const DrawList list = Screen();
    backend.Render(list);  // uploads outside the timing
    backend.Present();
    for (auto _ : state) {
        backend.Render(list);
        backend.Present();
    }
    state.counters["triangles"] = static_cast<double>(list.TriangleCount());
    state.counters["batches"] = static_cast<double>(list.batches().size());
    state.counters["drawn"] = static_cast<double>(backend.FramesDrawn());
}

void BM_SoftwareFrame(benchmark::State& state) {
    Frames(state, true);
}
void BM_IdleFrame(benchmark::State& state) {
    Frames(state, false);
}
BENCHMARK(BM_SoftwareFrame)->Arg(864)->Arg(1920)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleFrame)->Arg(864)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
