/*
 * Turns the argument list into an AppOptions or a single error text, and writes the help. Parse
 * goes through the arguments once, from left to right: it handles the fixed flags by name and
 * looks up other "--" flags in the settings table, so a setting added there becomes a flag without
 * new code here. Setting values are only checked in Parse and kept as pairs of name and text in
 * `settingFlags`, for the loading of the settings to apply. The first error ends the parse. Usage
 * lists the settings from the same table.
 */
#include "app/AppOptions.h"

#include <algorithm>

#include <charconv>
#include <optional>

#include "platform/log/Log.h"

namespace halvory {
namespace {

// The whole text must be a number: "10x" stops at the x and is refused, as are "", "0", "-3" and a
// number too large for an int.
std::optional<int> ParseCount(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < 1)
        return std::nullopt;
    return value;
}

// "--frame-cap" -> the setting "frame_cap", when the game has such a setting.
const SettingSpec* SettingForFlag(std::string_view flag) {
    // The flag must begin with "--"; the caller tests that first. A text shorter than two
    // characters would make substr throw.
    std::string name(flag.substr(2));
    for (char& c : name) {
        if (c == '-')
            c = '_';
    }
    // Only dashes are changed, so "--frame_cap" finds the same setting as "--frame-cap".
    for (const SettingSpec& spec : Settings::GameTable()) {
        if (name == spec.name)
            return &spec;
    }
    return nullptr;
}

// Outside text in an error line: printable, bounded.
std::string Shown(std::string_view text) {
    // Works on bytes. The cast matters where char is signed: without it the bytes of UTF-8 letters
    // would be negative and turn into "?". A text of exactly 80 bytes stays whole; from 81 on it
    // is cut and gets "...".
    std::string out;
    for (char c : text.substr(0, 80))
        out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    return text.size() > 80 ? out + "..." : out;
}

}  // namespace

