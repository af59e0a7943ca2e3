/*
 * Hands out numeric ids for pictures and keeps their pixels in main memory, for a renderer that
 * compares versions to learn what to upload. An entry is either backed by a file, which is decoded
 * on first use, or generated: from a pixel buffer, from a paint callback, or streamed as blocks.
 * Pixels is where the kinds meet: it decodes or repaints what is absent and returns null for an
 * entry marked failed. Decoded files share one byte budget and a most-recently-used list, while
 * generated textures count towards neither. Writes raise an entry's version, and changes to sizes,
 * borders or failure state raise infoRevision_.
 */
#include "platform/render/TextureStore.h"

#include <algorithm>
#include <cstring>

#include "platform/log/Log.h"
#include "platform/render/PictureDecoder.h"

namespace halvory {
namespace {

constexpr int kMaxSide = PictureDecoder::kMaxSide;

std::size_t ByteSize(const PixelImage& image) {
    return image.rgba.size();
}

}  // namespace

TextureStore& TextureStore::Instance() {
    static TextureStore store;
    return store;
}

TextureStore::Entry* TextureStore::Find(TextureId id) {
    const auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : &it->second;
}

const TextureStore::Entry* TextureStore::Find(TextureId id) const {
    const auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : &it->second;
}

// Reads nothing from disk: the id is handed out even for an absent file, and the failure shows up
// at the first GetInfo or Pixels. Paths are compared as absolute, normalised text, so "a/../b.png"
// and "b.png" share one id, while two symlinks to one file do not.
TextureId TextureStore::Load(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path key = std::filesystem::absolute(path, ec);
    if (ec)
        key = path;
    key = key.lexically_normal();
    const std::string keyText = key.string();
    if (const auto it = byPath_.find(keyText); it != byPath_.end())
        return it->second;
    // Reset leaves this counter running, so an id from before a reset finds nothing rather than
    // another picture.
    const TextureId id = ++lastId_;
    Entry& e = entries_[id];
    e.path = key;
    e.name = path.filename().string();
    byPath_.emplace(keyText, id);
    ++infoRevision_;
    return id;
}

// Sides outside 0 to kMaxSide are clamped, so the texture may come out smaller than asked for. It
// starts with all bytes zero, which is fully transparent.
TextureId TextureStore::Create(int width, int height, std::string debugName) {
    PixelImage image;
    image.width = std::clamp(width, 0, kMaxSide);
    image.height = std::clamp(height, 0, kMaxSide);
    image.rgba.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
    return CreateFrom(std::move(image), std::move(debugName));
}

TextureId TextureStore::CreateFrom(PixelImage image, std::string debugName) {
    const TextureId id = ++lastId_;
    Entry& e = entries_[id];
    e.name = std::move(debugName);
    ++infoRevision_;
    // Negative sides are tested first because the cast to size_t would turn them into huge
    // numbers. A 2 x 3 image must bring exactly 24 bytes. On a mismatch the id is still returned,
    // but it stays failed.
    if (image.width < 0 || image.height < 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        Log::Error("TextureStore: generated texture " + e.name + " has a pixel buffer of the wrong size");
        e.failed = true;
        return id;
    }
    e.width = image.width;
    e.height = image.height;
    e.image = std::make_unique<PixelImage>(std::move(image));
    return id;
}

// Leaves infoRevision_ to the callers, which raise it after adding their callback.
TextureId TextureStore::AddPainted(int width, int height, std::string debugName) {
    const TextureId id = ++lastId_;
    Entry& e = entries_[id];
    e.name = std::move(debugName);
    e.width = std::clamp(width, 0, kMaxSide);
    e.height = std::clamp(height, 0, kMaxSide);
    return id;
}

// Paints once right away, so a callback returning the wrong size fails here and not at first use.
// The callback must stay callable: Release drops the pixels and Pixels runs it again. It has to
// match the clamped size, not the requested one.
TextureId TextureStore::CreatePainted(int width, int height, std::function<PixelImage()> paint,
                                      std::string debugName) {
    const TextureId id = AddPainted(width, height, std::move(debugName));
    Entry& e = entries_[id];
    e.paint = std::move(paint);
    ++infoRevision_;
    if (!e.paint || !Paint(e))
        e.failed = true;
    return id;
}

TextureId TextureStore::CreateScalable(int width, int height, std::function<PixelImage(int w, int h)> paint,
                                       std::string debugName) {
    const TextureId id = AddPainted(width, height, std::move(debugName));
    Entry& e = entries_[id];
    e.failed = !paint;
    // Copies the callback before the next line moves it away, so the two lines can't be swapped.
    // The full-size painter uses the clamped size; with an empty callback the failed flag keeps it
    // from being called.
    e.paint = [paint, w = e.width, h = e.height] { return paint(w, h); };
    e.paintAt = std::move(paint);
    ++infoRevision_;
    return id;
}

bool TextureStore::IsScalable(TextureId id) const {
    const Entry* e = Find(id);
    return e && e->paintAt && !e->failed;
}

// Paints a smaller version straight at its own size and gives it to the caller without storing it.
// A wrong size from the callback fails the whole texture, full size included.
PixelImage TextureStore::PaintHalved(TextureId id, int halvings) {
    Entry* e = Find(id);
    if (!e || !e->paintAt || e->failed)
        return {};
    // The clamp keeps the shifts below within the width of an int. A 300 x 5 texture halved 3
    // times is painted at 37 x 1, since 5 >> 3 is 0 and a side never drops below 1.
    halvings = std::clamp(halvings, 0, 16);
    const int w = std::max(1, e->width >> halvings), h = std::max(1, e->height >> halvings);
    PixelImage image = e->paintAt(w, h);
    if (image.width != w || image.height != h || image.rgba.size() != static_cast<std::size_t>(w) * h * 4) {
        Log::Error("TextureStore: painted texture " + e->name + " came out at the wrong size");
        e->failed = true;
        ++infoRevision_;
        return {};
    }
    return image;
}

// Holds no full picture at first: writes are queued as blocks for TakeWrites, and the callback
// supplies the whole picture when Pixels is asked for it.
TextureId TextureStore::CreateStreamed(int width, int height, std::function<PixelImage()> repaint,
                                       std::string debugName) {
    const TextureId id = AddPainted(width, height, std::move(debugName));
    Entry& e = entries_[id];
    e.paint = std::move(repaint);
    e.streamed = true;
    e.failed = !e.paint;
    ++infoRevision_;
    return id;
}

// Needs a non-empty callback. On a wrong size the old image stays as it was, and marking the entry
// failed is up to the caller.
bool TextureStore::Paint(Entry& e) {
    auto image = std::make_unique<PixelImage>(e.paint());
    if (image->width != e.width || image->height != e.height ||
        image->rgba.size() != static_cast<std::size_t>(e.width) * e.height * 4) {
        Log::Error("TextureStore: painted texture " + e.name + " came out at the wrong size");
        return false;
    }
    e.image = std::move(image);
    return true;
}

// Logs only the first failure of an entry. Nothing here clears the flag, so the file isn't tried
// again under this id.
void TextureStore::Fail(Entry& e, const std::string& why) {
    if (!e.failed)
        Log::Error("TextureStore: cannot load picture " + e.path.string() + ": " + why);
    e.failed = true;
    ++infoRevision_;
}

// False means only that no PNG size could be read, and the decoder may still manage the file. True
// covers a refused size as well, so callers must also look at e.failed.
bool TextureStore::ReadHeader(Entry& e) {
    // The size sits in the PNG header, so a layout can ask for it without decoding.
    std::uint32_t w = 0, h = 0;
    if (!PictureDecoder::PngHeaderSize(e.path, &w, &h))
        return false;
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) {
        // Refused before any decoder allocates for the size it claims.
        Fail(e, "unsupported size " + std::to_string(w) + " x " + std::to_string(h));
        return true;
    }
    e.width = static_cast<int>(w);
    e.height = static_cast<int>(h);
    ++infoRevision_;
    return true;
}

