/*
 * Paints white pictures whose shape lies in the alpha byte alone and registers them with
 * TextureStore. Each painting method keeps a static cache of texture ids, so an equal request gets
 * the same texture back. A cache holds only for one generation of the store: when the number
 * changes it is emptied, and this check must come before the lookup or an id from an earlier
 * generation would be returned.
 */
#include "kit/Shapes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "platform/render/TextureStore.h"

namespace halvory {

TextureId Shapes::RoundedRect(int width, int height, float radius) {
    static std::map<std::tuple<int, int, int>, TextureId> made;
    static std::uint64_t generation = 0;
    TextureStore& store = TextureStore::Instance();
    if (store.Generation() != generation) {
        made.clear();
        generation = store.Generation();
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    // At most half the shorter side, since larger corners would overlap: a 100 x 40 box asked for
    // radius 50 gets 20.
    radius = std::clamp(radius, 0.0f, std::min(width, height) / 2.0f);
    // A box bigger than its two corners is drawn from one small nine-slice picture per
    // radius: the corners as they are, the edges and the middle stretched.
    const int border = static_cast<int>(std::ceil(radius)) + 1;
    // Both borders need at least two units between them to stretch. Radius 18 gives a border of
    // 19, so every box from 40 x 40 up shares one 40 x 40 picture, while one 39 wide is painted at
    // its own size.
    const bool sliced = radius > 0.0f && width >= 2 * border + 2 && height >= 2 * border + 2;
    if (sliced)
        width = height = 2 * border + 2;
    // Sliced pictures are keyed by radius alone; -1 cannot clash with a real side, which is at
    // least 1. The radius counts in sixteenths, so 18 becomes 288.
    const auto key = std::make_tuple(sliced ? -1 : width, sliced ? -1 : height,
                                     static_cast<int>(std::lround(radius * 16)));
    if (auto it = made.find(key); it != made.end())
        return it->second;

    // Painted on demand at the size asked for (the radius in proportion): the renderer keeps
    // the only copy, at the size the box is shown.
    const auto paint = [width, height, radius](int w, int h) {
        // A 100 x 100 shape of radius 50 painted at 200 x 200 gets r = 100 and stays a circle.
        const float r = radius * std::min(static_cast<float>(w) / width, static_cast<float>(h) / height);
        PixelImage image;
        image.width = w;
        image.height = h;
        image.rgba.assign(static_cast<std::size_t>(w) * h * 4, 255);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Distance outside the rounded outline, sampled at the pixel's centre.
                const float px = x + 0.5f, py = y + 0.5f;
                // Clamping finds the nearest point of the rectangle inset by r on each side, so
                // one distance serves corners and straight edges alike.
                const float cx = std::clamp(px, r, w - r);
                const float cy = std::clamp(py, r, h - r);
                const float distance = std::hypot(px - cx, py - cy);
                // The edge fades over one pixel: 0.5 on the outline, 1 half a pixel inside and 0
                // half a pixel outside. Distance 0 is handled apart because with r = 0 the formula
                // would give 0.5 and make square boxes half clear.
                const float coverage =
                    distance == 0.0f ? 1.0f : std::clamp(0.5f - (distance - r), 0.0f, 1.0f);
                image.rgba[(static_cast<std::size_t>(y) * w + x) * 4 + 3] =
                    static_cast<std::uint8_t>(std::lround(coverage * 255));
            }
        }
        return image;
    };
    const std::string name = "rounded " + std::to_string(width) + "x" + std::to_string(height);
    TextureId id = 0;
    if (sliced) {
        // Nine slices keep their corners at one canvas unit a pixel: always painted whole.
        id = store.CreatePainted(
            width, height, [paint, width, height] { return paint(width, height); }, name);
        store.SetSliceBorder(id, border);
    } else {
        id = store.CreateScalable(width, height, paint, name);
    }
    made[key] = id;
    return id;
}

TextureId Shapes::Star(int size) {
    static std::map<int, TextureId> made;
    static std::uint64_t generation = 0;
    TextureStore& store = TextureStore::Instance();
    if (store.Generation() != generation) {
        made.clear();
        generation = store.Generation();
    }
    size = std::max(size, 1);
    if (auto it = made.find(size); it != made.end())
        return it->second;

    // Ten corners, outer and inner in turn, from the top point clockwise (y down).
    constexpr float kPi = 3.14159265f;
    const float centre = size / 2.0f, outer = size * 0.5f, inner = outer * 0.45f;
    float xs[10], ys[10];
    for (int i = 0; i < 10; ++i) {
        const float angle = -kPi / 2 + i * kPi / 5;
        const float r = i % 2 ? inner : outer;
        xs[i] = centre + r * std::cos(angle);
        // The lower points reach only about 0.81 of the outer radius below the centre, so the star
        // is moved down. At size 100 it spans about 6 to 96.5, where unmoved it would span 0 to
        // 90.5.
        ys[i] = centre + 0.06f * size + r * std::sin(angle);
    }
    auto inside = [&](float px, float py) {
        bool in = false;
        for (int i = 0, j = 9; i < 10; j = i++) {
            // Even-odd test: each edge crossed on one side of the point flips the result. The
            // first comparison holds only for edges whose ends differ in y, which also keeps the
            // division from dividing by zero.
            if ((ys[i] > py) != (ys[j] > py) && px < (xs[j] - xs[i]) * (py - ys[i]) / (ys[j] - ys[i]) + xs[i])
                in = !in;
        }
        return in;
    };
    PixelImage image;
    image.width = image.height = size;
    image.rgba.assign(static_cast<std::size_t>(size) * size * 4, 255);
    constexpr int kSamples = 4;  // per axis: edges antialiased by supersampling
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx)
                    hits += inside(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples);
            }
            // Of 16 samples, 8 hits give 8 * 255 / 16 = 127 in whole numbers, and all 16 give 255.
            image.rgba[(static_cast<std::size_t>(y) * size + x) * 4 + 3] =
                static_cast<std::uint8_t>(hits * 255 / (kSamples * kSamples));
        }
    }
    const TextureId id = store.CreateFrom(std::move(image), "star " + std::to_string(size));
    made[size] = id;
    return id;
}

TextureId Shapes::VerticalGradient(bool opaqueAtTop) {
    static TextureId made[2] = {0, 0};
    static std::uint64_t generation = 0;
    TextureStore& store = TextureStore::Instance();
    if (store.Generation() != generation) {
        made[0] = made[1] = 0;
        generation = store.Generation();
    }
    // A reference into the cache, so assigning id at the end fills the slot; 0 marks an empty one.
    TextureId& id = made[opaqueAtTop ? 1 : 0];
    if (id)
        return id;
    PixelImage image;
    image.width = 4;
    image.height = 128;
    image.rgba.assign(static_cast<std::size_t>(image.width) * image.height * 4, 255);
    for (int y = 0; y < image.height; ++y) {
        const float t = (y + 0.5f) / image.height;
        const float alpha = opaqueAtTop ? 1 - t : t;
        // All four columns are alike. Squaring bends the fade, so a linear alpha of 0.5 becomes
        // 0.25 and is stored as 64.
        for (int x = 0; x < image.width; ++x)
            image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3] =
                static_cast<std::uint8_t>(std::lround(alpha * alpha * 255));
    }
    id = store.CreateFrom(std::move(image), opaqueAtTop ? "gradient down" : "gradient up");
    return id;
}

}  // namespace halvory
