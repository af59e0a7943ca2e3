#include "platform/render/SdlBackend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/render/PictureDecoder.h"
#include "platform/render/TextureStore.h"
#include "platform/runtime/Vec.h"

namespace halvory {
namespace {

// Contents: key translation, texture uploads, drawing, screenshots, window control, events.

Key KeyFromSdl(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z)
        return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<Key>(static_cast<int>(Key::Digit0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_KP_0:
            return Key::Keypad0;
        case SDLK_KP_1:
            return Key::Keypad1;
        case SDLK_KP_2:
            return Key::Keypad2;
        case SDLK_KP_3:
            return Key::Keypad3;
        case SDLK_KP_4:
            return Key::Keypad4;
        case SDLK_KP_5:
            return Key::Keypad5;
        case SDLK_KP_6:
            return Key::Keypad6;
        case SDLK_KP_7:
            return Key::Keypad7;
        case SDLK_KP_8:
            return Key::Keypad8;
        case SDLK_KP_9:
            return Key::Keypad9;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
            return Key::Return;
        case SDLK_KP_ENTER:
            return Key::KeypadEnter;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_INSERT:
            return Key::Insert;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        case SDLK_PAGEUP:
            return Key::PageUp;
        case SDLK_PAGEDOWN:
            return Key::PageDown;
        case SDLK_LCTRL:
            return Key::LeftControl;
        case SDLK_RCTRL:
            return Key::RightControl;
        case SDLK_LSHIFT:
            return Key::LeftShift;
        case SDLK_RSHIFT:
            return Key::RightShift;
        case SDLK_LALT:
            return Key::LeftAlt;
        case SDLK_RALT:
            return Key::RightAlt;
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
            return Key::Minus;
        case SDLK_PLUS:
        case SDLK_KP_PLUS:
        case SDLK_EQUALS:
            return Key::Plus;
        case SDLK_PERIOD:
        case SDLK_KP_PERIOD:
            return Key::Period;
        case SDLK_COMMA:
        case SDLK_KP_COMMA:
            return Key::Comma;
        default:
            return Key::Unknown;
    }
}

int ButtonFromSdl(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

std::uint8_t Luma(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<std::uint8_t>(std::lround(0.299 * r + 0.587 * g + 0.114 * b));
}

bool SoftwareDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        return true;
    // The player asked for the software renderer (SDL_RENDER_DRIVER=software).
    const char* renderer = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    return renderer && SDL_strcasecmp(renderer, "software") == 0;
}

// The GL renderer's own name for what draws (GL_RENDERER), "" when it cannot be asked.
std::string GlRendererName() {
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace

bool IsCpuRasteriser(std::string_view glRenderer) {
    for (std::string_view cpu : {"llvmpipe", "softpipe", "swrast", "SWR", "Software Rasterizer"}) {
        if (glRenderer.find(cpu) != std::string_view::npos)
            return true;
    }
    return false;
}

struct SdlBackend::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // SDL's software renderer copies an axis-aligned pair of triangles as a rectangle, cutting
    // its position and size to whole pixels one by one, so pieces meeting between pixels part.
    bool softwareRenderer = false;
    bool videoInit = false;

    // One renderer copy of a store texture.
    struct Copy {
        SDL_Texture* texture = nullptr;
        std::size_t bytes = 0;
        std::uint64_t version = 0;  // generated textures: the store's version uploaded
        int shift = 0;              // picture files: halvings of the file's size uploaded
        bool opaque = false;        // every pixel fully opaque: may be drawn without blending
        std::uint64_t ticket = 0;   // picture files: a decode on its way
        int wantShift = 0;          // the size that decode was asked for
    };
    // Of a nine-slice texture: for each row, the texels [rowFrom, rowTo) around its middle
    // that have the middle's colour, and the same for each column. A piece that samples only
    // such texels may be cut along that axis without any of its pixels changing.
    struct Flat {
        int width = 0, height = 0;
        std::vector<std::uint16_t> rowFrom, rowTo, columnFrom, columnTo;
    };
    struct Uploaded {
        Copy colour;
        Copy grey;  // CPU-converted copy, made when first drawn greyscale
        Flat flat;
        std::uint64_t lastFrame = 0;
        std::uint64_t version = 0;  // the store's version last looked at
        bool file = false;
        bool failed = false;
    };
    // A decode on its way: which copy of which picture it becomes.
    struct Wanted {
        TextureId id = 0;
        bool grey = false;
        int shift = 0;
    };
    static constexpr int kMaxReduction = 4;
    // Time a frame spends uploading decoded pictures; the rest wait for the next frame.
    static constexpr double kUploadBudgetMs = 4.0;
    // Rows converted for an upload at a time, so the scratch buffer stays small.
    static constexpr std::size_t kScratchBytes = 256 * 1024;
    std::unordered_map<TextureId, Uploaded> textures;
    std::unordered_map<std::uint64_t, Wanted> tickets;
    std::unique_ptr<PictureDecoder> decoder;
    std::uint64_t lastTicket = 0;
    bool decodeNow = false;  // screenshots: pictures decode on the spot rather than later
    std::uint64_t storeGeneration = 0;
    std::uint64_t frame = 0;
    std::size_t fileBytes = 0;
    std::vector<SDL_Vertex> vertices;
    std::vector<std::uint8_t> scratch;
    std::vector<TextureStore::Block> blocks;
    DrawList last;
    bool haveLast = false;
    Color lastClear;
    CanvasViewport lastViewport;
    int lastWidth = 0, lastHeight = 0;
    SDL_Texture* kept = nullptr;  // pixels a partial frame puts back
    int keptWidth = 0, keptHeight = 0;
    std::uint64_t lastGeneration = 0;  // the store's, when the frame on screen was drawn
    bool forceRedraw = false;
    bool alwaysRedraw = false;
    bool partialRedraw = true;
    bool skipped = false;
    std::uint64_t framesDrawn = 0, framesSkipped = 0, framesPartly = 0;

    void CheckGeneration() {
        // A store reset invalidates every upload; drop them here too, since a list without
        // textures never reaches Get, which otherwise notices it.
        TextureStore& store = TextureStore::Instance();
        if (store.Generation() != storeGeneration) {
            DestroyTextures();
            storeGeneration = store.Generation();
        }
    }

    // Whether `list` would draw exactly what is on screen: same batches, same vertices, and
    // every texture still at the version that was uploaded.
    bool SameAsLast(const DrawList& list) {
        TextureStore& store = TextureStore::Instance();
        if (store.Generation() != storeGeneration) {
            CheckGeneration();
            return false;
        }
        const auto& a = list.batches();
        const auto& b = last.batches();
        // One revision is one content: only the textures are left to look at.
        const bool sameBatches = list.revision() == last.revision();
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const DrawBatch& x = a[i];
            const DrawBatch& y = b[i];
            if (!sameBatches &&
                (x.texture != y.texture || x.greyscale != y.greyscale || x.clipped != y.clipped ||
                 (x.clipped && !(x.clip == y.clip)) || x.vertices.size() != y.vertices.size()))
                return false;
            // Vertex is plain floats and bytes without padding.
            if (!sameBatches && !x.vertices.empty() &&
                std::memcmp(x.vertices.data(), y.vertices.data(), x.vertices.size() * sizeof(Vertex)) != 0)
                return false;
            // A texture never looked at was outside its clip, and still is.
            if (x.texture != 0) {
                const auto it = textures.find(x.texture);
                if (it == textures.end())
                    continue;
                if (!it->second.file && it->second.version != store.Version(x.texture))
                    return false;
                it->second.lastFrame = frame;
            }
        }
        return true;
    }