// Expects an entry without an image, as a second decode would count its bytes twice. ReadHeader's
// result is ignored on purpose: other formats go on to the decoder, and an oversized PNG stops at
// the failed check.
void TextureStore::Decode(TextureId id, Entry& e) {
    if (e.width == 0)
        ReadHeader(e);
    if (e.failed)
        return;
    auto image = std::make_unique<PixelImage>();
    std::string error;
    if (!PictureDecoder::DecodeFile(e.path, image.get(), &error)) {
        Fail(e, error);
        return;
    }
    // The decoded size wins over the one from the header.
    if (e.width != image->width || e.height != image->height) {
        e.width = image->width;
        e.height = image->height;
        ++infoRevision_;
    }
    // The byte count, the image and the place in recent_ are set together, and Forget undoes all
    // three.
    decodedBytes_ += ByteSize(*image);
    e.image = std::move(image);
    recent_.push_front(id);
    e.recent = recent_.begin();
}

TextureStore::Info TextureStore::GetInfo(TextureId id) {
    Entry* e = Find(id);
    if (!e)
        return {};
    // Only a file of still unknown size gets here; a generated texture of width 0 is kept out by
    // its empty path.
    if (!e->failed && !e->image && e->width == 0 && !e->path.empty() && !ReadHeader(*e)) {
        // Not a PNG header we can read: the decoder decides (it knows more formats).
        Pixels(id);
        e = Find(id);
    }
    if (!e || e->failed)
        return {};
    return {e->width, e->height, true, e->sliceBorder};
}

