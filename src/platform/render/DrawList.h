#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/Color.h"

namespace halvory {

// A rectangle in canvas units (the logical 1080 x 1920 canvas): origin top-left, y down.
struct RectF {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    RectF Intersect(const RectF& o) const;
    friend bool operator==(const RectF&, const RectF&) = default;
};

// Identifies a picture in the TextureStore; 0 is "no texture" (plain colour).
using TextureId = std::uint32_t;

struct Vertex {
    float x = 0, y = 0;  // canvas units
    float u = 0, v = 0;  // 0..1 in the texture
    Color32 color;
};

// Triangles sharing one texture, one clip and one material. A backend draws batches in order.
struct DrawBatch {
    TextureId texture = 0;
    bool greyscale = false;
    bool clipped = false;
    RectF clip;
    std::vector<Vertex> vertices;  // three per triangle
};

// What the scene produces each frame and a render backend consumes: the node tree, laid out,
// as batched triangles. Knows nothing of SDL.
class DrawList {
public:
    DrawList() = default;
    // Copies the batches only; each list keeps its own spare storage.
    DrawList(const DrawList& other) : batches_(other.batches_), revision_(other.revision()) {}
    DrawList& operator=(const DrawList& other);
    DrawList(DrawList&& other) noexcept;
    DrawList& operator=(DrawList&& other) noexcept;

    // Empties the list but keeps its batches' storage, so building the same frame again
    // allocates nothing.
    void Clear();
    // Appends to the last batch when texture, material and clip match.
    void AddTriangles(TextureId texture, bool greyscale, const RectF* clip, const Vertex* vertices,
                      std::size_t count);
    // An axis-aligned quad; `uv` is the source rectangle in 0..1 texture space.
    void AddQuad(TextureId texture, bool greyscale, const RectF* clip, const RectF& rect, const RectF& uv,
                 Color32 color);
    // Any four corners (rotated or skewed quads, per-character quads), clockwise from top-left.
    void AddQuad(TextureId texture, bool greyscale, const RectF* clip, const Vertex corners[4]);

    const std::vector<DrawBatch>& batches() const { return batches_; }
    std::size_t TriangleCount() const;

    // Names the batches: two lists of one revision (a list and its copies) hold the same
    // batches, and every change gives a list a revision never seen before. Empty lists that
    // were never filled share 0.
    std::uint64_t revision() const;

private:
    void Touch() { stale_ = true; }

    std::vector<DrawBatch> batches_;
    std::vector<DrawBatch> spare_;  // emptied batches whose vertex storage is reused
    // Drawn from a shared counter only when asked for, so building a list costs no more.
    mutable std::uint64_t revision_ = 0;
    mutable bool stale_ = false;
};

}  // namespace halvory