    // Whole target pixels [x0, x1) x [y0, y1).
    struct PixelBox {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool Empty() const { return x1 <= x0 || y1 <= y0; }
        long long Area() const { return Empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
        bool Meets(const PixelBox& o) const {
            return !Empty() && !o.Empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
        }
        bool Holds(const PixelBox& o) const {
            return o.Empty() || (o.x0 >= x0 && o.x1 <= x1 && o.y0 >= y0 && o.y1 <= y1);
        }
        PixelBox Cut(const PixelBox& o) const {
            return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
        }
        void Add(const PixelBox& o) {
            if (o.Empty())
                return;
            *this = Empty() ? o
                            : PixelBox{std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1),
                                       std::max(y1, o.y1)};
        }
        SDL_Rect Rect() const { return {x0, y0, x1 - x0, y1 - y0}; }
    };

    // The whole target pixels a batch may touch: its clip (or the view) as Draw sets it.
    static PixelBox ClipPixels(const DrawBatch& batch, const CanvasViewport& vp) {
        const RectF viewCanvas = vp.VisibleCanvas();
        const RectF c = batch.clipped ? batch.clip.Intersect(viewCanvas) : viewCanvas;
        if (c.w <= 0 || c.h <= 0)
            return {};
        return {static_cast<int>(std::lround(c.x * vp.scale + vp.offsetX)),
                static_cast<int>(std::lround(c.y * vp.scale + vp.offsetY)),
                static_cast<int>(std::lround((c.x + c.w) * vp.scale + vp.offsetX)),
                static_cast<int>(std::lround((c.y + c.h) * vp.scale + vp.offsetY))};
    }

    // Target pixels around some vertices, a pixel wider each way for filtering and for the
    // software renderer's snapping to whole pixels.
    static PixelBox VertexPixels(const Vertex* v, std::size_t count, const CanvasViewport& vp) {
        if (count == 0)
            return {};
        float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
        for (std::size_t i = 1; i < count; ++i) {
            x0 = std::min(x0, v[i].x), x1 = std::max(x1, v[i].x);
            y0 = std::min(y0, v[i].y), y1 = std::max(y1, v[i].y);
        }
        return {static_cast<int>(std::floor(x0 * vp.scale + vp.offsetX)) - 1,
                static_cast<int>(std::floor(y0 * vp.scale + vp.offsetY)) - 1,
                static_cast<int>(std::ceil(x1 * vp.scale + vp.offsetX)) + 1,
                static_cast<int>(std::ceil(y1 * vp.scale + vp.offsetY)) + 1};
    }

    static PixelBox Footprint(const DrawBatch& batch, const CanvasViewport& vp) {
        if (batch.vertices.size() < 3)
            return {};
        return VertexPixels(batch.vertices.data(), batch.vertices.size(), vp).Cut(ClipPixels(batch, vp));
    }

    // Whether a batch draws as it did last frame: the same triangles, and a generated texture
    // still at the version on the renderer.
    bool SameBatch(const DrawBatch& x, const DrawBatch& y) const {
        return SameSetting(x, y) &&
               (x.vertices.empty() ||
                std::memcmp(x.vertices.data(), y.vertices.data(), x.vertices.size() * sizeof(Vertex)) == 0);
    }
    // Everything but the vertices' values.
    bool SameSetting(const DrawBatch& x, const DrawBatch& y) const {
        if (x.texture != y.texture || x.greyscale != y.greyscale || x.clipped != y.clipped ||
            (x.clipped && !(x.clip == y.clip)) || x.vertices.size() != y.vertices.size())
            return false;
        if (x.texture != 0) {
            const auto it = textures.find(x.texture);
            if (it != textures.end() && !it->second.file &&
                it->second.version != TextureStore::Instance().Version(x.texture))
                return false;
        }
        return true;
    }

    // The target pixels where `list` may differ from the frame on screen (`last`, drawn with
    // the same viewport): the footprints of the batches that differ, old and new. Pixels
    // outside it are made by the same batches in the same order, so they stay as they are.
    // False when that is most of the view, where a whole frame costs no more.
    bool Damage(const DrawList& list, const CanvasViewport& vp, PixelBox* out) const {
        const auto& a = list.batches();
        const auto& b = last.batches();
        const std::size_t common = std::min(a.size(), b.size());
        std::size_t head = 0, tail = 0;
        while (head < common && SameBatch(a[head], b[head]))
            ++head;
        while (tail < common - head && SameBatch(a[a.size() - 1 - tail], b[b.size() - 1 - tail]))
            ++tail;
        PixelBox damage;
        if (a.size() == b.size()) {
            for (std::size_t i = head; i + tail < a.size(); ++i) {
                if (!SameSetting(a[i], b[i])) {
                    damage.Add(Footprint(a[i], vp));
                    damage.Add(Footprint(b[i], vp));
                    continue;
                }
                // The same triangles in the same order but those that moved: only those
                // change pixels (a text's batch holds texts all over the screen).
                const PixelBox clip = ClipPixels(a[i], vp);
                const std::vector<Vertex>& x = a[i].vertices;
                const std::vector<Vertex>& y = b[i].vertices;
                for (std::size_t t = 0; t + 2 < x.size(); t += 3) {
                    if (std::memcmp(&x[t], &y[t], 3 * sizeof(Vertex)) != 0) {
                        damage.Add(VertexPixels(&x[t], 3, vp).Cut(clip));
                        damage.Add(VertexPixels(&y[t], 3, vp).Cut(clip));
                    }
                }
            }
        } else {
            for (std::size_t i = head; i + tail < a.size(); ++i)
                damage.Add(Footprint(a[i], vp));
            for (std::size_t i = head; i + tail < b.size(); ++i)
                damage.Add(Footprint(b[i], vp));
        }
        const PixelBox view{static_cast<int>(std::floor(vp.view.x)), static_cast<int>(std::floor(vp.view.y)),
                            static_cast<int>(std::ceil(vp.view.x + vp.view.w)),
                            static_cast<int>(std::ceil(vp.view.y + vp.view.h))};
        damage = damage.Cut(view);
        if (damage.Empty() || damage.Area() * 2 > view.Area())
            return false;
        *out = damage;
        return true;
    }