void TextureStore::SetSliceBorder(TextureId id, int pixels) {
    Entry* e = Find(id);
    if (e && e->path.empty() && !e->failed) {
        // Half the shorter side is the limit, so opposite borders can't overlap: a 9 x 20 texture
        // allows at most 4.
        e->sliceBorder = std::clamp(pixels, 0, std::min(e->width, e->height) / 2);
        ++infoRevision_;
    }
}

// The pointer lasts until the image is dropped, which a later Pixels call for another file can do
// through Evict, as can Release, a streamed write or Reset.
const PixelImage* TextureStore::Pixels(TextureId id) {
    Entry* e = Find(id);
    if (!e || e->failed)
        return nullptr;
    if (!e->image && !e->path.empty()) {
        Decode(id, *e);
        if (e->failed)
            return nullptr;
        Evict(id);
    } else if (e->image && !e->path.empty()) {
        // splice moves the list node itself, so e->recent stays valid.
        recent_.splice(recent_.begin(), recent_, e->recent);
    } else if (!e->image && e->paint && !Paint(*e)) {
        e->failed = true;
        ++infoRevision_;
        return nullptr;
    }
    return e->image.get();
}

// Only textures made from a pixel buffer, and streamed ones, accept writes. Files and painted
// textures ignore them, since decoding or repainting would lose the change.
void TextureStore::Update(TextureId id, int x, int y, int width, int height, const std::uint8_t* rgba) {
    Entry* e = Find(id);
    if (e && e->streamed && rgba) {
        Stream(*e, x, y, width, height, rgba);
        return;
    }
    if (!e || !e->image || !e->path.empty() || e->paint || !rgba)
        return;
    PixelImage& img = *e->image;
    // Clip to the texture; the source keeps its own row length.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + width, img.width), y1 = std::min(y + height, img.height);
    if (x0 >= x1 || y0 >= y1)
        return;
    const std::size_t srcRow = static_cast<std::size_t>(width) * 4;
    for (int row = y0; row < y1; ++row) {
        // With x = -2 and width 8, x0 is 0, so each row skips 2 source pixels (8 bytes) and copies
        // at most 6.
        const std::uint8_t* src = rgba + srcRow * (row - y) + static_cast<std::size_t>(x0 - x) * 4;
        std::memcpy(img.rgba.data() + (static_cast<std::size_t>(row) * img.width + x0) * 4, src,
                    static_cast<std::size_t>(x1 - x0) * 4);
    }
    ++e->version;
    // A glyph page takes many small writes; a few dozen cover the frames between uploads.
    constexpr std::size_t kKeptWrites = 32;
    // Dropping the oldest write makes RowsChangedSince return nothing to a renderer more than 32
    // versions behind, which then needs the whole texture.
    if (e->writes.size() == kKeptWrites)
        e->writes.erase(e->writes.begin());
    e->writes.push_back({e->version, {y0, y1}});
}

