#pragma once

#include <filesystem>
#include <string>

#include "platform/render/DrawList.h"

namespace halvory {

// An authored picture: where its file is, and its texture id once something asks for it.
// Asking only registers the file with the texture store; decoding waits until it is drawn,
// so a large content set starts without reading any picture.
class Picture {
public:
    Picture() = default;
    explicit Picture(std::filesystem::path path) : path_(std::move(path)) {}
    // A picture whose file is missing: it keeps its name (the level's id and tags) and draws
    // as a placeholder.
    static Picture Placeholder(std::filesystem::path path) {
        Picture picture(std::move(path));
        picture.placeholder_ = true;
        return picture;
    }

    const std::filesystem::path& Path() const { return path_; }
    bool IsEmpty() const { return path_.empty(); }
    bool IsPlaceholder() const { return placeholder_; }
    // The file name without its extension: a level's id and tags.
    std::string Name() const { return path_.stem().string(); }
    // 0 for an empty picture.
    TextureId Texture() const;

private:
    std::filesystem::path path_;
    mutable TextureId texture_ = 0;
    bool placeholder_ = false;
};

}  // namespace halvory