    // Drops a copy; `bytes` is counted for picture files only.
    void Free(Copy& c) {
        if (c.texture)
            SDL_DestroyTexture(c.texture);
        fileBytes -= c.bytes;
        c = Copy{};
    }

    void DestroyTextures() {
        for (auto& [id, t] : textures) {
            if (t.colour.texture)
                SDL_DestroyTexture(t.colour.texture);
            if (t.grey.texture)
                SDL_DestroyTexture(t.grey.texture);
        }
        textures.clear();
        tickets.clear();  // their results are dropped when they come
        fileBytes = 0;
    }

    // ARGB8888 on the renderer side: the software renderer's fast blending blitters want it (an
    // RGBA texture falls back to its generic per-pixel path, several times slower). Converted
    // a band of rows at a time.
    // Rows [top, bottom) of the image, all of them by default.
    void Upload(SDL_Texture* t, const PixelImage& image, int top = 0, int bottom = -1) {
        if (bottom < 0 || bottom > image.height)
            bottom = image.height;
        top = std::max(top, 0);
        if (top < bottom)
            UploadRect(t, {0, top, image.width, bottom - top},
                       image.rgba.data() + static_cast<std::size_t>(image.width) * 4 * top);
    }

    // RGBA rows into a rectangle of the texture; transparent when `rgba` is null.
    void UploadRect(SDL_Texture* t, const SDL_Rect& rect, const std::uint8_t* rgba) {
        const std::size_t row = static_cast<std::size_t>(rect.w) * 4;
        const int band =
            static_cast<int>(std::max<std::size_t>(1, kScratchBytes / std::max<std::size_t>(row, 1)));
        scratch.resize(std::min<std::size_t>(row * band, row * rect.h));
        if (!rgba)
            std::fill(scratch.begin(), scratch.end(), 0);
        for (int y = 0; y < rect.h; y += band) {
            const int rows = std::min(band, rect.h - y);
            if (rgba)
                SDL_ConvertPixels(rect.w, rows, SDL_PIXELFORMAT_RGBA32, rgba + row * y, rect.w * 4,
                                  SDL_PIXELFORMAT_ARGB8888, scratch.data(), rect.w * 4);
            const SDL_Rect part{rect.x, rect.y + y, rect.w, rows};
            SDL_UpdateTexture(t, &part, scratch.data(), rect.w * 4);
        }
    }

    SDL_Texture* MakeTexture(const PixelImage& image) {
        SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                           image.width, image.height);
        if (!t) {
            Log::Error(std::string("SdlBackend: cannot upload texture: ") + SDL_GetError());
            return nullptr;
        }
        Upload(t, image);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        return t;
    }

    // Halvings of a picture file of w x h pixels that still cover `shown` target pixels.
    static int Reduction(int w, int h, Vec2 shown) {
        if (shown.x <= 0 || shown.y <= 0)
            return 0;
        int shift = 0;
        while (shift < kMaxReduction && (w >> (shift + 1)) >= shown.x && (h >> (shift + 1)) >= shown.y)
            ++shift;
        return shift;
    }

    // The renderer's copy of a store texture, uploaded again when its version moved on.
    SDL_Texture* Get(TextureId id, bool greyscale, bool* opaque = nullptr, Vec2 shown = {}) {
        CheckGeneration();
        TextureStore& store = TextureStore::Instance();
        Uploaded& u = textures[id];
        u.lastFrame = frame;
        const std::uint64_t version = store.Version(id);
        if (u.failed && u.version == version)
            return nullptr;
        u.version = version;
        u.failed = false;
        const Copy* c =
            store.IsFile(id) ? GetFile(u, id, greyscale, shown) : GetGenerated(u, id, greyscale, shown);
        if (!c || !c->texture)
            return nullptr;
        if (opaque)
            *opaque = c->opaque;
        return c->texture;
    }

