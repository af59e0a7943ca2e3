/*
 * Packs pixel blocks into square pages and keeps a record of each block for repainting. Insert
 * adds a border, lets Place find room on an existing page or a new one, records the block in the
 * page's Pieces, and sends the same pixels to the TextureStore. The store's repaint callback
 * shares those Pieces, so Paint rebuilds a page from the current record. Clear empties record,
 * texture and packing state together, which ends the use of slots given out earlier.
 */
#include "platform/render/GlyphAtlas.h"

#include <cstring>

#include "platform/render/TextureStore.h"

namespace halvory {

bool GlyphAtlas::Place(Page& page, int w, int h, int* x, int* y) {
    // The first shelf that fits wins. Shelf heights are fixed when opened: one 40 high takes
    // blocks 30 to 40 high, while a block of 29 needs another shelf.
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
    // One pixel on each side: a 10 x 20 glyph takes up 12 x 22, and it is this padded size that
    // must fit a page.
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
        page.pieces = std::make_shared<Pieces>();
        page.pieces->size = pageSize_;
        // The callback holds its own reference to the Pieces rather than to the Page, which moves
        // when pages_ grows.
        page.texture = TextureStore::Instance().CreateStreamed(
            pageSize_, pageSize_, [pieces = page.pieces] { return pieces->Paint(); },
            "glyph atlas " + std::to_string(pages_.size()));
        pages_.push_back(std::move(page));
        target = &pages_.back();
        if (!Place(*target, bw, bh, &x, &y))
            return std::nullopt;
    }
    std::vector<std::uint8_t> block(static_cast<std::size_t>(bw) * bh * 4);
    for (std::size_t i = 0; i < block.size(); i += 4)
        std::memcpy(&block[i], &borderRgba, 4);
    // Each source row lands one row down and one pixel in, leaving the border colour around it.
    for (int row = 0; row < h; ++row)
        std::memcpy(&block[(static_cast<std::size_t>(row + 1) * bw + 1) * 4],
                    rgba + static_cast<std::size_t>(row) * w * 4, static_cast<std::size_t>(w) * 4);
    Piece piece{x, y, bw, bh, true, {}};
    // The border counts too: with the default borderRgba of 0 even a white glyph is stored as full
    // RGBA. A mask takes a quarter of the bytes.
    for (std::size_t i = 0; i < block.size() && piece.mask; i += 4)
        piece.mask = block[i] == 255 && block[i + 1] == 255 && block[i + 2] == 255;
    if (piece.mask) {
        piece.pixels.resize(block.size() / 4);
        for (std::size_t i = 0; i < piece.pixels.size(); ++i)
            piece.pixels[i] = block[i * 4 + 3];
    } else {
        piece.pixels = block;
    }
    target->pieces->list.push_back(std::move(piece));
    TextureStore::Instance().Update(target->texture, x, y, bw, bh, block.data());
    Slot slot;
    slot.texture = target->texture;
    slot.x = x + 1;
    slot.y = y + 1;
    slot.w = w;
    slot.h = h;
    const float inv = 1.0f / static_cast<float>(pageSize_);
    // Texture coordinates span the block without its border; on a 1024 page, x = 1 gives u0 =
    // 1/1024.
    slot.u0 = slot.x * inv;
    slot.v0 = slot.y * inv;
    slot.u1 = (slot.x + w) * inv;
    slot.v1 = (slot.y + h) * inv;
    return slot;
}

void GlyphAtlas::Clear() {
    for (Page& page : pages_) {
        // The list is emptied in place because the repaint callback holds this same object.
        page.pieces->list.clear();
        TextureStore::Instance().Clear(page.texture);
        page.shelves.clear();
        page.bottom = 0;
    }
}

PixelImage GlyphAtlas::Pieces::Paint() const {
    PixelImage image;
    image.width = image.height = size;
    image.rgba.assign(static_cast<std::size_t>(size) * size * 4, 0);
    for (const Piece& p : list) {
        for (int row = 0; row < p.h; ++row) {
            std::uint8_t* out = &image.rgba[(static_cast<std::size_t>(p.y + row) * size + p.x) * 4];
            const std::size_t from = static_cast<std::size_t>(row) * p.w;
            if (!p.mask) {
                std::memcpy(out, &p.pixels[from * 4], static_cast<std::size_t>(p.w) * 4);
                continue;
            }
            for (int col = 0; col < p.w; ++col) {
                out[col * 4] = out[col * 4 + 1] = out[col * 4 + 2] = 255;
                out[col * 4 + 3] = p.pixels[from + col];
            }
        }
    }
    return image;
}

}  // namespace halvory
