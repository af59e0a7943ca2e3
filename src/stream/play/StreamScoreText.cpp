/*
 * Turns the chat board into one stored line of text and back. Format reads each viewer key into
 * platform and name and picks one of three entry forms; Parse splits on the same separators,
 * undoes the escapes and builds the key again. Both need the same board platform, since entries
 * and keys of that platform carry no platform name. Escaping keeps the separators out of names, so
 * Parse can split first and decode afterwards.
 */
#include "stream/play/StreamScoreText.h"

#include <limits>
#include <optional>

#include "content/ExtensionMethods.h"
#include "platform/log/Log.h"
#include "platform/text/Ascii.h"
#include "platform/text/Numbers.h"
#include "platform/text/Utf8.h"
#include "stream/play/ViewerInfo.h"

namespace halvory {
namespace {

constexpr std::string_view kMarker = "%";

// The stored names of the platforms; they never change, whatever the screens call them.
constexpr std::pair<std::string_view, StreamingPlatform> kStoredPlatforms[] = {
    {"twitch", StreamingPlatform::Twitch},
    {"youtube", StreamingPlatform::Youtube},
    {"kick", StreamingPlatform::Kick},
    {"tiktok", StreamingPlatform::Tiktok}};

// Ignores ASCII case. An unknown name gives None, which Parse takes as a reason to skip the entry.
StreamingPlatform StoredPlatform(std::string_view name) {
    const std::string lower = AsciiLower(name);
    for (const auto& [stored, platform] : kStoredPlatforms) {
        if (lower == stored)
            return platform;
    }
    return StreamingPlatform::None;
}

std::string_view StoredName(StreamingPlatform platform) {
    for (const auto& [stored, p] : kStoredPlatforms) {
        if (p == platform)
            return stored;
    }
    return {};
}

// The store's pieces are trimmed when read: blanks at a name's ends would be lost, and a
// name of blanks alone with them.
bool NeedsEscape(std::string_view name) {
    return name.find_first_of(":|%") != std::string_view::npos || Trim(name) != name;
}

// Writes each byte as "%" and two upper-case hex digits: ":" is 0x3A, so it becomes "%3A". The
// cast to unsigned keeps bytes above 127 from giving a negative index into kHex.
void EscapeBytes(std::string_view text, std::string& out) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        out.push_back('%');
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 15]);
    }
}

// Escapes blanks only at the two ends, where trimming would eat them, and the three special
// characters in between: " A:B " becomes "%20A%3AB%20".
std::string Escape(std::string_view name) {
    const std::string core = Trim(name);
    // With a name of blanks alone, start and end both lie at its end, so the first EscapeBytes
    // call writes the whole name and the other two parts are empty.
    const std::size_t start = core.empty() ? name.size() : name.find(core);
    const std::size_t end = core.empty() ? name.size() : start + core.size();
    std::string out;
    EscapeBytes(name.substr(0, start), out);
    for (char c : name.substr(start, end - start)) {
        switch (c) {
            case ':':
            case '|':
            case '%':
                EscapeBytes(std::string_view(&c, 1), out);
                break;
            default:
                out.push_back(c);
        }
    }
    EscapeBytes(name.substr(end), out);
    return out;
}

// The reverse of Escape. A "%" without two hex digits after it is kept as it stands, so damaged
// text still decodes to something.
std::string Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                // "%3A" gives 3 * 16 + 10 = 58, which is ":". The two digits are then skipped here
                // and the "%" by the loop's own step.
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace

// The sum is made in 64 bits, where two 32-bit values cannot overflow: 2147483647 + 1 is
// 2147483648 there and is cut back to 2147483647.
int32_t StreamScoreText::SaturatingAdd(int32_t a, int32_t b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum > kMax ? kMax : (sum < kMin ? kMin : sum));
}

// A piece with neither two nor three parts leaves points unset and so ends in the warning.
// Repeated names are not merged: each gives its own entry.
std::vector<std::pair<std::string, int32_t>> StreamScoreText::Parse(std::string_view stored,
                                                                    StreamingPlatform boardPlatform) {
    std::vector<std::pair<std::string, int32_t>> entries;
    for (const std::string& piece : ExtensionMethods::SplitBy(stored, "|")) {
        const std::vector<std::string> parts = ExtensionMethods::SplitBy(piece, ":");
        std::optional<int32_t> points;
        std::string name;
        StreamingPlatform platform = boardPlatform;
        if (parts.size() == 2) {
            // A name of blanks alone is trimmed to nothing: a viewer nobody could name.
            points = ParseInt(parts[1]);
            name = parts[0];
        } else if (parts.size() == 3) {
            if (parts[0] != kMarker)
                platform = StoredPlatform(parts[0]);
            points = ParseInt(parts[2]);
            // Decoded only after the split, so a ":" or "|" that belongs to the name is not taken
            // for a separator.
            name = Unescape(parts[1]);
        }
        ViewerKey::StripMark(name);
        if (!points || name.empty() || platform == StreamingPlatform::None) {
            Log::Warning("The stored chat board's entry \"" + piece + "\" is not a name and points; skipped");
            continue;
        }
        ViewerKey::Append(name, platform, boardPlatform);
        entries.emplace_back(std::move(name), *points);
    }
    return entries;
}

// Entries follow the board's key order. On a Twitch board, a Twitch viewer "A:B" with 3 points
// becomes "%:A%3AB:3".
std::string StreamScoreText::Format(const Board& board, StreamingPlatform boardPlatform) {
    std::vector<std::string> entries;
    entries.reserve(board.size());
    for (const auto& [key, points] : board) {
        const ViewerKey::Parts viewer = ViewerKey::Read(key, boardPlatform);
        const std::string_view name = viewer.name;
        if (name.empty())
            continue;  // it would not load: nobody could be named by it
        if (const std::string_view stored = StoredName(viewer.platform);
            viewer.platform != boardPlatform && !stored.empty()) {
            entries.push_back(std::string(stored) + ":" + Escape(name) + ":" + FormatInt(points));
        } else if (NeedsEscape(name)) {
            entries.push_back(std::string(kMarker) + ":" + Escape(name) + ":" + FormatInt(points));
        } else {
            entries.push_back(std::string(name) + ":" + FormatInt(points));
        }
    }
    return ExtensionMethods::ConvertListToString(entries, "|");
}

}  // namespace halvory