    // A glyph page: the store holds only the blocks written since the last upload, which go up
    // as they are; a renderer without the page's earlier writes takes it whole.
    bool GetStreamed(Copy& c, TextureId id, std::uint64_t version) {
        TextureStore& store = TextureStore::Instance();
        if (c.texture && c.version == version)
            return true;
        const TextureStore::Info info = store.GetInfo(id);
        if (!info.valid || info.width == 0 || info.height == 0)
            return false;
        const bool fresh = !c.texture;
        if (fresh) {
            c.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                          info.width, info.height);
            if (!c.texture) {
                Log::Error(std::string("SdlBackend: cannot upload texture: ") + SDL_GetError());
                return false;
            }
            SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(c.texture, SDL_ScaleModeLinear);
            c.version = 1;  // as created, once cleared
        }
        if (store.TakeWrites(id, c.version, &blocks)) {
            if (fresh)
                UploadRect(c.texture, {0, 0, info.width, info.height}, nullptr);
            for (const TextureStore::Block& b : blocks)
                UploadRect(c.texture, {b.x, b.y, b.width, b.height},
                           b.rgba.empty() ? nullptr : b.rgba.data());
            blocks.clear();
        } else {
            const PixelImage* image = store.Pixels(id);
            if (!image)
                return false;
            Upload(c.texture, *image);
            store.Release(id);
        }
        c.version = version;
        c.opaque = false;
        return true;
    }

    // A shape that can be painted smaller goes up halved as far as that still covers the size it
    // is shown at (as picture files do), and again bigger if it is later shown so.
    bool GetScalable(Copy& c, TextureId id, std::uint64_t version, Vec2 shown) {
        TextureStore& store = TextureStore::Instance();
        const TextureStore::Info info = store.GetInfo(id);
        const int shift = Reduction(info.width, info.height, shown);
        if (c.texture && c.version == version && c.shift <= shift)
            return true;
        const PixelImage image = store.PaintHalved(id, shift);
        if (image.width == 0)
            return false;
        SDL_Texture* t = MakeTexture(image);
        if (!t)
            return false;
        if (c.texture)
            SDL_DestroyTexture(c.texture);
        c.texture = t;
        c.shift = shift;
        c.version = version;
        c.opaque = PictureDecoder::Opaque(image);
        return true;
    }

    const Copy* GetGenerated(Uploaded& u, TextureId id, bool greyscale, Vec2 shown) {
        TextureStore& store = TextureStore::Instance();
        Copy& c = u.colour;
        if (store.IsScalable(id) && !greyscale) {
            if (!GetScalable(c, id, u.version, shown)) {
                u.failed = true;
                return nullptr;
            }
            return &c;
        }
        if (store.IsStreamed(id)) {
            if (!GetStreamed(c, id, u.version)) {
                u.failed = true;
                return nullptr;
            }
        } else if (!c.texture || c.version != u.version) {
            const PixelImage* image = store.Pixels(id);
            if (!image || image->width == 0 || image->height == 0) {
                u.failed = true;
                return nullptr;
            }
            if (c.texture) {
                // Same size for generated textures: update in place, only the rows written
                // since.
                const auto rows = store.RowsChangedSince(id, c.version);
                Upload(c.texture, *image, rows ? rows->top : 0, rows ? rows->bottom : image->height);
            } else if (!(c.texture = MakeTexture(*image))) {
                u.failed = true;
                return nullptr;
            }
            c.version = u.version;
            c.opaque = PictureDecoder::Opaque(*image);
            u.flat = FlatBands(*image, store.GetInfo(id).sliceBorder);
            if (!greyscale)
                store.Release(id);  // a painted texture is painted again if ever needed
        }
        if (!greyscale)
            return &c;
        Copy& g = u.grey;
        if (!g.texture || g.version != u.version) {
            if (g.texture)
                SDL_DestroyTexture(g.texture);
            const PixelImage* image = store.Pixels(id);
            if (!image)
                return &c;
            PixelImage grey = *image;
            PictureDecoder::Grey(grey);
            g.texture = MakeTexture(grey);
            g.version = u.version;
            g.opaque = c.opaque;
            store.Release(id);
        }
        return g.texture ? &g : &c;
    }

    // A picture file is uploaded (and greyed) at the size it is shown in target pixels, halved
    // from its own as far as that still covers it, and again bigger if it is later shown so.
    // Its pixels are decoded beside the frame loop: until they come, the picture's place stays
    // empty (or shows the smaller copy stretched). Pixels the store already holds are used at
    // once and then dropped from it.
    const Copy* GetFile(Uploaded& u, TextureId id, bool greyscale, Vec2 shown) {
        TextureStore& store = TextureStore::Instance();
        u.file = true;
        const TextureStore::Info info = store.GetInfo(id);
        if (!info.valid) {
            u.failed = true;
            return nullptr;
        }
        const int shift = Reduction(info.width, info.height, shown);
        Copy& c = greyscale ? u.grey : u.colour;
        if (c.texture && c.shift <= shift)
            return &c;
        if (store.HasPixels(id)) {
            PictureDecoder::Result r;
            r.image = PictureDecoder::Reduce(*store.Pixels(id), shift);
            if (greyscale)
                PictureDecoder::Grey(r.image);
            r.opaque = PictureDecoder::Opaque(r.image);
            r.ok = true;
            store.Release(id);
            Accept(u, id, {id, greyscale, shift}, std::move(r));
        } else if (decodeNow || !decoder || !decoder->Running()) {
            Accept(u, id, {id, greyscale, shift},
                   PictureDecoder::Run({0, store.PathOf(id), shift, greyscale}));
        } else if (c.ticket == 0 || c.wantShift > shift) {
            c.ticket = ++lastTicket;
            c.wantShift = shift;
            tickets[c.ticket] = {id, greyscale, shift};
            decoder->Submit({c.ticket, store.PathOf(id), shift, greyscale});
        }
        return u.failed ? nullptr : &c;
    }

    // Uploads a decoded copy of a picture file (or takes note that it cannot be decoded).
    void Accept(Uploaded& u, TextureId id, const Wanted& w, PictureDecoder::Result r) {
        Copy& c = w.grey ? u.grey : u.colour;
        if (!r.ok) {
            TextureStore::Instance().ReportFailure(id, r.error);
            Free(u.colour);
            Free(u.grey);
            u.failed = true;
            return;
        }
        if (c.texture && c.shift <= w.shift)
            return;  // as good as this one already
        SDL_Texture* t = MakeTexture(r.image);
        if (!t)
            return;
        const std::uint64_t ticket = c.ticket;
        const int wantShift = c.wantShift;
        Free(c);
        if (ticket != 0 && wantShift < w.shift) {
            c.ticket = ticket;  // a bigger one is still on its way
            c.wantShift = wantShift;
        }
        c.texture = t;
        c.shift = w.shift;
        c.bytes = r.image.rgba.size();
        c.opaque = r.opaque;
        fileBytes += c.bytes;
        // The other copy, if smaller, would be shown too small next time: it goes.
        Copy& other = w.grey ? u.colour : u.grey;
        if (other.texture && other.shift > w.shift && other.ticket == 0)
            Free(other);
    }

    // Uploads decodes that finished since the last frame, within the frame's upload budget
    // (all of them when `budgetMs` < 0). True when any was uploaded.
    bool TakeDecodes(double budgetMs) {
        if (!decoder)
            return false;
        const Uint64 start = SDL_GetPerformanceCounter();
        const double ticksPerMs = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000.0;
        bool any = false;
        while (budgetMs < 0 ||
               static_cast<double>(SDL_GetPerformanceCounter() - start) < budgetMs * ticksPerMs) {
            std::vector<PictureDecoder::Result> done = decoder->TakeFinished(1);
            if (done.empty())
                break;
            PictureDecoder::Result& r = done.front();
            const auto it = tickets.find(r.ticket);
            if (it == tickets.end())
                continue;  // asked for before a store reset
            const Wanted w = it->second;
            tickets.erase(it);
            const auto t = textures.find(w.id);
            if (t == textures.end())
                continue;  // no longer shown: trimmed meanwhile
            Copy& c = w.grey ? t->second.grey : t->second.colour;
            if (c.ticket == r.ticket)
                c.ticket = 0;
            Accept(t->second, w.id, w, std::move(r));
            any = true;
        }
        return any;
    }

    // The canvas box a batch covers and the size it shows its picture at: its extent over the
    // part of the picture it covers (an upper bound when it holds several pieces).
    static RectF Bounds(const DrawBatch& batch, Vec2* shown) {
        float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f, u0 = 1e30f, u1 = -1e30f, v0 = 1e30f,
              v1 = -1e30f;
        for (const Vertex& v : batch.vertices) {
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
            u0 = std::min(u0, v.u), u1 = std::max(u1, v.u), v0 = std::min(v0, v.v), v1 = std::max(v1, v.v);
        }
        *shown =
            u1 - u0 < 1e-4f || v1 - v0 < 1e-4f ? Vec2{} : Vec2{(x1 - x0) / (u1 - u0), (y1 - y0) / (v1 - v0)};
        return {x0, y0, x1 - x0, y1 - y0};
    }

    // Renderer copies of pictures not drawn this frame go, least recently drawn first, while
    // they exceed the picture budget.
    void TrimTextures() {
        const std::size_t budget = TextureStore::Instance().BudgetBytes();
        if (fileBytes <= budget)
            return;
        std::vector<std::pair<std::uint64_t, TextureId>> old;
        for (const auto& [id, t] : textures)
            if (t.file && (t.colour.texture || t.grey.texture) && t.lastFrame < frame)
                old.emplace_back(t.lastFrame, id);
        std::sort(old.begin(), old.end());
        for (const auto& [lastFrame, id] : old) {
            if (fileBytes <= budget)
                break;
            const auto it = textures.find(id);
            Free(it->second.colour);
            Free(it->second.grey);
            textures.erase(it);
        }
    }

    // Upright triangles (two corners on a level, two in a column) go to the nearest whole
    // pixels, so pieces that meet keep meeting once the renderer makes rectangles of them.
    void SnapUprightTriangles(int count) {
        for (int i = 0; i + 2 < count; i += 3) {
            SDL_FPoint* p[3] = {&vertices[i].position, &vertices[i + 1].position, &vertices[i + 2].position};
            const auto level = [](float a, float b, float c) { return a == b || b == c || a == c; };
            if (!level(p[0]->x, p[1]->x, p[2]->x) || !level(p[0]->y, p[1]->y, p[2]->y))
                continue;
            for (SDL_FPoint* q : p) {
                q->x = std::round(q->x);
                q->y = std::round(q->y);
            }
        }
    }

    static Flat FlatBands(const PixelImage& image, int border) {
        Flat f;
        if (border <= 0 || image.width <= 0 || image.height <= 0 || image.width > 0xffff ||
            image.height > 0xffff)
            return f;
        f.width = image.width;
        f.height = image.height;
        const auto at = [&](int x, int y) {
            std::uint32_t p;
            std::memcpy(&p, &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4], 4);
            return p;
        };
        const auto run = [](int n, int mid, auto same, std::uint16_t& from, std::uint16_t& to) {
            int a = mid, b = mid + 1;
            while (a > 0 && same(a - 1))
                --a;
            while (b < n && same(b))
                ++b;
            from = static_cast<std::uint16_t>(a);
            to = static_cast<std::uint16_t>(b);
        };
        f.rowFrom.resize(f.height);
        f.rowTo.resize(f.height);
        for (int y = 0; y < f.height; ++y) {
            const std::uint32_t mid = at(f.width / 2, y);
            run(
                f.width, f.width / 2, [&](int x) { return at(x, y) == mid; }, f.rowFrom[y], f.rowTo[y]);
        }
        f.columnFrom.resize(f.width);
        f.columnTo.resize(f.width);
        for (int x = 0; x < f.width; ++x) {
            const std::uint32_t mid = at(x, f.height / 2);
            run(
                f.height, f.height / 2, [&](int y) { return at(x, y) == mid; }, f.columnFrom[x],
                f.columnTo[x]);
        }
        return f;
    }

    // Whether a triangle of a textured batch may be cut by the edges of `only` that cross
    // `piece` (its pixels) and still give the pixels it gives whole.
    static bool CutFree(const Flat* flat, const Vertex* v, const PixelBox& piece, const PixelBox& only) {
        const bool cutX =
            (only.x0 > piece.x0 && only.x0 < piece.x1) || (only.x1 > piece.x0 && only.x1 < piece.x1);
        const bool cutY =
            (only.y0 > piece.y0 && only.y0 < piece.y1) || (only.y1 > piece.y0 && only.y1 < piece.y1);
        if (!cutX && !cutY)
            return true;
        if (!flat || flat->width == 0)
            return false;
        // The texels it samples, a texel wider each way for rounding.
        const int x0 =
            std::max(0, static_cast<int>(std::floor(std::min({v[0].u, v[1].u, v[2].u}) * flat->width)) - 1);
        const int x1 = std::min(
            flat->width, static_cast<int>(std::ceil(std::max({v[0].u, v[1].u, v[2].u}) * flat->width)) + 1);
        const int y0 =
            std::max(0, static_cast<int>(std::floor(std::min({v[0].v, v[1].v, v[2].v}) * flat->height)) - 1);
        const int y1 = std::min(
            flat->height, static_cast<int>(std::ceil(std::max({v[0].v, v[1].v, v[2].v}) * flat->height)) + 1);
        if (x1 <= x0 || y1 <= y0)
            return false;
        for (int y = y0; cutX && y < y1; ++y)
            if (flat->rowFrom[y] > x0 || flat->rowTo[y] < x1)
                return false;
        for (int x = x0; cutY && x < x1; ++x)
            if (flat->columnFrom[x] > y0 || flat->columnTo[x] < y1)
                return false;
        return true;
    }

    // Copies the target's pixels in `box` aside, for PutBack; false if it cannot.
    bool Keep(const PixelBox& box) {
        const int w = box.x1 - box.x0, h = box.y1 - box.y0;
        if (!kept || keptWidth < w || keptHeight < h) {
            if (kept)
                SDL_DestroyTexture(kept);
            keptWidth = std::max(w, keptWidth);
            keptHeight = std::max(h, keptHeight);
            kept = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     keptWidth, keptHeight);
            if (!kept)
                return false;
            SDL_SetTextureBlendMode(kept, SDL_BLENDMODE_NONE);
        }
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(kept, nullptr, &pixels, &pitch) != 0)
            return false;
        const SDL_Rect rect = box.Rect();
        const bool ok = SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
        SDL_UnlockTexture(kept);
        return ok;
    }

    // Copies back what Keep took of `box`, but for the part inside `inside`.
    void PutBack(const PixelBox& box, const PixelBox& inside) {
        const PixelBox hole = box.Cut(inside);
        const PixelBox strips[4] = {{box.x0, box.y0, box.x1, hole.y0},
                                    {box.x0, hole.y1, box.x1, box.y1},
                                    {box.x0, hole.y0, hole.x0, hole.y1},
                                    {hole.x1, hole.y0, box.x1, hole.y1}};
        SDL_RenderSetClipRect(renderer, nullptr);
        for (const PixelBox& strip : strips) {
            if (strip.Empty())
                continue;
            const SDL_Rect from{strip.x0 - box.x0, strip.y0 - box.y0, strip.x1 - strip.x0,
                                strip.y1 - strip.y0};
            const SDL_Rect to = strip.Rect();
            SDL_RenderCopy(renderer, kept, &from, &to);
        }
    }

    // Vertices [first, first + count) of `vertices`.
    void Geometry(SDL_Texture* texture, int first, int count) {
        if (count > 0 &&
            SDL_RenderGeometry(renderer, texture, vertices.data() + first, count, nullptr, 0) != 0) {
            static bool logged = false;
            if (!logged)
                Log::Error(std::string("SdlBackend: cannot draw geometry: ") + SDL_GetError());
            logged = true;
        }
    }

    // A textured batch of a partial frame (`vertices` ready). The software renderer copies a
    // textured rectangle by scaling the part its clip leaves, which samples the texture unlike
    // the whole: a piece crossing the edge of `only` is drawn whole, unless where it is cut it
    // samples one colour, and what it covers beyond the edge is put back. In the batch's order.
    void DrawCut(const DrawBatch& batch, SDL_Texture* texture, int count, const PixelBox& clipPixels,
                 const PixelBox& inside, const PixelBox& only) {
        const auto it = textures.find(batch.texture);
        const Flat* flat = it != textures.end() && !it->second.file ? &it->second.flat : nullptr;
        int start = 0;
        bool spilling = false;
        PixelBox spill;
        const auto flush = [&](int end) {
            if (end == start)
                return;
            const PixelBox box = spilling ? spill.Cut(clipPixels) : inside;
            const bool kept = spilling && Keep(box);
            const SDL_Rect clip = (kept ? box : inside).Rect();
            SDL_RenderSetClipRect(renderer, &clip);
            Geometry(texture, start, end - start);
            if (kept)
                PutBack(box, only);
            start = end;
            spill = {};
        };
        for (int i = 0; i + 2 < count; i += 3) {
            const Vertex* v = &batch.vertices[static_cast<std::size_t>(i)];
            const PixelBox piece = VertexPixels(v, 3, viewportDrawn).Cut(clipPixels);
            const bool whole = only.Meets(piece) && !only.Holds(piece) && !CutFree(flat, v, piece, only);
            if (whole != spilling) {
                flush(i);
                spilling = whole;
            }
            if (whole)
                spill.Add(piece);
        }
        flush(count);
    }

    // Draws `list` onto the current target with `vp` mapping canvas units to target pixels;
    // only inside `only` when given (the rest of the target keeps the frame it holds).
    CanvasViewport viewportDrawn;  // the one Draw uses
    void Draw(const DrawList& list, const CanvasViewport& vp, Color clear, const PixelBox* only = nullptr) {
        viewportDrawn = vp;
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        if (only) {
            const SDL_Rect rect = only->Rect();
            SDL_RenderSetClipRect(renderer, &rect);
            SDL_RenderFillRect(renderer, &rect);
        } else {
            SDL_RenderSetClipRect(renderer, nullptr);
            SDL_RenderClear(renderer);
        }
        const Color32 c = clear.To32();
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        const SDL_FRect view{vp.view.x, vp.view.y, vp.view.w, vp.view.h};
        SDL_RenderFillRectF(renderer, &view);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        const RectF viewCanvas = vp.VisibleCanvas();
        for (const DrawBatch& batch : list.batches()) {
            if (batch.vertices.size() < 3)
                continue;
            const RectF clipCanvas = batch.clipped ? batch.clip.Intersect(viewCanvas) : viewCanvas;
            if (clipCanvas.w <= 0 || clipCanvas.h <= 0)
                continue;
            // Whole target pixels that the clip covers, so neighbouring clips do not overlap.
            const PixelBox clipPixels = ClipPixels(batch, vp);
            PixelBox pixels = clipPixels;
            if (only) {
                pixels = pixels.Cut(*only);
                if (pixels.Empty() ||
                    !pixels.Meets(VertexPixels(batch.vertices.data(), batch.vertices.size(), vp))) {
                    // Still on screen: its picture is as recently used as the drawn ones.
                    if (const auto it = textures.find(batch.texture);
                        batch.texture != 0 && it != textures.end())
                        it->second.lastFrame = frame;
                    continue;
                }
            }
            if (pixels.Empty())
                continue;
            SDL_Texture* texture = nullptr;
            bool opaque = true;
            if (batch.texture != 0) {
                // A picture wholly outside its clip (a scrolled-away row) is neither drawn nor
                // decoded.
                Vec2 shown;
                const RectF box = Bounds(batch, &shown);
                if (box.x > clipCanvas.x + clipCanvas.w || box.x + box.w < clipCanvas.x ||
                    box.y > clipCanvas.y + clipCanvas.h || box.y + box.h < clipCanvas.y)
                    continue;
                // Pictures go up at the target's pixels, not the canvas's (a screenshot's
                // canvas-sized target asks for bigger copies).
                texture =
                    Get(batch.texture, batch.greyscale, &opaque, {shown.x * vp.scale, shown.y * vp.scale});
                if (!texture)
                    continue;
            }
            vertices.resize(batch.vertices.size());
            for (std::size_t i = 0; i < batch.vertices.size(); ++i) {
                const Vertex& v = batch.vertices[i];
                SDL_Vertex& o = vertices[i];
                o.position = {v.x * vp.scale + vp.offsetX, v.y * vp.scale + vp.offsetY};
                o.tex_coord = {v.u, v.v};
                o.color = {v.color.r, v.color.g, v.color.b, v.color.a};
                if (batch.greyscale)
                    o.color.r = o.color.g = o.color.b = Luma(v.color.r, v.color.g, v.color.b);
                opaque = opaque && v.color.a == 255;
            }
            // Opaque pieces skip blending: the software renderer then copies instead of mixing.
            const SDL_BlendMode mode = opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
            if (texture)
                SDL_SetTextureBlendMode(texture, mode);
            else
                SDL_SetRenderDrawBlendMode(renderer, mode);
            const int count = static_cast<int>(vertices.size() / 3 * 3);
            if (softwareRenderer)
                SnapUprightTriangles(count);
            if (only && texture) {
                DrawCut(batch, texture, count, clipPixels, pixels, *only);
                continue;
            }
            const SDL_Rect clip = pixels.Rect();
            SDL_RenderSetClipRect(renderer, &clip);
            Geometry(texture, 0, count);
        }
        SDL_RenderSetClipRect(renderer, nullptr);
    }

    // Reads the current target into a surface and writes it as PNG.
    bool Save(const std::filesystem::path& path, int w, int h) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!surface)
            return false;
        bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels,
                                       surface->pitch) == 0;
        if (ok) {
            std::error_code ec;
            if (path.has_parent_path())
                std::filesystem::create_directories(path.parent_path(), ec);
            ok = IMG_SavePNG(surface, path.string().c_str()) == 0;
        }
        if (!ok)
            Log::Error("SdlBackend: cannot write screenshot " + path.string() + ": " + SDL_GetError());
        SDL_FreeSurface(surface);
        return ok;
    }
};

