/*
 * Stamps messages, writes them to stderr and the open file, and hands them to listeners. Write is
 * the common path: it scrubs the text, compares its shape with the current run, writes or counts
 * it, then invokes the handlers. Emit does the output and starts a new file when the next entry
 * would pass the limit. All functions share one LogState without locks. A run's summary is written
 * only when another shape arrives or the file is closed.
 */
#include "platform/log/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <typeinfo>
#include <vector>

namespace halvory {
namespace {

// fileBytes is counted here rather than asked of the file system for each line, so every write to
// the file has to add to it.
struct LogState {
    std::ofstream file;
    std::filesystem::path path;
    bool echo = true;
    Event<LogType, const std::string&, const std::string&> onMessage;
    bool inHandler = false;
    std::vector<std::string> secrets;
    // The file's bound and what it holds so far.
    std::uintmax_t fileLimit = Log::kDefaultFileLimit;
    std::uintmax_t fileBytes = 0;
    // The run of messages of one shape being written, and what of it was left out.
    std::string runShape;
    // Counts the whole run, the messages left out included.
    std::size_t runLength = 0;
    std::size_t leftOut = 0;
    LogType leftOutType = LogType::Log;
    std::string lastLeftOut;
};

LogState& State() {
    static LogState state;
    return state;
}

std::string Stamp() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The stamp takes 19 characters and a terminator.
    char buf[24];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// The log may name the player's folders and accounts: it is theirs alone.
void CreateOwnerOnlyFolders(const std::filesystem::path& folder) {
    std::error_code ec;
    if (folder.empty() || std::filesystem::exists(folder, ec))
        return;
    // mkdir makes one level only, so the parents come first; the recursion ends at an existing
    // folder or an empty path.
    CreateOwnerOnlyFolders(folder.parent_path());
    ::mkdir(folder.c_str(), 0700);
}

// Creates the file with mode 0600 before the stream opens it, since the stream itself cannot
// choose a mode. An existing file loses its group and other bits: 0644 becomes 0600.
void PrepareOwnerOnlyFile(const std::filesystem::path& file) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0)
        ::fchmod(fd, st.st_mode & 0700);
    ::close(fd);
}

std::string Scrubbed(std::string_view text, const std::vector<std::string>& secrets) {
    std::string out(text);
    for (const std::string& secret : secrets) {
        // The search goes on behind the three asterisks just written, so a value that itself
        // contains asterisks cannot match its own replacement forever.
        for (std::size_t at = out.find(secret); at != std::string::npos; at = out.find(secret, at + 3))
            out.replace(at, secret.size(), "***");
    }
    return out;
}

// Messages alike but for numbers and paths (a missing picture per level) share a shape.
std::string Shape(LogType type, std::string_view message) {
    // The type leads the shape, so a warning and an error with the same words are separate runs.
    // The warning "Level 12 missing /a/b.png" gives "1Level # missing <path> ", the same as for
    // level 7.
    std::string shape(1, static_cast<char>('0' + static_cast<int>(type)));
    std::size_t start = 0;
    while (start <= message.size()) {
        std::size_t end = message.find(' ', start);
        if (end == std::string_view::npos)
            end = message.size();
        const std::string_view word = message.substr(start, end - start);
        if (word.find('/') != std::string_view::npos) {
            shape += "<path>";
        } else {
            bool inDigits = false;
            for (char c : word) {
                const bool digit = c >= '0' && c <= '9';
                if (!digit || !inDigits)
                    shape += digit ? '#' : c;
                inDigits = digit;
            }
        }
        shape += ' ';
        start = end + 1;
    }
    return shape;
}

// The file becomes the previous one (".1", replacing the one before) and a new one starts.
void StartNewFile(LogState& s) {
    // Closed before the rename, so that the stream opened below writes to the new file and not to
    // the renamed one.
    s.file.close();
    std::error_code ec;
    std::filesystem::path previous = s.path;
    previous += ".1";
    std::filesystem::rename(s.path, previous, ec);
    PrepareOwnerOnlyFile(s.path);
    s.file.open(s.path, std::ios::app);
    s.fileBytes = 0;
}

void Emit(LogState& s, const std::string& line, const std::string& stack) {
    if (s.echo)
        std::cerr << line << '\n';
    if (!s.file.is_open())
        return;
    // Counts the newline, and for a stack its four spaces of indent and its newline, which makes
    // 5.
    const std::uintmax_t size = line.size() + 1 + (stack.empty() ? 0 : stack.size() + 5);
    // An empty file is never replaced, so a single entry larger than the limit is still written
    // whole.
    if (s.fileBytes > 0 && s.fileBytes + size > s.fileLimit)
        StartNewFile(s);
    if (!s.file.is_open())
        return;
    s.file << line << '\n';
    if (!stack.empty())
        s.file << "    " << stack << '\n';
    // Flushed per entry, so lines already logged are not left in the stream's buffer if the
    // process dies.
    s.file.flush();
    s.fileBytes += size;
}

