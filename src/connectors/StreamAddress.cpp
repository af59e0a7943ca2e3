/*
 * Turns what a streamer typed or pasted into a platform and a channel, and turns such a target
 * back into one short address. Read strips the wrapping with Clean, then either takes the text as
 * a bare name on the caller's platform or parses it as a URL and hands it to the first entry of
 * Sites whose domain matches. That entry extracts the channel and then checks it, and Address
 * later uses the entry of the same platform to rebuild the address. Nothing is remembered between
 * calls: the site list is built anew from the markers each time.
 */
#include "connectors/StreamAddress.h"

#include <algorithm>
#include <array>
#include <optional>

#include "connectors/StreamManager.h"
#include "platform/net/UrlParts.h"
#include "platform/text/Ascii.h"
#include "platform/text/CaseMap.h"
#include "platform/text/Utf8.h"

namespace halvory {
namespace {

// "twitch.tv/" -> "twitch.tv"; "youtube.com/watch?v=" -> "youtube.com".
std::string DomainOf(std::string_view marker) {
    // With no "/", "?" or "#" in the marker, `end` is npos and substr takes the whole text, so
    // "kick.com" works as well as "kick.com/".
    const std::size_t end = marker.find_first_of("/?#");
    return AsciiLower(Trim(marker.substr(0, end)));
}

bool HasAny(std::string_view text, std::string_view chars) {
    return text.find_first_of(chars) != std::string_view::npos;
}

// An index past the end gives an empty string, so the readers below can ask for a second segment
// without checking the length. "twitch.tv/popout" then yields an empty channel, which the site's
// `valid` refuses.
std::string Segment(const std::vector<std::string>& segments, std::size_t i) {
    return i < segments.size() ? segments[i] : std::string();
}

// ---- Twitch ----

bool TwitchLogin(std::string_view name) {
    // Accepts lower case only, so it relies on `bare` and TwitchChannel having lower-cased the
    // name first.
    if (name.empty() || name.size() > 25)
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

// The order matters: the query counts only on a "player." host, then the prefixes that put the
// name in the second segment are tried, then the site pages, and what is left is a plain channel
// page.
std::string TwitchChannel(const UrlParts& url) {
    // player.twitch.tv/?channel=NAME
    if (std::string channel = url.QueryValue("channel"); !channel.empty() && url.host.starts_with("player."))
        return ToLower(channel);
    const std::vector<std::string> s = url.Segments();
    const std::string first = AsciiLower(Segment(s, 0));
    // twitch.tv/popout/NAME/chat, twitch.tv/moderator/NAME, twitch.tv/embed/NAME/chat
    if (first == "popout" || first == "moderator" || first == "embed")
        return ToLower(Segment(s, 1));
    // Site pages that name no channel.
    static constexpr std::array<std::string_view, 6> kPages = {"videos", "directory", "settings",
                                                               "search", "p",         "downloads"};
    // "videos" would pass TwitchLogin as a login, so site pages have to be turned away here. The
    // empty result becomes InvalidChannel in Read.
    if (std::find(kPages.begin(), kPages.end(), first) != kPages.end())
        return {};
    // Later segments are ignored: "twitch.tv/Name/videos" gives "name".
    return ToLower(Segment(s, 0));
}

// ---- YouTube, Kick, TikTok ----

bool NoBlanksOrSeparators(std::string_view name) {
    // The channel is appended to the watch marker as it is, so a "&" or "#" in it would start
    // another parameter or a fragment in the rebuilt address.
    return !name.empty() && name.size() <= 100 && !HasAny(name, " \t\r\n/?#&,;:@\"'<>\\");
}

// True for an empty text, so callers must check the length themselves. The ranges are plain ASCII;
// accented letters fail.
bool AllOf(std::string_view text, std::string_view extra) {
    return std::all_of(text.begin(), text.end(), [&](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               extra.find(c) != std::string_view::npos;
    });
}

// A video id, or the channel whose live video the connector looks up: "@handle" (3 to 30 of
// letters, digits, ".", "_", "-") or "channel/UC..." (the channel id).
bool YoutubeTarget(std::string_view target) {
    // The limits count the "@": 4 to 31 characters in all is a handle of 3 to 30.
    if (target.starts_with("@"))
        return target.size() >= 4 && target.size() <= 31 && AllOf(target.substr(1), "._-");
    // The prefix is 8 characters long, so the id has 1 to 40. This form needs its own branch
    // because the general check below refuses "/".
    if (target.starts_with("channel/"))
        return target.size() > 8 && target.size() <= 8 + 40 && AllOf(target.substr(8), "_-");
    return NoBlanksOrSeparators(target);
}

// Gives one of three forms that YoutubeTarget accepts: a video id, "@handle" or "channel/ID". The
// text keeps its case because video ids differ by it. For example, "youtu.be/aB1" gives "aB1" and
// "youtube.com/@Some/videos" gives "@Some".
std::string YoutubeVideo(const UrlParts& url) {
    if (url.OnDomain("youtu.be"))
        return Segment(url.Segments(), 0);
    const std::vector<std::string> s = url.Segments();
    const std::string first = Segment(s, 0);
    // watch?v=ID, and the chat's own pop-out page live_chat?v=ID
    if (first == "watch" || first == "live_chat")
        return url.QueryValue("v").empty() ? Segment(s, 1) : url.QueryValue("v");
    if (first == "live" || first == "video" || first == "shorts" || first == "embed")
        return Segment(s, 1);
    // The channel's pages: its live video is looked up when connecting.
    if (first.starts_with("@"))
        return first;
    // "channel" without an id falls through to the empty result instead of giving a bare
    // "channel/".
    if (first == "channel" && !Segment(s, 1).empty())
        return "channel/" + Segment(s, 1);
    return {};
}

// The reverse of YoutubeVideo: with the default marker "@some" becomes "youtube.com/@some/live",
// which reads back as "@some", while a video id is put straight behind the marker.
std::string YoutubeAddress(const std::string& watch, std::string_view target) {
    if (target.starts_with("@") || target.starts_with("channel/"))
        return DomainOf(watch) + "/" + std::string(target) + "/live";
    return watch + std::string(target);
}

// Kick's channel names: letters, digits, "_" and "-".
bool KickName(std::string_view name) {
    return !name.empty() && name.size() <= 50 && AllOf(name, "_-");
}

// "kick.com/popout/Name/chat" gives "name", and "kick.com/Name" gives the same.
std::string KickChannel(const UrlParts& url) {
    const std::vector<std::string> s = url.Segments();
    std::string first = ToLower(Segment(s, 0));
    if (first == "popout")
        return ToLower(Segment(s, 1));
    // Site pages that name no channel.
    static constexpr std::array<std::string_view, 6> kPages = {"categories", "browse", "following",
                                                               "search",     "video",  "dashboard"};
    // These words would pass KickName, so without this step a site page would be taken for a
    // channel.
    if (std::find(kPages.begin(), kPages.end(), first) != kPages.end())
        return {};
    return first;
}

// TikTok's unique ids: letters, digits, "_" and ".", at most 24.
bool TiktokName(std::string_view name) {
    return !name.empty() && name.size() <= 24 && AllOf(name, "_.");
}

// The "@" is dropped here and put back by the site's `address`, so "tiktok.com/@Name/live" is kept
// as "name" and shown as "tiktok.com/@name".
std::string TiktokUser(const UrlParts& url) {
    std::string first = Segment(url.Segments(), 0);
    return ToLower(ReplaceAll(first, "@", ""));
}

}  // namespace

// The `address` functions capture copies of the markers, so the list stays usable after `m` is
// gone.
std::vector<StreamAddress::Site> StreamAddress::Sites(const Markers& m) {
    std::vector<Site> sites;
    sites.push_back({
        .platform = StreamingPlatform::Twitch,
        .domains = {DomainOf(m.twitchTv), DomainOf(m.twitchCom)},
        .channel = TwitchChannel,
        .bare = [](std::string_view name) { return ToLower(name); },
        .valid = TwitchLogin,
        .address = [tv = ToLower(m.twitchTv)](std::string_view channel) { return tv + std::string(channel); },
    });
    sites.push_back({
        .platform = StreamingPlatform::Youtube,
        .domains = {DomainOf(m.youtubeWatch), "youtu.be"},
        .channel = YoutubeVideo,
        .bare = [](std::string_view id) { return std::string(id); },  // video ids keep their case
        .valid = YoutubeTarget,
        .address = [watch =
                        m.youtubeWatch](std::string_view target) { return YoutubeAddress(watch, target); },
    });
    sites.push_back({
        .platform = StreamingPlatform::Kick,
        .domains = {DomainOf(m.kick)},
        .channel = KickChannel,
        .bare = [](std::string_view name) { return ToLower(name); },
        .valid = KickName,
        .address = [kick = ToLower(m.kick)](std::string_view channel) { return kick + std::string(channel); },
    });
    sites.push_back({
        .platform = StreamingPlatform::Tiktok,
        .domains = {DomainOf(m.tiktok)},
        .channel = TiktokUser,
        .bare = [](std::string_view name) { return ToLower(ReplaceAll(name, "@", "")); },
        .valid = TiktokName,
        .address =
            [tiktok = ToLower(m.tiktok)](std::string_view user) { return tiktok + "@" + std::string(user); },
    });
    return sites;
}

std::string StreamAddress::Clean(std::string_view typed) {
    std::string text = Trim(typed);
    // Pasted from a chat or a document: the quotes or brackets around an address.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kPairs = {{
        {"\"", "\""},
        {"'", "'"},
        {"`", "`"},
        {"<", ">"},
        {"\u201C", "\u201D"},
        {"\u2018", "\u2019"},
        {"\u00AB", "\u00BB"},
        {"\u201E", "\u201C"},
    }};
    // Strips nested wrapping from the outside in: a quoted "<kick.com/a>" loses its quotes, then
    // its brackets. Each removal shortens the text, so the loop ends with the first pass that
    // finds no pair.
    for (bool again = true; again;) {
        again = false;
        for (const auto& [open, close] : kPairs) {
            // The length test comes first because a lone quote mark both starts and ends with
            // itself; without it the length passed to substr would wrap below zero.
            if (text.size() >= open.size() + close.size() && text.starts_with(open) &&
                text.ends_with(close)) {
                text = Trim(
                    std::string_view(text).substr(open.size(), text.size() - open.size() - close.size()));
                again = true;
            }
        }
    }
    return text;
}