AppOptions::Result AppOptions::Parse(const std::vector<std::string>& args) {
    Result result;
    AppOptions& o = result.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::optional<std::string> inlineValue;
        // Splits at the first "=" only, so "--config=a=b" gives the value "a=b". An argument
        // without the leading "--" is left whole.
        if (const auto eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = flag.substr(eq + 1);
            flag.resize(eq);
        }
        // An inline value comes first; otherwise the next argument is taken, even one that begins
        // with "--", and `i` moves past it. "--level=" counts as an empty value, not as a missing
        // one.
        auto value = [&](std::string* out) -> bool {
            if (inlineValue) {
                *out = *inlineValue;
            } else if (i + 1 < args.size()) {
                *out = args[++i];
            } else {
                result.error = flag + " needs a value";
                return false;
            }
            return true;
        };
        // Makes "--headless=1" an error rather than dropping the value. On false the error is
        // already set and the caller just returns.
        auto noValue = [&] {
            if (inlineValue)
                result.error = flag + " takes no value";
            return !inlineValue;
        };
        std::string v;
        if (flag == "--help" || flag == "-h") {
            if (!noValue())
                return result;
            // Does not end the parse: a bad option further on still makes the whole command line
            // an error.
            o.help = true;
        } else if (flag == "--version") {
            if (!noValue())
                return result;
            o.version = true;
        } else if (flag == "--headless") {
            if (!noValue())
                return result;
            o.headless = true;
        } else if (flag == "--gallery") {
            if (!noValue())
                return result;
            o.gallery = true;
        } else if (flag == "--frames") {
            if (!value(&v))
                return result;
            auto n = ParseCount(v);
            if (!n) {
                result.error = "--frames needs a whole number of at least 1, not \"" + Shown(v) + "\"";
                return result;
            }
            o.frames = *n;
        } else if (flag == "--level") {
            if (!value(&v))
                return result;
            // Only the colon is checked here; whether the pack and the level exist is not known at
            // this point.
            if (v.find(':') == std::string::npos) {
                result.error = "--level needs PACK:LEVEL or MODE/PACK:LEVEL, not \"" + Shown(v) + "\"";
                return result;
            }
            o.level = v;
        } else if (flag == "--connect") {
            // The stream channel to connect to at start, as if the streamer had typed it.
            if (!value(&v))
                return result;
            if (v.empty()) {
                result.error = "--connect needs a channel address, e.g. twitch.tv/NAME";
                return result;
            }
            // Repeated, each further address is added to the first rather than replacing it.
            const auto named = [&o](std::string_view name) {
                return std::find_if(o.settingFlags.begin(), o.settingFlags.end(),
                                    [name](const auto& entry) { return entry.first == name; });
            };
            // For three uses with a, b and c, `stream_channel` becomes "a" and `stream_channels`
            // first "b", then "b,c". An earlier --stream-channel also fills the first place, so a
            // --connect after it goes to the second.
            if (named("stream_channel") == o.settingFlags.end())
                o.settingFlags.emplace_back("stream_channel", v);
            else if (auto more = named("stream_channels"); more == o.settingFlags.end())
                o.settingFlags.emplace_back("stream_channels", v);
            else
                more->second += "," + v;
        } else if (flag == "--data-dir" || flag == "--config" || flag == "--screenshot" ||
                   flag == "--script") {
            if (!value(&v))
                return result;
            // App::Run takes an empty path to mean that the option was not given, so "--config="
            // is refused instead of being quietly ignored.
            if (v.empty()) {
                result.error = flag + " needs a path";
                return result;
            }
            (flag == "--data-dir" ? o.dataDir
             : flag == "--config" ? o.configFile
             : flag == "--script" ? o.script
                                  : o.screenshot) = v;
        } else if (flag.rfind("--", 0) == 0 && SettingForFlag(flag)) {
            const SettingSpec& spec = *SettingForFlag(flag);
            // Tested before the value is read. The message holds only the flag, which was already
            // cut at "=", so the secret is not repeated in the error.
            if (spec.secret) {
                result.error = flag +
                               " cannot be given on the command line, which every user of the machine can "
                               "see: put it in the settings file or the environment";
                return result;
            }
            if (!value(&v))
                return result;
            // A throwaway Settings tries the value, so a bad one is reported as a command line
            // error. The text itself is kept and handed to Settings::Load by App::Run.
            Settings probe;
            if (!probe.Set(spec.name, v, Settings::Source::Flag)) {
                result.error = "bad value \"" + Shown(v) + "\" for " + flag;
                return result;
            }
            o.settingFlags.emplace_back(spec.name, v);
        } else {
            // Arguments that are not options end here too. The argument is shown with its "=value"
            // part, bounded by Shown.
            result.error = "unknown option \"" + Shown(args[i]) + "\" (see --help)";
            return result;
        }
    }
    // Checked after the loop, since the two flags may come in either order.
    if (o.gallery && !o.level.empty())
        result.error = "--gallery and --level show different scenes; give one of them";
    return result;
}

std::string AppOptions::Usage() {
    std::string text =
        "usage: halvory [options]\n"
        "  --device pc|mobile   the desktop or the phone profile\n"
        "  --data-dir DIR       where the preferences and the log are kept\n"
        "  --config FILE        the settings file to read\n"
        "  --headless           no window: layout and input only\n"
        "  --frames N           run N frames, then exit\n"
        "  --screenshot FILE    write a PNG of the last frame (with --frames N: of frame N)\n"
        "  --script FILE        replay input from FILE\n"
        "  --gallery            show every screen component at work\n"
        "  --level PACK:LEVEL   open that level of the first game mode at once (MODE/PACK:LEVEL\n"
        "                       for another mode; names or indices from 0)\n"
        "  --connect ADDRESS    connect to a stream's chat at start (e.g. twitch.tv/NAME)\n"
        "  --version            print the version\n"
        "  --help               this text\n"
        "Every setting of the settings file that is not a secret can be given as a flag too:\n";
    for (const SettingSpec& spec : Settings::GameTable()) {
        // Parse refuses secrets as flags, so they are not offered here; the device setting already
        // has its own line above.
        if (spec.secret || std::string_view(spec.name) == "device")
            continue;
        std::string flag = std::string("--") + spec.name;
        // The reverse of SettingForFlag: `frame_cap` is listed as "--frame-cap".
        for (char& c : flag) {
            if (c == '_')
                c = '-';
        }
        text += "  " + flag + " VALUE  " + spec.doc + "\n";
    }
    return text;
}

}  // namespace halvory
