#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/DrawList.h"

namespace halvory {

// RGBA8 pixels, rows top to bottom.
struct PixelImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// Every picture the game draws, by id, on the CPU side. A picture file is registered cheaply
// and decoded the first time it is needed; decoded files beyond the memory budget are
// dropped least-recently-used first and decoded again on demand. Generated textures (glyph
// atlases, drawn pictures) stay. Backends upload by id and re-upload when Version changes.
// Main thread only.
class TextureStore {
public:
    static TextureStore& Instance();

    // Registers a PNG file; the same path gives the same id. Never fails: a file that cannot
    // be decoded is logged once and draws as nothing (GetInfo reports it invalid).
    TextureId Load(const std::filesystem::path& path);
    // A generated texture, cleared to transparent.
    TextureId Create(int width, int height, std::string debugName = {});
    TextureId CreateFrom(PixelImage image, std::string debugName = {});
    // A generated texture that never changes, painted now by `paint` (which must give
    // `width` x `height` pixels): its pixels may be dropped like a picture file's once a
    // renderer holds its own copy, and are painted again when asked for.
    TextureId CreatePainted(int width, int height, std::function<PixelImage()> paint,
                            std::string debugName = {});
    // A painted texture that can be painted smaller, so a renderer keeps it at the size it is
    // shown rather than at its own (big circles, long bars): `paint` gives `w` x `h` pixels for
    // any size asked. Nothing is painted until asked for.
    TextureId CreateScalable(int width, int height, std::function<PixelImage(int w, int h)> paint,
                             std::string debugName = {});
    bool IsScalable(TextureId id) const;
    // A scalable texture painted at its size halved `halvings` times (at least a pixel a
    // side), not kept here; empty (and from now on invalid) when the paint gives another size.
    PixelImage PaintHalved(TextureId id, int halvings);
    // A generated texture, transparent at first, that grows a block at a time (glyph pages)
    // without a full copy here: each Update is held only until a renderer takes it
    // (TakeWrites), and `repaint` gives the whole picture as written so far, for a renderer
    // that never had it or missed writes (Pixels, dropped again by Release).
    TextureId CreateStreamed(int width, int height, std::function<PixelImage()> repaint,
                             std::string debugName = {});

    struct Info {
        int width = 0, height = 0;
        bool valid = false;
        int sliceBorder = 0;  // > 0: drawn as nine slices, corners this many pixels a side
    };
    Info GetInfo(TextureId id);
    // Moves on whenever any texture's Info may have changed (a size read or decoded, a
    // failure, slices, a texture added, a reset): what keeps an Info compares it. Static, so
    // asking costs no call.
    static std::uint64_t InfoRevision() { return infoRevision_; }
    // Decodes if needed; nullptr for an unknown or invalid id. Valid until the next call
    // that may evict (Pixels of another file, SetBudgetBytes, Reset).
    const PixelImage* Pixels(TextureId id);
    // Marks a generated texture as nine slices: an image stretches its middle and keeps its
    // corners, `pixels` a side, at one canvas unit a pixel.
    void SetSliceBorder(TextureId id, int pixels);
    // Writes a block of RGBA pixels into a generated texture and bumps its version.
    void Update(TextureId id, int x, int y, int width, int height, const std::uint8_t* rgba);
    std::uint64_t Version(TextureId id) const;
    // The rows [top, bottom) that Update wrote between version `since` and now, so a holder
    // of that version re-uploads only those; nullopt when they are not known (too many
    // writes since, or another kind of change): upload the whole texture.
    struct Rows {
        int top = 0, bottom = 0;
    };
    std::optional<Rows> RowsChangedSince(TextureId id, std::uint64_t since) const;
    std::filesystem::path PathOf(TextureId id) const;

    // A write to a streamed texture: RGBA rows, or transparent when `rgba` is empty.
    struct Block {
        int x = 0, y = 0, width = 0, height = 0;
        std::vector<std::uint8_t> rgba;
    };
    // Every write of a streamed texture after version `since`, in order, handed over to the one
    // renderer that holds it and no longer kept here. False when they are not all held (taken
    // by another renderer, or dropped after piling up): take the whole picture with Pixels.
    bool TakeWrites(TextureId id, std::uint64_t since, std::vector<Block>* out);
    bool IsStreamed(TextureId id) const;
    // Makes a generated or streamed texture transparent again.
    void Clear(TextureId id);

    // Whether the id names a picture file (evictable) rather than a generated texture.
    bool IsFile(TextureId id) const;
    // Whether a picture file's pixels are decoded and kept (Pixels would not decode).
    bool HasPixels(TextureId id) const;
    // Drops the pixels of a picture file or a painted texture (a renderer holds its own
    // copy); decoded or painted again when next asked for. Other textures keep theirs.
    void Release(TextureId id);
    // A picture file that failed to decode elsewhere (a decoding thread): logged once, and
    // from now on invalid.
    void ReportFailure(TextureId id, const std::string& why);

    void SetBudgetBytes(std::size_t bytes);
    std::size_t BudgetBytes() const { return budget_; }
    // Bytes of decoded picture files (generated textures are not counted: they always stay).
    std::size_t DecodedBytes() const { return decodedBytes_; }
    // Forgets everything (tests, scene reloads); ids are not reused.
    void Reset();
    // Bumped by Reset, so holders of derived data (uploaded textures, glyph caches) drop it.
    std::uint64_t Generation() const { return generation_; }

private:
    struct Entry {
        std::filesystem::path path;  // empty for generated textures
        std::string name;
        std::unique_ptr<PixelImage> image;
        std::function<PixelImage()> paint;            // painted textures
        std::function<PixelImage(int, int)> paintAt;  // scalable ones
        int width = 0, height = 0;                    // known once the header or the pixels were read
        bool failed = false;
        int sliceBorder = 0;
        std::uint64_t version = 1;
        // The rows each recent Update wrote, oldest first, with the version it made.
        struct Write {
            std::uint64_t version;
            Rows rows;
        };
        std::vector<Write> writes;
        // Streamed textures: the writes not yet taken, the versions (blocksFrom, version].
        bool streamed = false;
        std::vector<Block> blocks;
        std::size_t blockBytes = 0;
        std::uint64_t blocksFrom = 1;
        // Place among the decoded picture files, most recently used first.
        std::list<TextureId>::iterator recent;
    };
    Entry* Find(TextureId id);
    const Entry* Find(TextureId id) const;
    void Decode(TextureId id, Entry& e);
    // The size from a PNG header; false when the file is not a PNG read that way. A PNG
    // claiming an absurd size fails here.
    bool ReadHeader(Entry& e);
    void Fail(Entry& e, const std::string& why);
    void Evict(TextureId keep);
    void Forget(Entry& e);
    bool Paint(Entry& e);
    // A new entry drawn by code, of the size asked (within what a texture may be).
    TextureId AddPainted(int width, int height, std::string debugName);
    void Stream(Entry& e, int x, int y, int width, int height, const std::uint8_t* rgba);
    void Push(Entry& e, Block b);

    std::unordered_map<TextureId, Entry> entries_;
    std::unordered_map<std::string, TextureId> byPath_;
    TextureId lastId_ = 0;
    std::list<TextureId> recent_;  // decoded picture files, most recently used first
    std::size_t decodedBytes_ = 0;
    // Decoded picture files kept (and, in the renderer, their uploaded copies): enough for
    // every screen's pictures at once at the size they are shown, not for every picture ever
    // shown.
    std::size_t budget_ = 16u << 20;
    std::uint64_t generation_ = 1;
    static inline std::uint64_t infoRevision_ = 1;
};

}  // namespace halvory
