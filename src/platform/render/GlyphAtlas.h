#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/render/TextureStore.h"

namespace halvory {

// Packs small RGBA blocks (glyphs) into streamed textures of the TextureStore, shelf by
// shelf; a full page gets a sibling. Each block keeps a one-pixel clear border so linear
// filtering never picks up a neighbour. A page's pixels live in the renderer: the atlas keeps
// only its blocks (white ones as their alpha alone), to paint the page again when a renderer
// needs it whole.
class GlyphAtlas {
public:
    struct Slot {
        TextureId texture = 0;
        int x = 0, y = 0, w = 0, h = 0;  // the block itself, border excluded
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };

    explicit GlyphAtlas(int pageSize = 1024) : pageSize_(pageSize) {}

    // `border` is the colour of the padding (white for tinted glyphs, so no dark fringe).
    // nullopt when the block is larger than a page.
    std::optional<Slot> Insert(int w, int h, const std::uint8_t* rgba, std::uint32_t borderRgba = 0);
    int PageCount() const { return static_cast<int>(pages_.size()); }
    int PageSize() const { return pageSize_; }
    // Forgets the pages (after a TextureStore reset their ids are gone anyway).
    void Forget() { pages_.clear(); }
    // Keeps the page textures but empties them, so packing starts over.
    void Clear();

private:
    struct Shelf {
        int y = 0, height = 0, cursor = 0;
    };
    // A block as written, border included; `mask`: white, `pixels` holds its alpha alone.
    struct Piece {
        int x = 0, y = 0, w = 0, h = 0;
        bool mask = false;
        std::vector<std::uint8_t> pixels;
    };
    struct Pieces {
        int size = 0;
        std::vector<Piece> list;
        PixelImage Paint() const;
    };
    struct Page {
        TextureId texture = 0;
        std::shared_ptr<Pieces> pieces;  // shared with the store's repaint
        std::vector<Shelf> shelves;
        int bottom = 0;  // first row below the last shelf
    };
    bool Place(Page& page, int w, int h, int* x, int* y);

    int pageSize_;
    std::vector<Page> pages_;
};

}  // namespace halvory
