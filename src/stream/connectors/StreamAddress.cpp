/*
 * Recognises a written stream address and rebuilds it in one standard form per site.
 * ParseUrlToDefaults tries YouTube by its paths, then Twitch, Kick and TikTok by their markers,
 * and the first match that is accepted decides the form. What follows the match is split at "/",
 * "?" and "&" and put behind that site's prefix. Text that matches no site comes back in lower
 * case.
 */
#include "stream/connectors/StreamAddress.h"

#include "content/ExtensionMethods.h"
#include "platform/text/CaseMap.h"
#include "platform/text/Utf8.h"
#include "stream/connectors/StreamManager.h"

namespace halvory {

namespace {
constexpr std::string_view kYoutubePaths[] = {"/watch?v=", "/live/", "/watch/", "/video/"};
}

std::string StreamAddress::YoutubeRest(std::string_view text) {
    // List order decides, not position: "/live/x/watch?v=y" yields "y", since "/watch?v=" is tried
    // first.
    for (std::string_view path : kYoutubePaths) {
        const std::size_t at = text.find(path);
        if (at != std::string_view::npos)
            return Trim(text.substr(at + path.size()));
    }
    return {};
}

std::string StreamAddress::After(std::string_view text, std::string_view marker, bool& found) {
    // An empty marker counts as not found; find would otherwise report it at position 0 of any
    // text.
    const std::size_t at = marker.empty() ? std::string_view::npos : text.find(marker);
    found = at != std::string_view::npos;
    return found ? Trim(text.substr(at + marker.size())) : std::string();
}

// Pure, so the fuzzer and the tests call it without a hub.
std::string StreamManager::ParseUrlToDefaults(std::string_view writtenUrl, const SiteMarkers& markers) {
    enum class Form { None, Youtube, Twitch, Kick, Tiktok };
    Form form = Form::None;
    // Uses the text as written, because YouTube video ids are case-sensitive; the other sites are
    // searched in lower case.
    std::string taken = StreamAddress::YoutubeRest(writtenUrl);
    if (!taken.empty())
        form = Form::Youtube;
    const std::string lower = ToLower(writtenUrl);
    bool found = false;
    if (form == Form::None) {
        taken = StreamAddress::After(lower, markers.twitchTv, found);
        if (!found)
            taken = StreamAddress::After(lower, markers.twitchCom, found);
        if (found && !taken.empty())
            form = Form::Twitch;
    }
    if (form == Form::None) {
        taken = StreamAddress::After(lower, markers.kick, found);
        if (found)
            form = Form::Kick;
    }
    if (form == Form::None) {
        taken = StreamAddress::After(lower, markers.tiktok, found);
        if (found) {
            // The "@" is put back when the address is built, so "@ana" and "ana" give the same
            // result.
            taken = ReplaceAll(taken, "@", "");
            if (!taken.empty())
                form = Form::Tiktok;
        }
    }
    if (form == Form::None)
        return lower;

    taken = ExtensionMethods::SplitBackwards(taken, "/");
    taken = ExtensionMethods::SplitBackwards(taken, "?");
    taken = ExtensionMethods::SplitBackwards(taken, "&");
    taken = Trim(taken);
    switch (form) {
        case Form::Youtube:
            return markers.youtubeWatch + taken;
        case Form::Twitch:
            return markers.twitchTv + taken;
        case Form::Kick:
            return markers.kick + taken;
        case Form::Tiktok:
            return markers.tiktok + "@" + taken;
        case Form::None:
            break;
    }
    return lower;
}

}  // namespace halvory
