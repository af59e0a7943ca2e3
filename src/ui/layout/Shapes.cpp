/*
 * Paints white rounded rectangles whose shape lies only in the alpha channel, and keeps each
 * texture for later requests of the same size and radius. A new store generation empties that
 * cache, since its ids belong to the previous one.
 */
#include "ui/layout/Shapes.h"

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
    radius = std::clamp(radius, 0.0f, std::min(width, height) / 2.0f);
    // Built after clamping, so 100x40 with radius 44 shares the entry of radius 20. Radii are told
    // apart in sixteenths.
    const auto key = std::make_tuple(width, height, static_cast<int>(std::lround(radius * 16)));
    if (auto it = made.find(key); it != made.end())
        return it->second;

    PixelImage image;
    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<std::size_t>(width) * height * 4, 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Distance outside the rounded outline, sampled at the pixel's centre.
            const float px = x + 0.5f, py = y + 0.5f;
            const float cx = std::clamp(px, radius, width - radius);
            const float cy = std::clamp(py, radius, height - radius);
            const float distance = std::hypot(px - cx, py - cy);
            // Alpha falls over one pixel: with radius 20, distance 19.5 gives 1, 20 gives 0.5 and
            // 20.5 gives 0. Distance 0 is set apart because radius 0 would otherwise yield 0.5
            // everywhere.
            const float coverage =
                distance == 0.0f ? 1.0f : std::clamp(0.5f - (distance - radius), 0.0f, 1.0f);
            image.rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3] =
                static_cast<std::uint8_t>(std::lround(coverage * 255));
        }
    }
    const TextureId id =
        store.CreateFrom(std::move(image), "rounded " + std::to_string(width) + "x" + std::to_string(height));
    made[key] = id;
    return id;
}

}  // namespace halvory