SdlBackend::SdlBackend() : impl_(std::make_unique<Impl>()) {}

SdlBackend::~SdlBackend() {
    Close();
}

bool SdlBackend::Open(const SdlBackendOptions& options) {
    if (IsOpen())
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("SdlBackend: no video: ") + SDL_GetError());
        return false;
    }
    impl_->videoInit = true;
    impl_->alwaysRedraw = options.alwaysRedraw;
    impl_->partialRedraw = options.partialRedraw;
    const bool software = options.software || SoftwareDriver();
    // Otherwise SDL probes OpenGL (loading Mesa and LLVM) for a window surface it will not use.
    if (software)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    int w = options.width, h = options.height;
    if (w <= 0 || h <= 0) {
        SDL_DisplayMode mode;
        const int displayH = SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.h > 0 ? mode.h : 1080;
        h = std::max(160, static_cast<int>(std::lround(displayH * 0.8)));
        w = static_cast<int>(std::lround(h * 9.0 / 16.0));
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    impl_->window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!impl_->window) {
        Log::Error(std::string("SdlBackend: cannot open a window: ") + SDL_GetError());
        Close();
        return false;
    }
    if (!options.iconFile.empty()) {
        if (SDL_Surface* icon = IMG_Load(options.iconFile.c_str())) {
            SDL_SetWindowIcon(impl_->window, icon);
            SDL_FreeSurface(icon);
        } else {
            Log::Warning("SdlBackend: no window icon from " + options.iconFile + ": " + IMG_GetError());
        }
    }
    const Uint32 rendererFlags =
        (software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED) | SDL_RENDERER_TARGETTEXTURE;
    impl_->renderer = SDL_CreateRenderer(impl_->window, -1, rendererFlags);
    if (!impl_->renderer && !software)
        impl_->renderer =
            SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    // A GL driver that rasterises on the CPU (no GPU, or a virtual display) draws these 2D frames
    // no better than SDL's own software renderer, at about 45 MB more memory and without the
    // partial redraw. A renderer the player named (SDL_RENDER_DRIVER) is kept.
    SDL_RendererInfo first;
    if (impl_->renderer && !software && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) &&
        SDL_GetRendererInfo(impl_->renderer, &first) == 0 && std::strncmp(first.name, "opengl", 6) == 0) {
        if (const std::string gl = GlRendererName(); IsCpuRasteriser(gl)) {
            Log::Info("SdlBackend: OpenGL draws on the CPU here (" + gl + "): the software renderer instead");
            // Closed whole, so the GL driver is unloaded with the window that loaded it.
            Close();
            SdlBackendOptions instead = options;
            instead.software = true;
            return Open(instead);
        }
    }
    if (!impl_->renderer) {
        Log::Error(std::string("SdlBackend: cannot create a renderer: ") + SDL_GetError());
        Close();
        return false;
    }
    SDL_RendererInfo info;
    impl_->softwareRenderer = false;
    if (SDL_GetRendererInfo(impl_->renderer, &info) == 0) {
        impl_->softwareRenderer = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        Log::Info(std::string("SdlBackend: ") + SDL_GetCurrentVideoDriver() + " video, " + info.name +
                  " renderer");
    }
    viewport_ = CanvasViewport::Fit(PixelWidth(), PixelHeight());
    SDL_StartTextInput();
    impl_->decoder = std::make_unique<PictureDecoder>();
    return true;
}

