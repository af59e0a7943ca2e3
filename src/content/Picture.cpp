#include "content/Picture.h"

#include <cstdlib>
#include <string_view>

#include "platform/render/TextureStore.h"

namespace halvory {

namespace {

// Grey squares with a lighter diagonal band: plainly not a picture of the level.
TextureId PlaceholderTexture() {
    static TextureId id = 0;
    static std::uint64_t generation = 0;
    TextureStore& store = TextureStore::Instance();
    if (id != 0 && generation == store.Generation() && store.GetInfo(id).valid)
        return id;
    constexpr int kSize = 64;
    PixelImage image{kSize, kSize, std::vector<std::uint8_t>(kSize * kSize * 4)};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const bool band = std::abs(x - y) < 6 || std::abs(x + y - kSize) < 6;
            const bool square = ((x / 16) + (y / 16)) % 2 == 0;
            const std::uint8_t grey = band ? 200 : (square ? 120 : 90);
            std::uint8_t* px = &image.rgba[static_cast<std::size_t>(y * kSize + x) * 4];
            px[0] = px[1] = px[2] = grey;
            px[3] = 255;
        }
    }
    id = store.CreateFrom(std::move(image), "missing picture");
    generation = store.Generation();
    return id;
}

}  // namespace

// The stem as the file system library gives it, without parsing a path per level.
std::string Picture::Name() const {
    std::string_view file = path_;
    if (const std::size_t slash = file.rfind('/'); slash != std::string_view::npos)
        file.remove_prefix(slash + 1);
    const std::size_t dot = file.rfind('.');
    if (file == ".." || dot == std::string_view::npos || dot == 0)
        return std::string(file);
    return std::string(file.substr(0, dot));
}

TextureId Picture::Texture() const {
    if (path_.empty())
        return 0;
    if (placeholder_)
        return PlaceholderTexture();
    TextureStore& store = TextureStore::Instance();
    // The store may have been reset since (scene reloads); its ids are never reused.
    if (texture_ == 0 || store.PathOf(texture_).native() != path_)
        texture_ = store.Load(path_);
    return texture_;
}

}  // namespace halvory
