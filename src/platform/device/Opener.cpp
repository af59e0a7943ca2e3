#include "platform/device/Opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>

#include "platform/log/Log.h"

extern char** environ;

namespace halvory {
namespace {

constexpr std::size_t kMaxAddress = 8192;

Opener::Spawn& CustomSpawn() {
    static Opener::Spawn spawn;
    return spawn;
}

// Openers exit quickly once they hand the address over; reap them on later calls.
std::vector<pid_t>& Children() {
    static std::vector<pid_t> children;
    return children;
}

void ReapChildren() {
    auto& children = Children();
    std::erase_if(children, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

bool SpawnProcess(const std::vector<std::string>& argv) {
    ReapChildren();
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // The opener (and the browser it may become) gets only the standard streams: an
    // inherited chat socket, server port or store file would outlive the game's own use.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addclosefrom_np(&files, 3);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &files, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0)
        return false;
    Children().push_back(pid);
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// Control characters made visible so a refused address cannot forge log lines.
std::string Printable(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 200)) {
        auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    if (text.size() > 200)
        out += "...";
    return out;
}

}  // namespace

bool Opener::IsAllowed(std::string_view address) {
    if (address.empty() || address.size() > kMaxAddress)
        return false;
    // No blanks or control characters: a well-formed address has them escaped.
    for (char c : address) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f)
            return false;
    }
    for (std::string_view scheme : {"http://", "https://"}) {
        if (StartsWithNoCase(address, scheme)) {
            std::string_view rest = address.substr(scheme.size());
            return !rest.empty() && rest[0] != '/' && rest[0] != '?' && rest[0] != '#';
        }
    }
    if (StartsWithNoCase(address, "mailto:"))
        return address.size() > 7;
    return false;
}

std::vector<std::string> Opener::Command(std::string_view address) {
    return {"xdg-open", std::string(address)};
}

bool Opener::Open(std::string_view address) {
    if (!IsAllowed(address)) {
        Log::Warning("Opener: refused to open \"" + Printable(address) +
                     "\": not a well-formed http, https or mailto address");
        return false;
    }
    auto argv = Command(address);
    bool started = CustomSpawn() ? CustomSpawn()(argv) : SpawnProcess(argv);
    if (!started)
        Log::Error("Opener: could not start " + argv[0] + " for \"" + Printable(address) + "\"");
    return started;
}

void Opener::SetSpawn(Spawn spawn) {
    CustomSpawn() = std::move(spawn);
}

}  // namespace halvory