void SdlBackend::Close() {
    impl_->decoder.reset();
    impl_->DestroyTextures();
    if (impl_->kept)
        SDL_DestroyTexture(impl_->kept);
    impl_->kept = nullptr;
    impl_->keptWidth = impl_->keptHeight = 0;
    impl_->haveLast = false;
    impl_->skipped = false;
    if (impl_->renderer)
        SDL_DestroyRenderer(impl_->renderer);
    if (impl_->window)
        SDL_DestroyWindow(impl_->window);
    impl_->renderer = nullptr;
    impl_->window = nullptr;
    if (impl_->videoInit) {
        SDL_StopTextInput();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    impl_->videoInit = false;
}

bool SdlBackend::IsOpen() const {
    return impl_->renderer != nullptr;
}

int SdlBackend::PixelWidth() const {
    int w = 0, h = 0;
    if (impl_->renderer)
        SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
    return w;
}

int SdlBackend::PixelHeight() const {
    int w = 0, h = 0;
    if (impl_->renderer)
        SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
    return h;
}

void SdlBackend::Render(const DrawList& list) {
    if (!IsOpen())
        return;
    ++impl_->frame;
    const int width = PixelWidth(), height = PixelHeight();
    const CanvasViewport fit = CanvasViewport::Fit(width, height);
    const CanvasViewport& was = impl_->lastViewport;
    const bool moved = fit.scale != was.scale || fit.offsetX != was.offsetX || fit.offsetY != was.offsetY ||
                       !(fit.view == was.view) || !(clear_ == impl_->lastClear) ||
                       width != impl_->lastWidth || height != impl_->lastHeight;
    viewport_ = fit;
    impl_->CheckGeneration();
    if (impl_->TakeDecodes(Impl::kUploadBudgetMs))
        impl_->forceRedraw = true;  // pictures arrived
    const bool whole = moved || impl_->forceRedraw || impl_->alwaysRedraw || !impl_->haveLast ||
                       impl_->lastGeneration != impl_->storeGeneration;
    // An idle screen gives the same list frame after frame: the window keeps showing it.
    impl_->skipped = !whole && impl_->SameAsLast(list);
    if (impl_->skipped) {
        ++impl_->framesSkipped;
        return;
    }
    // Only the software renderer draws into a target that keeps the last frame (the window's
    // surface); after a swap another renderer's back buffer holds nothing certain.
    Impl::PixelBox damage;
    if (!whole && impl_->partialRedraw && impl_->softwareRenderer &&
        impl_->Damage(list, viewport_, &damage)) {
        impl_->Draw(list, viewport_, clear_, &damage);
        ++impl_->framesPartly;
    } else {
        impl_->Draw(list, viewport_, clear_);
    }
    impl_->TrimTextures();
    impl_->last = list;
    impl_->haveLast = true;
    impl_->lastClear = clear_;
    impl_->lastViewport = viewport_;
    impl_->lastWidth = width;
    impl_->lastHeight = height;
    impl_->lastGeneration = impl_->storeGeneration;
    impl_->forceRedraw = false;
    ++impl_->framesDrawn;
}

void SdlBackend::Invalidate() {
    impl_->forceRedraw = true;
}

void SdlBackend::Present() {
    if (IsOpen() && !impl_->skipped)
        SDL_RenderPresent(impl_->renderer);
}

void SdlBackend::FinishPictureDecodes() {
    if (!impl_->decoder)
        return;
    impl_->CheckGeneration();
    impl_->decoder->WaitIdle();
    if (impl_->TakeDecodes(-1))
        impl_->forceRedraw = true;
}

std::size_t SdlBackend::PendingPictures() const {
    return impl_->tickets.size();
}

std::size_t SdlBackend::PictureBytes() const {
    return impl_->fileBytes;
}

std::uint64_t SdlBackend::FramesDrawn() const {
    return impl_->framesDrawn;
}
std::uint64_t SdlBackend::FramesSkipped() const {
    return impl_->framesSkipped;
}
std::uint64_t SdlBackend::FramesDrawnPartly() const {
    return impl_->framesPartly;
}

bool SdlBackend::Screenshot(const std::filesystem::path& path, ScreenshotSize size) {
    if (!IsOpen()) {
        Log::Error("SdlBackend: screenshot without a window: " + path.string());
        return false;
    }
    const DrawList empty;
    const DrawList& list = impl_->haveLast ? impl_->last : empty;
    // The shot shows every picture of the frame, not the places still waiting for theirs.
    FinishPictureDecodes();
    impl_->decodeNow = true;
    impl_->forceRedraw = true;  // the window catches up with what the shot shows
    struct Later {
        bool& flag;
        ~Later() { flag = false; }
    } later{impl_->decodeNow};
    if (size == ScreenshotSize::Window) {
        // Drawn again rather than read after Present: the back buffer is undefined by then.
        impl_->Draw(list, viewport_, clear_);
        return impl_->Save(path, PixelWidth(), PixelHeight());
    }
    const int w = static_cast<int>(CanvasViewport::kCanvasWidth),
              h = static_cast<int>(CanvasViewport::kCanvasHeight);
    SDL_Texture* target =
        SDL_CreateTexture(impl_->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target || SDL_SetRenderTarget(impl_->renderer, target) != 0) {
        Log::Error(std::string("SdlBackend: no canvas-sized target for the screenshot: ") + SDL_GetError());
        if (target)
            SDL_DestroyTexture(target);
        return false;
    }
    impl_->Draw(list, CanvasViewport::Identity(), clear_);
    const bool ok = impl_->Save(path, w, h);
    SDL_SetRenderTarget(impl_->renderer, nullptr);
    SDL_DestroyTexture(target);
    return ok;
}

bool SdlBackend::ReadShown(PixelImage& out) {
    if (!IsOpen())
        return false;
    SDL_RenderFlush(impl_->renderer);
    out.width = PixelWidth();
    out.height = PixelHeight();
    out.rgba.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
    return SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(),
                                out.width * 4) == 0;
}