// Ends a run: after ten alike messages three stand in full and this line reports "and 7 more like
// it". Does nothing when no message was left out.
void EmitLeftOut(LogState& s) {
    if (s.leftOut == 0)
        return;
    Emit(s,
         Stamp() + " [" + LogTypeName(s.leftOutType) + "] and " + std::to_string(s.leftOut) +
             " more like it, the last: " + s.lastLeftOut,
         {});
    s.leftOut = 0;
    s.lastLeftOut.clear();
}

}  // namespace

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Log:
            return "Log";
        case LogType::Warning:
            return "Warning";
        case LogType::Error:
            return "Error";
        case LogType::Exception:
            return "Exception";
    }
    return "Log";
}

void Log::Info(std::string_view message) {
    Write(LogType::Log, message);
}
void Log::Warning(std::string_view message) {
    Write(LogType::Warning, message);
}
void Log::Error(std::string_view message) {
    Write(LogType::Error, message);
}

void Log::Exception(const std::exception& e, std::string_view context) {
    std::string text = context.empty() ? std::string() : std::string(context) + ": ";
    text += e.what();
    // The name of the exception's dynamic type goes where a stack trace would; its spelling
    // depends on the compiler.
    Write(LogType::Exception, text, typeid(e).name());
}

// Scrubbing comes first, so the shape, the remembered last message, the output and the handlers
// all work on the cleaned text.
void Log::Write(LogType type, std::string_view rawMessage, std::string_view rawStack) {
    LogState& s = State();
    const std::string message = Scrubbed(rawMessage, s.secrets);
    const std::string stack = Scrubbed(rawStack, s.secrets);
    // The first few of a run of one shape are written in full, the rest counted.
    std::string shape = Shape(type, message);
    if (shape == s.runShape) {
        ++s.runLength;
    } else {
        // The old run's summary has to go out before the new shape's first message to keep the log
        // in order.
        EmitLeftOut(s);
        s.runShape = std::move(shape);
        s.runLength = 1;
    }
    if (s.runLength > kRepeatsWritten) {
        ++s.leftOut;
        s.leftOutType = type;
        s.lastLeftOut = message;
    } else {
        Emit(s, Stamp() + " [" + LogTypeName(type) + "] " + message, stack);
    }
    // A handler that logs must not recurse into the handlers again.
    if (s.inHandler)
        return;
    s.inHandler = true;
    s.onMessage.Invoke(type, message, stack);
    s.inHandler = false;
}

bool Log::OpenFile(const std::filesystem::path& path) {
    LogState& s = State();
    // Closing first puts a pending summary into the old file, even if the new one then fails to
    // open.
    CloseFile();
    CreateOwnerOnlyFolders(path.parent_path());
    PrepareOwnerOnlyFile(path);
    s.file.open(path, std::ios::app);
    if (!s.file.is_open()) {
        std::cerr << "log: cannot open " << path << ", logging to stderr only\n";
        return false;
    }
    // Needed before StartNewFile, which renames s.path. After a failed open it stays empty, and so
    // does FilePath.
    s.path = path;
    std::error_code ec;
    // Appending continues an existing file, so its present size counts towards the limit.
    s.fileBytes = std::filesystem::file_size(path, ec);
    if (ec)
        s.fileBytes = 0;
    if (s.fileBytes > s.fileLimit)
        StartNewFile(s);
    return true;
}

void Log::CloseFile() {
    LogState& s = State();
    EmitLeftOut(s);
    s.runShape.clear();
    s.runLength = 0;
    if (s.file.is_open())
        s.file.close();
    s.path.clear();
}

void Log::SetFileSizeLimit(std::uintmax_t bytes) {
    // Takes effect at the next entry written; the file is not replaced here.
    State().fileLimit = bytes == 0 ? kDefaultFileLimit : bytes;
}

std::filesystem::path Log::FilePath() {
    return State().path;
}

void Log::AddSecret(std::string_view secret) {
    LogState& s = State();
    if (secret.size() < 3)
        return;
    // A value registered twice is stored once, as each stored value costs a search through every
    // message.
    for (const std::string& known : s.secrets) {
        if (known == secret)
            return;
    }
    s.secrets.emplace_back(secret);
}

void Log::SetEchoToStderr(bool echo) {
    State().echo = echo;
}

Event<LogType, const std::string&, const std::string&>& Log::OnMessage() {
    return State().onMessage;
}

}  // namespace halvory
