/*
 * Writes PNG files from a pixel function and decodes PNG files into a packed RGBA buffer, using
 * SDL surfaces both ways. Both sides use SDL_PIXELFORMAT_RGBA32, whose bytes lie in memory as R,
 * G, B, A on any endianness, so pixels can be handled as plain bytes.
 */
#include "PngFiles.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace halvory::test {

bool WritePng(const std::filesystem::path& path, int w, int h,
              const std::function<Color32(int, int)>& pixel) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s)
        return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color32 c = pixel(x, y);
            // Rows are stepped by pitch, which may be larger than w * 4.
            std::uint8_t* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    const bool ok = IMG_SavePNG(s, path.string().c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

Png ReadPng(const std::filesystem::path& path) {
    Png png;
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    if (!loaded)
        return png;
    // A palette or RGB file loads in another layout, so it is converted before its bytes are read.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s)
        return png;
    png.width = s->w;
    png.height = s->h;
    png.rgba.resize(static_cast<std::size_t>(s->w) * s->h * 4);
    // Copied row by row to drop any padding, since At expects rows of exactly width * 4 bytes.
    for (int y = 0; y < s->h; ++y)
        std::memcpy(&png.rgba[static_cast<std::size_t>(y) * s->w * 4],
                    static_cast<std::uint8_t*>(s->pixels) + y * s->pitch, static_cast<std::size_t>(s->w) * 4);
    SDL_FreeSurface(s);
    return png;
}

Color32 Png::At(int x, int y) const {
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace halvory::test