void SdlBackend::PumpEvents() {
    if (!IsOpen())
        return;
    // Window coordinates are points; HiDPI renders in more pixels than that.
    int winW = 1, winH = 1;
    SDL_GetWindowSize(impl_->window, &winW, &winH);
    const float sx = static_cast<float>(PixelWidth()) / std::max(winW, 1);
    const float sy = static_cast<float>(PixelHeight()) / std::max(winH, 1);
    auto toCanvas = [&](int x, int y) { return viewport_.ToCanvas({x * sx, y * sy}); };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                Input::Push(QuitEvent{});
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const bool down = e.type == SDL_KEYDOWN;
                if (down && !e.key.repeat && e.key.keysym.sym == SDLK_F11)
                    ToggleFullscreen();
                const Key key = KeyFromSdl(e.key.keysym.sym);
                if (key != Key::Unknown)
                    Input::Push(KeyEvent{key, down, e.key.repeat != 0});
                break;
            }
            case SDL_TEXTINPUT:
                Input::Push(TextEvent{e.text.text});
                break;
            case SDL_MOUSEMOTION:
                Input::Push(PointerMoveEvent{toCanvas(e.motion.x, e.motion.y)});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                const int button = ButtonFromSdl(e.button.button);
                if (button >= 0)
                    Input::Push(PointerButtonEvent{toCanvas(e.button.x, e.button.y), button,
                                                   e.type == SDL_MOUSEBUTTONDOWN});
                break;
            }
            case SDL_MOUSEWHEEL: {
                float dx = e.wheel.preciseX, dy = e.wheel.preciseY;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                    dx = -dx;
                    dy = -dy;
                }
                Input::Push(WheelEvent{{dx, dy}});
                break;
            }
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    impl_->forceRedraw = true;
                    Input::Push(WindowResizedEvent{PixelWidth(), PixelHeight()});
                }
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_RESTORED ||
                    e.window.event == SDL_WINDOWEVENT_SHOWN)
                    impl_->forceRedraw = true;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                    e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    Input::Push(FocusEvent{e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED});
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                impl_->forceRedraw = true;  // what the target held is gone
                break;
            default:
                break;
        }
    }
}

