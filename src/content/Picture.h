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
    explicit Picture(std::string path) : path_(std::move(path)) {}
    explicit Picture(const char* path) : path_(path) {}
    explicit Picture(const std::filesystem::path& path) : path_(path.native()) {}
    // A picture whose file is missing: it keeps its name (the level's id and tags) and draws
    // as a placeholder.
    static Picture Placeholder(std::string path) {
        Picture picture(std::move(path));
        picture.placeholder_ = true;
        return picture;
    }

    // A large content set holds one of these per level: the path is kept as its text alone
    // (a path object also keeps each of its parts).
    std::filesystem::path Path() const { return path_; }
    bool IsEmpty() const { return path_.empty(); }
    bool IsPlaceholder() const { return placeholder_; }
    // The file name without its extension: a level's id and tags.
    std::string Name() const;
    // 0 for an empty picture.
    TextureId Texture() const;

private:
    std::string path_;
    mutable TextureId texture_ = 0;
    bool placeholder_ = false;
};

}  // namespace halvory