// Copies the clipped part into a tightly packed block, so the caller's buffer may go away
// afterwards.
void TextureStore::Stream(Entry& e, int x, int y, int width, int height, const std::uint8_t* rgba) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + width, e.width), y1 = std::min(y + height, e.height);
    if (x0 >= x1 || y0 >= y1)
        return;
    Block b{x0, y0, x1 - x0, y1 - y0, {}};
    const std::size_t row = static_cast<std::size_t>(b.width) * 4;
    b.rgba.resize(row * b.height);
    for (int r = 0; r < b.height; ++r)
        std::memcpy(b.rgba.data() + row * r,
                    rgba + (static_cast<std::size_t>(y0 - y + r) * width + (x0 - x)) * 4, row);
    Push(e, std::move(b));
}

// Each push adds one version and one block, so version - blocksFrom equals the number of blocks.
// TakeWrites relies on this to find its starting point.
void TextureStore::Push(Entry& e, Block b) {
    e.image.reset();  // a repainted copy would miss this write
    ++e.version;
    e.blockBytes += b.rgba.size();
    e.blocks.push_back(std::move(b));
    // Without a renderer taking them (headless) they would pile up for ever: a quarter of
    // the texture's size is kept at most; a renderer then takes the picture whole.
    if (e.blockBytes > static_cast<std::size_t>(e.width) * e.height) {
        e.blocks.clear();
        e.blockBytes = 0;
        e.blocksFrom = e.version;
    }
}

// False means the queue can't bring the renderer up to date, so it has to fetch the full picture.
// Success empties the queue, so a second caller with an older version gets false.
bool TextureStore::TakeWrites(TextureId id, std::uint64_t since, std::vector<Block>* out) {
    Entry* e = Find(id);
    out->clear();
    if (!e || !e->streamed || e->failed || since < e->blocksFrom || since > e->version)
        return false;
    // Writes up to `since` are the renderer's already: only later ones go.
    const std::size_t skip = static_cast<std::size_t>(since - e->blocksFrom);
    for (std::size_t i = skip; i < e->blocks.size(); ++i)
        out->push_back(std::move(e->blocks[i]));
    e->blocks.clear();
    e->blockBytes = 0;
    e->blocksFrom = e->version;
    return true;
}

bool TextureStore::IsStreamed(TextureId id) const {
    const Entry* e = Find(id);
    return e && e->streamed;
}

void TextureStore::Clear(TextureId id) {
    Entry* e = Find(id);
    if (!e || !e->path.empty())
        return;
    if (e->streamed) {
        // Earlier writes are covered: a renderer behind starts from the clear.
        e->blocks.clear();
        e->blockBytes = 0;
        // Has to come before Push, which adds the clear as the next version. A block with empty
        // rgba stands for clearing its whole area.
        e->blocksFrom = e->version;
        Push(*e, Block{0, 0, e->width, e->height, {}});
        return;
    }
    if (!e->image || e->paint)
        return;
    const std::vector<std::uint8_t> clear(static_cast<std::size_t>(e->width) * e->height * 4, 0);
    // Going through Update records the clear as a write to all rows, so renderers notice it.
    Update(id, 0, 0, e->width, e->height, clear.data());
}