void SdlBackend::SetFullscreen(bool on) {
    if (!impl_->window || on == IsFullscreen())
        return;
    if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::Warning(std::string("SdlBackend: cannot change fullscreen: ") + SDL_GetError());
    viewport_ = CanvasViewport::Fit(PixelWidth(), PixelHeight());
}

bool SdlBackend::IsFullscreen() const {
    return impl_->window && (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN) != 0;
}

std::vector<DisplayResolution> SdlBackend::Resolutions() const {
    std::vector<DisplayResolution> out;
    if (!impl_->videoInit)
        return out;
    const int display = impl_->window ? std::max(0, SDL_GetWindowDisplayIndex(impl_->window)) : 0;
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(display, i, &mode) != 0)
            continue;
        auto same = std::find_if(out.begin(), out.end(), [&](const DisplayResolution& r) {
            return r.width == mode.w && r.height == mode.h;
        });
        if (same == out.end())
            out.push_back({mode.w, mode.h, mode.refresh_rate});
        else
            same->refreshRate = std::max(same->refreshRate, mode.refresh_rate);
    }
    std::sort(out.begin(), out.end(), [](const DisplayResolution& a, const DisplayResolution& b) {
        return a.width * a.height != b.width * b.height ? a.width * a.height > b.width * b.height
                                                        : a.width > b.width;
    });
    return out;
}

void SdlBackend::SetResolution(int width, int height, bool fullscreen) {
    if (!impl_->window || width <= 0 || height <= 0)
        return;
    if (fullscreen) {
        SDL_DisplayMode want{};
        want.w = width;
        want.h = height;
        SDL_DisplayMode closest;
        const int display = std::max(0, SDL_GetWindowDisplayIndex(impl_->window));
        if (!SDL_GetClosestDisplayMode(display, &want, &closest) ||
            SDL_SetWindowDisplayMode(impl_->window, &closest) != 0 ||
            SDL_SetWindowFullscreen(impl_->window, SDL_WINDOW_FULLSCREEN) != 0)
            Log::Warning(std::string("SdlBackend: cannot switch to that resolution: ") + SDL_GetError());
    } else {
        if (IsFullscreen())
            SDL_SetWindowFullscreen(impl_->window, 0);
        SDL_SetWindowSize(impl_->window, width, height);
    }
    viewport_ = CanvasViewport::Fit(PixelWidth(), PixelHeight());
}

std::size_t SdlBackend::UploadedTextures() const {
    std::size_t n = 0;
    for (const auto& [id, t] : impl_->textures)
        if (t.colour.texture)
            ++n;
    return n;
}

}  // namespace halvory
