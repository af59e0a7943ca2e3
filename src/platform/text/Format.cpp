/*
 * Fills the numbered placeholders of a format text with arguments already turned into strings.
 * FormatArgs makes a single pass, copying literal text and reading each placeholder with the small
 * scanners above it. Any error drops what was built so far, reports the text and returns it
 * unfilled.
 */
#include "platform/text/Format.h"

#include <mutex>
#include <optional>
#include <unordered_set>

#include "platform/log/Log.h"
#include "platform/text/Utf8.h"

namespace halvory {
namespace {

void ReportMalformed(std::string_view format, std::string_view why) {
    // A sheet line formatted every frame must not flood the log.
    static std::mutex mutex;
    // Shared by all threads, hence the mutex. It holds at most 512 texts, which bounds its memory;
    // once full, nothing more is reported. The lock is released before the log is written.
    static std::unordered_set<std::string> reported;
    {
        std::lock_guard lock(mutex);
        if (reported.size() >= 512 || !reported.emplace(format).second)
            return;
    }
    Log::Warning(std::string("Malformed format text (") + std::string(why) + "): \"" + std::string(format) +
                 "\"");
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a run of decimal digits at `pos`; nullopt when there is none or it is absurdly large.
std::optional<int> ReadNumber(std::string_view s, std::size_t& pos) {
    const std::size_t start = pos;
    long value = 0;
    while (pos < s.size() && IsDigit(s[pos])) {
        value = value * 10 + (s[pos] - '0');
        // Checked after every digit, so value stays far below overflow however long the run is.
        if (value > 1000000)
            return std::nullopt;
        ++pos;
    }
    if (pos == start)
        return std::nullopt;
    return static_cast<int>(value);
}

void SkipSpaces(std::string_view s, std::size_t& pos) {
    while (pos < s.size() && s[pos] == ' ')
        ++pos;
}

}  // namespace

std::string FormatArg(char32_t value) {
    return EncodeUtf8(value);
}

std::string FormatArgs(std::string_view format, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    std::size_t pos = 0;
    const auto fail = [&](std::string_view why) {
        ReportMalformed(format, why);
        return std::string(format);
    };
    while (pos < format.size()) {
        const char c = format[pos];
        if (c == '}') {
            // Doubled braces are tested before anything else is made of a brace. "{{{0}}}"
            // therefore reads as an opening brace, the placeholder and a closing brace.
            if (pos + 1 < format.size() && format[pos + 1] == '}') {
                out.push_back('}');
                pos += 2;
                continue;
            }
            return fail("lone '}'");
        }
        if (c != '{') {
            out.push_back(c);
            ++pos;
            continue;
        }
        if (pos + 1 < format.size() && format[pos + 1] == '{') {
            out.push_back('{');
            pos += 2;
            continue;
        }
        ++pos;
        // The index must follow the brace directly: "{ 0}" is malformed, while "{0 , -5 }" is
        // accepted.
        const auto index = ReadNumber(format, pos);
        if (!index)
            return fail("bad index");
        SkipSpaces(format, pos);
        int width = 0;
        bool left = false;
        if (pos < format.size() && format[pos] == ',') {
            ++pos;
            SkipSpaces(format, pos);
            // ReadNumber takes digits only, so the minus sign, which asks for left alignment, is
            // read here.
            if (pos < format.size() && format[pos] == '-') {
                left = true;
                ++pos;
            }
            const auto w = ReadNumber(format, pos);
            if (!w)
                return fail("bad width");
            width = *w;
            SkipSpaces(format, pos);
        }
        if (pos >= format.size())
            return fail("unclosed '{'");
        if (format[pos] == ':')
            return fail("format part not supported");
        if (format[pos] != '}')
            return fail("bad placeholder");
        ++pos;
        // The index cannot be negative, as ReadNumber takes no sign, so this one test covers the
        // range.
        if (static_cast<std::size_t>(*index) >= args.size())
            return fail("index beyond the arguments");
        const std::string& arg = args[static_cast<std::size_t>(*index)];
        const std::size_t length = CodePointLength(arg);
        // The comparison comes first because the subtraction is unsigned and would wrap for a long
        // argument. "{0,5}" with "ab" gives three blanks and "ab"; an argument longer than the
        // width is not cut.
        const std::size_t pad = static_cast<std::size_t>(width) > length ? width - length : 0;
        if (!left)
            out.append(pad, ' ');
        // The argument goes straight to the output and is not scanned again, so braces inside it
        // stay as they are.
        out.append(arg);
        if (left)
            out.append(pad, ' ');
    }
    return out;
}

}  // namespace halvory