std::uint64_t TextureStore::Version(TextureId id) const {
    const Entry* e = Find(id);
    return e ? e->version : 0;
}

// Gives one span covering the writes after `since`, gaps included: rows 0 to 8 and 20 to 30 become
// 0 to 30. No value means the changes can't be told and the whole texture is needed; an empty span
// means nothing changed.
std::optional<TextureStore::Rows> TextureStore::RowsChangedSince(TextureId id, std::uint64_t since) const {
    const Entry* e = Find(id);
    if (!e || since > e->version)
        return std::nullopt;
    if (since == e->version)
        return Rows{};
    // Every version after `since` must be one of the writes kept.
    const auto first = std::find_if(e->writes.begin(), e->writes.end(),
                                    [&](const Entry::Write& w) { return w.version == since + 1; });
    if (first == e->writes.end() || e->writes.back().version != e->version)
        return std::nullopt;
    Rows rows = first->rows;
    for (auto w = first; w != e->writes.end(); ++w) {
        rows.top = std::min(rows.top, w->rows.top);
        rows.bottom = std::max(rows.bottom, w->rows.bottom);
    }
    return rows;
}

std::filesystem::path TextureStore::PathOf(TextureId id) const {
    const Entry* e = Find(id);
    return e ? e->path : std::filesystem::path{};
}

bool TextureStore::IsFile(TextureId id) const {
    const Entry* e = Find(id);
    return e && !e->path.empty();
}

// Answers for files only: a generated texture gives false even while it holds an image.
bool TextureStore::HasPixels(TextureId id) const {
    const Entry* e = Find(id);
    return e && !e->path.empty() && e->image;
}

// Drops only pixels that can be rebuilt, by decoding or repainting. A texture made from a buffer
// keeps its image, as nothing could bring it back.
void TextureStore::Release(TextureId id) {
    Entry* e = Find(id);
    if (e && !e->path.empty() && e->image)
        Forget(*e);
    else if (e && e->paint)
        e->image.reset();
}

void TextureStore::ReportFailure(TextureId id, const std::string& why) {
    if (Entry* e = Find(id); e && !e->path.empty()) {
        // Gives the bytes back to the budget first, since Pixels no longer hands out a failed
        // entry's image.
        if (e->image)
            Forget(*e);
        Fail(*e, why);
    }
}

void TextureStore::SetBudgetBytes(std::size_t bytes) {
    budget_ = bytes;
    Evict(0);
}

// Drops the least recently used files until the total fits. With a budget of 100 and sizes 60, 30
// and 40 from newest to oldest, dropping the 40 leaves 90 and ends the loop.
void TextureStore::Evict(TextureId keep) {
    while (decodedBytes_ > budget_ && !recent_.empty()) {
        TextureId oldest = recent_.back();
        if (oldest == keep) {
            if (recent_.size() == 1)
                return;  // only the picture in use is left: it stays even when over budget
            // The picture to keep is the oldest, so the next oldest goes in its place.
            oldest = *std::prev(recent_.end(), 2);
        }
        Forget(*Find(oldest));
    }
}

// The entry must hold an image and be listed in recent_. Its size is read before the image goes,
// and width and height remain, so layouts needn't open the file again.
void TextureStore::Forget(Entry& e) {
    decodedBytes_ -= ByteSize(*e.image);
    e.image.reset();
    recent_.erase(e.recent);
}

// Ids and pixel pointers handed out earlier are dead after this, and the raised generation_ marks
// the break. The budget is kept.
void TextureStore::Reset() {
    entries_.clear();
    byPath_.clear();
    recent_.clear();
    decodedBytes_ = 0;
    ++generation_;
    ++infoRevision_;
}

}  // namespace halvory
