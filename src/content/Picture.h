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

    const std::filesystem::path& Path() const { return path_; }
    bool IsEmpty() const { return path_.empty(); }
    // The file name without its extension: a level's id and tags.
    std::string Name() const { return path_.stem().string(); }
    // 0 for an empty picture.
    TextureId Texture() const;

private:
    std::filesystem::path path_;
    mutable TextureId texture_ = 0;
};

}  // namespace halvory
