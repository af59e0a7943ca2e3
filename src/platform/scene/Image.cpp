/*
 * Draws a picture or a plain colour into the node's rectangle as a single quad, nine slices or a
 * radial fan. Draw fits the rectangle, turns the fill method into the part to keep and hands over
 * to DrawSliced or DrawRadial where they apply. The picture's size and slice border come through
 * PictureInfo, whose cached answer also serves sizing and WriteGraphicState. A new field that
 * affects drawing has to be written in WriteGraphicState too, or a change to it goes unnoticed.
 */
#include "platform/scene/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/TextureStore.h"
#include "platform/runtime/Node.h"

namespace halvory {
namespace {

constexpr float kPi = 3.14159265358979f;

// Takes the same fraction of the rectangle and of the uv area, so a partial fill crops the picture
// instead of squeezing it. With r.x = 10 and r.w = 200, fx = 0.25 lands at 60.
Vertex At(const RectF& r, const RectF& uv, float fx, float fy, Color32 c) {
    return {r.x + fx * r.w, r.y + fy * r.h, uv.x + fx * uv.w, uv.y + fy * uv.h, c};
}

}  // namespace

const TextureStore::Info& Image::PictureInfo() const {
    // infoRevision_ starts at 0, which forces the first lookup.
    if (infoRevision_ == 0 || infoPicture_ != picture || infoRevision_ != TextureStore::InfoRevision()) {
        // The look itself may read a header and so move the revision: taken after it.
        info_ = picture == 0 ? TextureStore::Info{} : TextureStore::Instance().GetInfo(picture);
        infoPicture_ = picture;
        infoRevision_ = TextureStore::InfoRevision();
    }
    return info_;
}

void Image::SetNativeSize() {
    if (picture == 0)
        return;
    const TextureStore::Info info = PictureInfo();
    if (info.valid)
        node()->rect().sizeDelta = {static_cast<float>(info.width), static_cast<float>(info.height)};
}

void Image::WriteGraphicState(FrameState& state) const {
    state.Put(picture);
    state.Put(color);
    state.Put(uv);
    state.Put(preserveAspect);
    state.Put(greyscale);
    state.Put(fillMethod);
    state.Put(fillOrigin);
    state.Put(fillClockwise);
    state.Put(fillAmount);
    if (picture != 0) {
        // Size and slices decide the quads; a picture decoded later may bring them.
        const TextureStore::Info& info = PictureInfo();
        state.Put(info.width);
        state.Put(info.height);
        state.Put(info.valid);
        state.Put(info.sliceBorder);
    }
}

RectF Image::DrawRect(const RectF& rect) const {
    if (!preserveAspect || picture == 0)
        return rect;
    const TextureStore::Info& info = PictureInfo();
    // Only the shown part counts: half the width of a 200-pixel picture is 100.
    const float w = info.width * uv.w, h = info.height * uv.h;
    // Nine slices fit any rectangle.
    if (!info.valid || info.sliceBorder > 0 || w <= 0 || h <= 0 || rect.w <= 0 || rect.h <= 0)
        return rect;
    // The smaller ratio fits both ways. A 200 by 100 picture in a 100 by 100 rectangle gets scale
    // 0.5 and becomes 100 by 50; a pivot.y of 0.5 then leaves 25 on either side.
    const float scale = std::min(rect.w / w, rect.h / h);
    const float dw = w * scale, dh = h * scale;
    const Vec2 pivot = node()->rect().pivot;
    return {rect.x + (rect.w - dw) * pivot.x, rect.y + (rect.h - dh) * pivot.y, dw, dh};
}

void Image::Draw(const DrawContext& ctx) {
    const Color tinted = color * stateTint();
    if (tinted.a * ctx.alpha <= 0.0f)
        return;
    const RectF r = DrawRect(ctx.rect);
    if (r.w <= 0 || r.h <= 0 || !ctx.Visible(r))
        return;
    const Color32 c = ctx.Tint(tinted);
    const float amount = std::clamp(fillAmount, 0.0f, 1.0f);

    float x0 = 0, x1 = 1, y0 = 0, y1 = 1;  // fractions of the rectangle, y down
    switch (fillMethod) {
        case FillMethod::None:
            break;
        case FillMethod::Horizontal:
            if (fillOrigin == Right) {
                x0 = 1 - amount;
            } else {
                x1 = amount;
            }
            break;
        case FillMethod::Vertical:
            if (fillOrigin == Top) {
                y1 = amount;
            } else {
                // y runs down, so filling 0.3 from the bottom keeps the fractions 0.7 to 1.
                y0 = 1 - amount;
            }
            break;
        case FillMethod::Radial360:
            // Leaves before the slice test, so a radial fill stretches even a picture that has a
            // slice border.
            DrawRadial(ctx, r, c, amount);
            return;
    }
    if (x1 <= x0 || y1 <= y0)
        return;
    // DrawSliced lays its texture cuts over the full 0 to 1 range, so a picture shown only in part
    // is drawn as a plain quad.
    if (picture != 0 && uv.x == 0 && uv.y == 0 && uv.w == 1 && uv.h == 1) {
        if (const TextureStore::Info& info = PictureInfo(); info.sliceBorder > 0) {
            DrawSliced(ctx, r, c, info.sliceBorder, {x0, y0, x1 - x0, y1 - y0});
            return;
        }
    }
    const Vertex corners[4] = {At(r, uv, x0, y0, c), At(r, uv, x1, y0, c), At(r, uv, x1, y1, c),
                               At(r, uv, x0, y1, c)};
    ctx.AddQuad(picture, greyscale, corners);
}

void Image::DrawSliced(const DrawContext& ctx, const RectF& r, Color32 c, int border, const RectF& filled) {
    const TextureStore::Info info = PictureInfo();
    // Corners keep one canvas unit a pixel; a rectangle smaller than two corners shares it out.
    const float bx = std::min(static_cast<float>(border), r.w / 2),
                by = std::min(static_cast<float>(border), r.h / 2);
    // With a border of 20 on a rectangle 30 wide, bx is 15 and the middle column has no width; cut
    // then drops it.
    const float xs[4] = {r.x, r.x + bx, r.x + r.w - bx, r.x + r.w};
    const float ys[4] = {r.y, r.y + by, r.y + r.h - by, r.y + r.h};
    // The texture cuts use the full border even where bx was reduced, so small corners are shrunk
    // rather than cropped.
    const float us[4] = {0, static_cast<float>(border) / info.width,
                         1 - static_cast<float>(border) / info.width, 1};
    const float vs[4] = {0, static_cast<float>(border) / info.height,
                         1 - static_cast<float>(border) / info.height, 1};
    // The fill limits run across the whole rectangle, so corners keep their size and are revealed
    // as the amount grows.
    const float fx0 = r.x + filled.x * r.w, fx1 = r.x + (filled.x + filled.w) * r.w;
    const float fy0 = r.y + filled.y * r.h, fy1 = r.y + (filled.y + filled.h) * r.h;
    // The part of piece [a, b] (texture [ta, tb]) inside [f0, f1].
    auto cut = [](float a, float b, float ta, float tb, float f0, float f1, float out[4]) {
        const float lo = std::max(a, f0), hi = std::min(b, f1);
        // Refusing empty pieces here also keeps b - a from being zero in the divisions below.
        if (hi <= lo || b <= a)
            return false;
        out[0] = lo;
        out[1] = hi;
        // A piece from 0 to 20 with texture 0 to 0.2, filled up to 10, comes out as 0 to 10 with
        // texture 0 to 0.1.
        out[2] = ta + (tb - ta) * (lo - a) / (b - a);
        out[3] = ta + (tb - ta) * (hi - a) / (b - a);
        return true;
    };
    for (int row = 0; row < 3; ++row) {
        float y[4];
        if (!cut(ys[row], ys[row + 1], vs[row], vs[row + 1], fy0, fy1, y))
            continue;
        for (int col = 0; col < 3; ++col) {
            float x[4];
            if (!cut(xs[col], xs[col + 1], us[col], us[col + 1], fx0, fx1, x))
                continue;
            const Vertex corners[4] = {{x[0], y[0], x[2], y[2], c},
                                       {x[1], y[0], x[3], y[2], c},
                                       {x[1], y[1], x[3], y[3], c},
                                       {x[0], y[1], x[2], y[3], c}};
            ctx.AddQuad(picture, greyscale, corners);
        }
    }
}

// A fan from the centre whose outer edge runs along the rectangle, one triangle per piece
// of edge between the start, the corners passed and the end.
void Image::DrawRadial(const DrawContext& ctx, const RectF& r, Color32 c, float amount) {
    if (amount <= 0.0f)
        return;
    const float sweep = amount * 2 * kPi;
    const float sign = fillClockwise ? 1.0f : -1.0f;
    // Start directions in a y-down square: bottom, right, top, left.
    static constexpr float kStart[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    // An origin outside 0 to 3 is pulled to the nearest valid one, which keeps the table index in
    // range.
    const int origin = std::clamp(fillOrigin, 0, 3);
    const float sx = kStart[origin][0], sy = kStart[origin][1];

    // A screen-clockwise turn in y-down coordinates is the usual rotation matrix.
    auto edgePoint = [&](float angle) {
        const float t = sign * angle;
        const float dx = sx * std::cos(t) - sy * std::sin(t);
        const float dy = sx * std::sin(t) + sy * std::cos(t);
        // Dividing by the larger component pushes the direction out to the edge of a square:
        // (0.707, 0.707) becomes (1, 1), the bottom right corner. Angles are measured in that
        // square, so corners come at 45 degrees whatever the rectangle's shape.
        const float m = std::max(std::fabs(dx), std::fabs(dy));
        return At(r, uv, (dx / m + 1) * 0.5f, (dy / m + 1) * 0.5f, c);
    };

    std::vector<float> stops{0.0f};
    // Every corner passed needs its own stop, or a triangle would cut straight across it. Half a
    // turn gives stops at 0, 45, 135 and 180 degrees, so three triangles. The small margin avoids
    // a sliver when the sweep ends right on a corner.
    for (float corner = kPi / 4; corner < sweep - 1e-5f; corner += kPi / 2)
        stops.push_back(corner);
    stops.push_back(sweep);

    const Vertex centre = At(r, uv, 0.5f, 0.5f, c);
    std::vector<Vertex> tris;
    tris.reserve((stops.size() - 1) * 3);
    Vertex previous = edgePoint(stops[0]);
    for (std::size_t i = 1; i < stops.size(); ++i) {
        const Vertex next = edgePoint(stops[i]);
        tris.push_back(centre);
        tris.push_back(previous);
        tris.push_back(next);
        // Neighbouring triangles share this edge point exactly, which leaves no gap between them.
        previous = next;
    }
    ctx.AddTriangles(picture, greyscale, tris.data(), tris.size());
}

}  // namespace halvory