// On InvalidChannel the platform and the refused channel stay filled in, so the caller can tell
// which site the address was meant for.
StreamTarget StreamAddress::Read(std::string_view typed, const Markers& markers,
                                 StreamingPlatform barePlatform) {
    const std::string text = Clean(typed);
    StreamTarget target;
    if (text.empty()) {
        target.problem = StreamTarget::Problem::Empty;
        return target;
    }
    const std::vector<Site> sites = Sites(markers);
    if (!HasAny(text, "/.:")) {
        for (const Site& site : sites) {
            if (site.platform != barePlatform)
                continue;
            target.platform = site.platform;
            target.channel = site.bare(text);
            if (!site.valid(target.channel))
                target.problem = StreamTarget::Problem::InvalidChannel;
            return target;
        }
        // Reached when the caller's platform has no entry in Sites, such as None.
        target.problem = StreamTarget::Problem::UnknownPlatform;
        return target;
    }
    const std::optional<UrlParts> url = ParseUrl(text);
    if (url) {
        for (const Site& site : sites) {
            const bool onSite = std::any_of(site.domains.begin(), site.domains.end(),
                                            [&](const std::string& d) { return url->OnDomain(d); });
            if (!onSite)
                continue;
            // The first matching site decides. If its channel is refused, the remaining sites are
            // not tried.
            target.platform = site.platform;
            target.channel = site.channel(*url);
            if (!site.valid(target.channel))
                target.problem = StreamTarget::Problem::InvalidChannel;
            return target;
        }
    }
    target.problem = StreamTarget::Problem::UnknownPlatform;
    return target;
}

