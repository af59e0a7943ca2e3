#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/runtime/Event.h"

namespace halvory {

enum class LogType { Log, Warning, Error, Exception };

const char* LogTypeName(LogType type);

// The engine log: every message goes to stderr, to the log file once one is opened, and
// to `OnMessage` (error reports and the on-screen log listen there). Main thread only.
class Log {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Exception(const std::exception& e, std::string_view context = {});
    static void Write(LogType type, std::string_view message, std::string_view stack = {});

    // Appends to `path` (its folder is created). A file that cannot be opened is reported
    // on stderr and the log goes on without it.
    static bool OpenFile(const std::filesystem::path& path);
    static void CloseFile();
    static std::filesystem::path FilePath();

    // The file stays under this size: when full it becomes "<name>.1" (replacing the one
    // before) and a new file starts. 0 gives back the default.
    static constexpr std::uintmax_t kDefaultFileLimit = 8u << 20;
    static void SetFileSizeLimit(std::uintmax_t bytes);
    // Of a run of messages alike but for numbers and paths, this many are written (stderr and
    // file) and the rest summed up in one line "and N more like it"; listeners hear them all.
    static constexpr std::size_t kRepeatsWritten = 3;

    // A secret value (key, token, password) that must never be written: every later message
    // and stack trace has each occurrence replaced by "***" before any output or listener
    // sees it. Values shorter than 3 characters are ignored (they would blot out words).
    static void AddSecret(std::string_view secret);

    // Silences stderr (tests that provoke many errors); the file and the event still see all.
    static void SetEchoToStderr(bool echo);

    // type, message, stack trace (empty when there is none)
    static Event<LogType, const std::string&, const std::string&>& OnMessage();
};

}  // namespace halvory
