#include "content/Picture.h"

#include "platform/render/TextureStore.h"

namespace halvory {

TextureId Picture::Texture() const {
    if (path_.empty())
        return 0;
    TextureStore& store = TextureStore::Instance();
    // The store may have been reset since (scene reloads); its ids are never reused.
    if (texture_ == 0 || store.PathOf(texture_) != path_)
        texture_ = store.Load(path_);
    return texture_;
}

}  // namespace halvory
