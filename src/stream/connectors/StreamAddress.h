#pragma once

#include <string>
#include <string_view>

namespace halvory::StreamAddress {

// The trimmed text after the first YouTube path marker that occurs ("/watch?v=", "/live/",
// "/watch/", "/video/", in this order); empty when none does.
std::string YoutubeRest(std::string_view text);

// The trimmed text after `marker` when it occurs (found = true), else empty.
std::string After(std::string_view text, std::string_view marker, bool& found);

}  // namespace halvory::StreamAddress
