#pragma once

#include "platform/render/Color.h"
#include "platform/render/DrawList.h"
#include "platform/render/TextureStore.h"
#include "platform/scene/Graphic.h"

namespace halvory {

// A picture (or a plain colour when `picture` is 0) filling the node's rectangle.
class Image final : public Graphic {
public:
    enum class FillMethod { None, Horizontal, Vertical, Radial360 };
    // fillOrigin per method. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    // Radial360: 0 bottom, 1 right, 2 top, 3 left.
    enum FillOrigin { Left = 0, Right = 1, Bottom = 0, Top = 1 };
    enum RadialOrigin { RadialBottom = 0, RadialRight = 1, RadialTop = 2, RadialLeft = 3 };

    TextureId picture = 0;
    Color color = Color::White();
    RectF uv{0, 0, 1, 1};  // the part of the picture shown
    // Fits the picture inside the rectangle at its own aspect ratio, placed by the pivot.
    bool preserveAspect = false;
    bool greyscale = false;

    FillMethod fillMethod = FillMethod::None;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float fillAmount = 1.0f;  // 0..1

    // Sizes the node to the picture's pixels.
    void SetNativeSize();

    void Draw(const DrawContext& ctx) override;

protected:
    void WriteGraphicState(FrameState& state) const override;

private:
    // The picture's size and slices, looked up again only when the picture or the store's
    // info revision moved.
    const TextureStore::Info& PictureInfo() const;
    RectF DrawRect(const RectF& rect) const;
    // The nine pieces of a sliced picture, cut to the filled part (fractions of `r`).
    void DrawSliced(const DrawContext& ctx, const RectF& r, Color32 tint, int border, const RectF& filled);
    void DrawRadial(const DrawContext& ctx, const RectF& r, Color32 tint, float amount);

    mutable TextureId infoPicture_ = 0;
    mutable std::uint64_t infoRevision_ = 0;
    mutable TextureStore::Info info_;
};

}  // namespace halvory
