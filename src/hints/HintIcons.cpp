/*
 * Draws the bulb pictures pixel by pixel from simple geometry and caches the resulting textures.
 * Both public methods go through Draw, which asks PartAt for the colour at 16 points in each pixel
 * and blends the answers. PartAt works in fractions of the picture's side, so the same shape
 * serves every size.
 */
#include "hints/HintIcons.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "platform/render/TextureStore.h"

namespace halvory {
namespace {

struct Rgba {
    float r, g, b;
};

constexpr Rgba kGlass{1.0f, 0.84f, 0.25f};
constexpr Rgba kBase{0.62f, 0.66f, 0.74f};
constexpr Rgba kRay{1.0f, 0.93f, 0.55f};

// Which part of the picture a point (in units of the picture's side) lies in; nullptr for none.
const Rgba* PartAt(float x, float y, bool rays) {
    // The glass is centred above the middle, leaving room for the base; y grows downwards.
    const float dx = x - 0.5f, dy = y - 0.43f;
    const float glass = rays ? 0.24f : 0.3f;
    if (dx * dx + dy * dy <= glass * glass)
        return &kGlass;
    // The neck narrows from the glass to the screw base.
    const float neckTop = 0.43f + glass * 0.75f, baseTop = neckTop + 0.07f, baseBottom = baseTop + 0.14f;
    // Without rays the glass radius is 0.3, so the neck runs from 0.655 to 0.725 and the base on
    // to 0.865. With rays, at 0.24, they run from 0.61 to 0.68 and on to 0.82.
    if (y >= neckTop && y <= baseTop && std::abs(dx) <= glass * 0.55f)
        return &kGlass;
    if (y > baseTop && y <= baseBottom && std::abs(dx) <= glass * 0.5f) {
        // Two grooves across the base.
        const float band = (y - baseTop) / (baseBottom - baseTop);
        if (std::abs(band - 0.33f) < 0.06f || std::abs(band - 0.66f) < 0.06f)
            return nullptr;
        return &kBase;
    }
    if (rays) {
        constexpr float kPi = 3.14159265f;
        const float r = std::hypot(dx, dy), angle = std::atan2(dy, dx);
        if (r > glass + 0.06f && r < glass + 0.17f) {
            // Five rays fanning over the top half.
            for (int i = 0; i < 5; ++i) {
                // Gives -150, -120, -90, -60 and -30 degrees; -90 points straight up because y
                // grows downwards.
                const float rayAngle = -kPi + kPi * (i + 1) / 6.0f;
                // Angle difference times radius is the arc length from the ray's middle, so a ray
                // keeps the same width along its length instead of widening outwards.
                if (std::abs(angle - rayAngle) * r < 0.022f)
                    return &kRay;
            }
        }
    }
    return nullptr;
}

TextureId Draw(int size, bool rays) {
    static std::map<std::pair<int, bool>, TextureId> made;
    static std::uint64_t generation = 0;
    TextureStore& store = TextureStore::Instance();
    // Cached ids belong to one generation of the store; after a change the pictures are drawn
    // again.
    if (store.Generation() != generation) {
        made.clear();
        generation = store.Generation();
    }
    // Raised before the key is made, so sizes 3 and 8 share one texture.
    size = std::max(size, 8);
    const auto key = std::make_pair(size, rays);
    if (auto it = made.find(key); it != made.end())
        return it->second;
    PixelImage image;
    image.width = image.height = size;
    image.rgba.assign(static_cast<std::size_t>(size) * size * 4, 0);
    constexpr int kSamples = 4;  // per axis: edges antialiased by supersampling
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float r = 0, g = 0, b = 0;
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Rgba* part = PartAt((x + (sx + 0.5f) / kSamples) / size,
                                              (y + (sy + 0.5f) / kSamples) / size, rays);
                    if (!part)
                        continue;
                    ++hits;
                    r += part->r;
                    g += part->g;
                    b += part->b;
                }
            }
            if (hits == 0)
                continue;
            std::uint8_t* px = &image.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            // The colour is averaged over the samples that hit, while coverage goes into alpha.
            // With 4 of 16 hits the pixel keeps its full colour at alpha 63; dividing by 16 here
            // would darken the edges.
            px[0] = static_cast<std::uint8_t>(std::lround(r / hits * 255));
            px[1] = static_cast<std::uint8_t>(std::lround(g / hits * 255));
            px[2] = static_cast<std::uint8_t>(std::lround(b / hits * 255));
            px[3] = static_cast<std::uint8_t>(hits * 255 / (kSamples * kSamples));
        }
    }
    const TextureId id = store.CreateFrom(
        std::move(image), std::string(rays ? "shining bulb " : "bulb ") + std::to_string(size));
    made[key] = id;
    return id;
}

}  // namespace

TextureId HintIcons::Bulb(int size) {
    return Draw(size, false);
}

TextureId HintIcons::ShiningBulb(int size) {
    return Draw(size, true);
}

}  // namespace halvory