// The channel is not checked again, so a target put together by hand must already hold it in the
// form `bare` or `channel` gives.
std::string StreamAddress::Address(const StreamTarget& target, const Markers& markers) {
    if (!target.ok())
        return {};
    for (const Site& site : Sites(markers)) {
        if (site.platform == target.platform)
            return site.address(target.channel);
    }
    return {};
}

// Pure, so the fuzzer and the tests call it without a hub.
std::string StreamManager::ParseUrlToDefaults(std::string_view writtenUrl, const SiteMarkers& markers,
                                              StreamingPlatform barePlatform) {
    const StreamTarget target = StreamAddress::Read(writtenUrl, markers, barePlatform);
    return target.ok() ? StreamAddress::Address(target, markers) : StreamAddress::Clean(writtenUrl);
}

// Both sides are lower-cased, so the spelling in a setting may differ from Name in case and outer
// blanks.
StreamingPlatform StreamAddress::PlatformNamed(std::string_view name) {
    const std::string lower = AsciiLower(Trim(name));
    for (StreamingPlatform p : {StreamingPlatform::Twitch, StreamingPlatform::Youtube,
                                StreamingPlatform::Kick, StreamingPlatform::Tiktok}) {
        if (lower == AsciiLower(Name(p)))
            return p;
    }
    return StreamingPlatform::None;
}

}  // namespace halvory
