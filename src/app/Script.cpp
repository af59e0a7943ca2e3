/*
 * Turns the text of a script into a list of steps, one command to a line, without running them.
 * Load reads the file and passes it to Parse, which cuts it into trimmed lines and has ParseLine
 * check each one and fill in a step. A bad line is logged with its number, counted and left out,
 * and the lines after it are still read.
 */
#include "app/Script.h"

#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/log/Log.h"
#include "platform/text/Utf8.h"

namespace halvory {
namespace {

// Changes A to Z and leaves other bytes alone. It is applied to the command word and not to its
// argument, so "WaitFor" works while node paths keep their case.
std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The whole text must be a number from 0 to 1e6, so "5x", "-1" and empty text are refused. Writing
// the test as !(value >= 0) also turns away "nan", which from_chars accepts.
std::optional<double> ParseNumber(std::string_view text) {
    double value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || !(value >= 0) || value > 1e6)
        return std::nullopt;
    return value;
}

// Seconds a waitfor, waitgone or waitlog step gets when its line names no limit.
constexpr double kWaitForLimit = 20;

// Takes whole numbers only, zero included; a value too large for an int is reported by from_chars
// and refused.
std::optional<int> ParseFrames(std::string_view text) {
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

// Outside text in a log line: printable, bounded.
std::string Shown(std::string_view text) {
    std::string out;
    // The cast keeps bytes from 0x80 up, as in accented letters, from counting as negative and
    // being shown as '?'.
    for (char c : text.substr(0, 80))
        out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    return text.size() > 80 ? out + "..." : out;
}

// The line's command, or an error text.
std::optional<ScriptStep> ParseLine(std::string_view command, std::string_view arg, std::string* error) {
    using Op = ScriptStep::Op;
    ScriptStep step;
    const std::string cmd = LowerAscii(command);
    // Sets the error itself, so a caller only has to return when this is false.
    auto needArg = [&](const char* what) {
        if (arg.empty())
            *error = "\"" + cmd + "\" needs " + what;
        return !arg.empty();
    };
    if (cmd == "wait") {
        if (!needArg("a frame count or seconds such as 0.5s"))
            return std::nullopt;
        // The final "s" picks the unit: "0.5s" waits half a second and "30" waits 30 frames. A
        // bare "0.5" is refused, because a frame count must be whole.
        if (arg.back() == 's') {
            auto s = ParseNumber(arg.substr(0, arg.size() - 1));
            if (!s) {
                *error = "bad seconds \"" + Shown(arg) + "\"";
                return std::nullopt;
            }
            step.op = Op::WaitSeconds;
            step.seconds = *s;
        } else {
            auto n = ParseFrames(arg);
            if (!n) {
                *error = "bad frame count \"" + Shown(arg) + "\"";
                return std::nullopt;
            }
            step.op = Op::WaitFrames;
            step.frames = *n;
        }
    } else if (cmd == "waitfor" || cmd == "waitgone" || cmd == "waitlog") {
        if (!needArg(cmd == "waitlog" ? "the text of a log line" : "a node path"))
            return std::nullopt;
        step.op = cmd == "waitfor" ? Op::WaitFor : cmd == "waitgone" ? Op::WaitGone : Op::WaitLog;
        step.seconds = kWaitForLimit;
        step.text = std::string(arg);
        // A last word that is a number (or seconds such as 5s) is the time limit.
        const auto space = arg.find_last_of(" \t");
        // "waitfor List/Row 5s" waits up to 5 seconds for "List/Row". Text that itself ends in a
        // number needs a limit after it: "waitlog level 3" looks for "level" for 3 seconds,
        // "waitlog level 3 20" for "level 3". A single word is always the text.
        if (space != std::string_view::npos) {
            std::string_view limit = arg.substr(space + 1);
            if (limit.ends_with('s'))
                limit.remove_suffix(1);
            if (auto s = ParseNumber(limit)) {
                step.seconds = *s;
                step.text = Trim(arg.substr(0, space));
            }
        }
    } else if (cmd == "key" || cmd == "keydown" || cmd == "keyup") {
        if (!needArg("a key name"))
            return std::nullopt;
        step.op = cmd == "key" ? Op::Key : cmd == "keydown" ? Op::KeyDown : Op::KeyUp;
        step.key = KeyFromName(arg);
        if (step.key == Key::Unknown) {
            *error = "unknown key \"" + Shown(arg) + "\"";
            return std::nullopt;
        }
    } else if (cmd == "type") {
        if (!needArg("the text to type"))
            return std::nullopt;
        step.op = Op::Type;
        step.text = SanitizeUtf8(arg);
    } else if (cmd == "click" || cmd == "hover") {
        if (!needArg("a node path"))
            return std::nullopt;
        step.op = cmd == "click" ? Op::Click : Op::Hover;
        step.text = std::string(arg);
    } else if (cmd == "scroll") {
        const auto space = arg.find_last_of(" \t");
        std::optional<double> notches;
        if (space != std::string_view::npos) {
            const std::string_view n = arg.substr(space + 1);
            // ParseNumber refuses a minus sign, so it is taken off first and put back after:
            // "scroll List -3" gives the path "List" and the amount -3.
            const bool negative = n.starts_with('-');
            if (auto v = ParseNumber(negative ? n.substr(1) : n))
                notches = negative ? -*v : *v;
        }
        if (!notches) {
            *error = "\"scroll\" needs a node path and a number of notches";
            return std::nullopt;
        }
        step.op = Op::Scroll;
        // A notch count exists only if a space was found, so `space` is a real position here.
        step.text = Trim(arg.substr(0, space));
        step.amount = static_cast<float>(*notches);
    } else if (cmd == "screenshot") {
        if (!needArg("a file name"))
            return std::nullopt;
        step.op = Op::Screenshot;
        step.text = std::string(arg);
    } else if (cmd == "quit") {
        step.op = Op::Quit;
    } else {
        *error = "unknown command \"" + Shown(command) + "\"";
        return std::nullopt;
    }
    return step;
}

}  // namespace

Script Script::Parse(std::string_view text, std::string name) {
    Script script;
    script.name_ = std::move(name);
    // Blank lines and comments count too, so the number in a warning or a step matches the file.
    int lineNo = 0;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        std::string_view raw = text.substr(0, nl);
        // The last line may lack a newline; the rest then becomes empty and ends the loop.
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        ++lineNo;
        const std::string line = Trim(raw);
        // A '#' starts a comment only as the first character; later in a line it belongs to the
        // argument.
        if (line.empty() || line.front() == '#')
            continue;
        const auto gap = line.find_first_of(" \t");
        // A view into `line`, which lives until the end of this pass. With no gap it covers the
        // whole line, as for "quit".
        const std::string_view command = std::string_view(line).substr(0, gap);
        const std::string arg =
            gap == std::string::npos ? std::string() : Trim(std::string_view(line).substr(gap));
        std::string error;
        auto step = ParseLine(command, arg, &error);
        if (!step) {
            Log::Warning(script.name_ + ":" + std::to_string(lineNo) + ": " + error + "; line skipped");
            ++script.skipped_;
            continue;
        }
        step->line = lineNo;
        script.steps_.push_back(std::move(*step));
    }
    return script;
}

Script Script::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened gives a script with its name and no steps, so the caller needs
    // no separate error path.
    if (!in) {
        Log::Error("script " + file.string() + " cannot be read; nothing to replay");
        Script empty;
        empty.name_ = file.string();
        return empty;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file.string());
}

}  // namespace halvory
