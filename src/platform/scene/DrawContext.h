#pragma once

#include <cstdint>

#include "platform/render/Color.h"
#include "platform/render/DrawList.h"
#include "platform/scene/Affine2D.h"
#include "platform/scene/FrameState.h"

namespace halvory {

// Where one node draws: its rectangle in its own layout frame, the map from that frame to
// the canvas, the clip of the masks above it and the alpha of the canvas groups above it.
struct DrawContext {
    DrawList* list = nullptr;
    RectF rect;
    Affine2D toCanvas;
    const RectF* clip = nullptr;  // canvas units; nullptr: unclipped
    float alpha = 1.0f;

    Color32 Tint(const Color& c) const { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a * alpha)}; }
    static std::uint8_t Byte(float v) {
        return static_cast<std::uint8_t>(v <= 0.0f ? 0.0f : v >= 1.0f ? 255.0f : v * 255.0f + 0.5f);
    }
    // `corners` in the node's frame, clockwise from top-left; mapped to the canvas here.
    void AddQuad(TextureId texture, bool greyscale, const Vertex corners[4]) const {
        Vertex out[4];
        for (int i = 0; i < 4; ++i)
            out[i] = Map(corners[i]);
        list->AddQuad(texture, greyscale, clip, out);
    }
    void AddTriangles(TextureId texture, bool greyscale, const Vertex* vertices, std::size_t count) const;
    Vertex Map(Vertex v) const {
        const Vec2 p = toCanvas.Apply({v.x, v.y});
        v.x = p.x;
        v.y = p.y;
        return v;
    }
    // The canvas box of a rectangle of this frame, for culling.
    RectF CanvasBounds(const RectF& local) const;
    // False when the rectangle lies wholly outside the clip.
    bool Visible(const RectF& local) const;
};

// Anything a node draws: Draw before the node's children, DrawOverChildren after them.
// WriteDrawState writes everything of its own that the two read (besides the node's layout,
// which the canvas watches): the canvas keeps the last frame's triangles while it is unchanged.
class Drawable {
public:
    virtual ~Drawable() = default;
    virtual void Draw(const DrawContext&) {}
    virtual void DrawOverChildren(const DrawContext&) {}
    virtual void WriteDrawState(FrameState& state) const = 0;
};

}  // namespace halvory
