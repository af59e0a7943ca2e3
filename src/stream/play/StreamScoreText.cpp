#include "stream/play/StreamScoreText.h"

#include <limits>

#include "content/ExtensionMethods.h"
#include "platform/text/Numbers.h"

namespace halvory {
namespace {

constexpr std::string_view kMarker = "%";

bool NeedsEscape(std::string_view name) {
    return name.find_first_of(":|%") != std::string_view::npos;
}

std::string Escape(std::string_view name) {
    std::string out;
    for (char c : name) {
        switch (c) {
            case ':':
                out += "%3A";
                break;
            case '|':
                out += "%7C";
                break;
            case '%':
                out += "%25";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

std::string Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const std::string_view code = text.substr(i + 1, 2);
            if (code == "3A" || code == "3a") {
                out.push_back(':');
                i += 2;
                continue;
            }
            if (code == "7C" || code == "7c") {
                out.push_back('|');
                i += 2;
                continue;
            }
            if (code == "25") {
                out.push_back('%');
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace

int32_t StreamScoreText::SaturatingAdd(int32_t a, int32_t b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum > kMax ? kMax : (sum < kMin ? kMin : sum));
}

std::vector<std::pair<std::string, int32_t>> StreamScoreText::Parse(std::string_view stored) {
    std::vector<std::pair<std::string, int32_t>> entries;
    for (const std::string& piece : ExtensionMethods::SplitBy(stored, "|")) {
        const std::vector<std::string> parts = ExtensionMethods::SplitBy(piece, ":");
        if (parts.size() == 2) {
            // A name of blanks alone is trimmed to nothing: a viewer nobody could name.
            if (const auto points = ParseInt(parts[1]); points && !parts[0].empty())
                entries.emplace_back(parts[0], *points);
        } else if (parts.size() == 3 && parts[0] == kMarker) {
            const auto points = ParseInt(parts[2]);
            std::string name = Unescape(parts[1]);
            if (points && !name.empty())
                entries.emplace_back(std::move(name), *points);
        }
    }
    return entries;
}

std::string StreamScoreText::Format(const Board& board) {
    std::vector<std::string> entries;
    entries.reserve(board.size());
    for (const auto& [name, points] : board) {
        if (NeedsEscape(name)) {
            entries.push_back(std::string(kMarker) + ":" + Escape(name) + ":" + FormatInt(points));
        } else {
            entries.push_back(name + ":" + FormatInt(points));
        }
    }
    return ExtensionMethods::ConvertListToString(entries, "|");
}

}  // namespace halvory
