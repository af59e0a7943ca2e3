/*
 * Maps geometry from a node's own frame to canvas units before it reaches the draw list, and tests
 * rectangles against the clip.
 */
#include "platform/scene/DrawContext.h"

#include <algorithm>
#include <vector>

namespace halvory {

void DrawContext::AddTriangles(TextureId texture, bool greyscale, const Vertex* vertices,
                               std::size_t count) const {
    // One buffer per thread, kept between calls so its capacity is reused; each call overwrites
    // it.
    thread_local std::vector<Vertex> mapped;
    mapped.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        mapped[i] = Map(vertices[i]);
    list->AddTriangles(texture, greyscale, clip, mapped.data(), count);
}

RectF DrawContext::CanvasBounds(const RectF& r) const {
    const Vec2 p[4] = {toCanvas.Apply({r.x, r.y}), toCanvas.Apply({r.x + r.w, r.y}),
                       toCanvas.Apply({r.x + r.w, r.y + r.h}), toCanvas.Apply({r.x, r.y + r.h})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    // All four corners count, because under a rotation any of them can be the outermost.
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool DrawContext::Visible(const RectF& local) const {
    if (!clip)
        return true;
    const RectF b = CanvasBounds(local);
    // Touching edges count as outside: a box starting at x 100 misses a clip from 0 to 100. For
    // turned rectangles the box may overlap where the shape does not.
    return b.x < clip->x + clip->w && b.x + b.w > clip->x && b.y < clip->y + clip->h && b.y + b.h > clip->y;
}

}  // namespace halvory
