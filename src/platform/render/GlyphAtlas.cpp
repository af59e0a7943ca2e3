/*
 * Packs pixel blocks into square texture pages. Insert pads the block, offers it to the pages in
 * order through Place, adds a page when none has room, then uploads the block and returns its
 * inner rectangle. Place only does the bookkeeping and uploads nothing. Slots handed out before
 * Clear still name their old texels, which are then zeroed and given to later blocks.
 */
#include "platform/render/GlyphAtlas.h"

#include <cstring>

#include "platform/render/TextureStore.h"

namespace halvory {

bool GlyphAtlas::Place(Page& page, int w, int h, int* x, int* y) {
    // The first shelf that suits wins. With a shelf 20 high, heights 15 to 20 are accepted, while
    // 14 is not (56 < 60) and goes on to another shelf.
    for (Shelf& shelf : page.shelves) {
        // A shelf much taller than the block would waste the rows below it.
        if (h <= shelf.height && h * 4 >= shelf.height * 3 && shelf.cursor + w <= pageSize_) {
            *x = shelf.cursor;
            *y = shelf.y;
            shelf.cursor += w;
            return true;
        }
    }
    if (page.bottom + h > pageSize_ || w > pageSize_)
        return false;
    // The new shelf is exactly as high as this block, and its cursor starts at `w` because the
    // block takes the left end.
    page.shelves.push_back({page.bottom, h, w});
    *x = 0;
    *y = page.bottom;
    page.bottom += h;
    return true;
}

std::optional<GlyphAtlas::Slot> GlyphAtlas::Insert(int w, int h, const std::uint8_t* rgba,
                                                   std::uint32_t borderRgba) {
    if (w <= 0 || h <= 0)
        return std::nullopt;
    const int bw = w + 2, bh = h + 2;
    if (bw > pageSize_ || bh > pageSize_)
        return std::nullopt;
    int x = 0, y = 0;
    Page* target = nullptr;
    for (Page& page : pages_) {
        if (Place(page, bw, bh, &x, &y)) {
            target = &page;
            break;
        }
    }
    if (!target) {
        Page page;
        page.texture = TextureStore::Instance().Create(pageSize_, pageSize_,
                                                       "glyph atlas " + std::to_string(pages_.size()));
        pages_.push_back(std::move(page));
        target = &pages_.back();
        // An empty page has room for anything that passed the size check above.
        if (!Place(*target, bw, bh, &x, &y))
            return std::nullopt;
    }
    std::vector<std::uint8_t> block(static_cast<std::size_t>(bw) * bh * 4);
    for (std::size_t i = 0; i < block.size(); i += 4)
        std::memcpy(&block[i], &borderRgba, 4);
    // Rows go in one pixel down and right: with w = 3 the padded width is 5, so the first source
    // pixel lands at index 1 * 5 + 1 = 6.
    for (int row = 0; row < h; ++row)
        std::memcpy(&block[(static_cast<std::size_t>(row + 1) * bw + 1) * 4],
                    rgba + static_cast<std::size_t>(row) * w * 4, static_cast<std::size_t>(w) * 4);
    TextureStore::Instance().Update(target->texture, x, y, bw, bh, block.data());
    Slot slot;
    slot.texture = target->texture;
    slot.x = x + 1;
    slot.y = y + 1;
    slot.w = w;
    slot.h = h;
    const float inv = 1.0f / static_cast<float>(pageSize_);
    slot.u0 = slot.x * inv;
    slot.v0 = slot.y * inv;
    slot.u1 = (slot.x + w) * inv;
    slot.v1 = (slot.y + h) * inv;
    return slot;
}

void GlyphAtlas::Clear() {
    const std::vector<std::uint8_t> clear(static_cast<std::size_t>(pageSize_) * pageSize_ * 4, 0);
    for (Page& page : pages_) {
        TextureStore::Instance().Update(page.texture, 0, 0, pageSize_, pageSize_, clear.data());
        page.shelves.clear();
        page.bottom = 0;
    }
}

}  // namespace halvory
