// libFuzzer entry for the settings file: TOML written by hand, by players.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include <toml++/toml.h>

#include "FuzzInput.h"
#include "content/Settings.h"
#include "platform/text/Numbers.h"

namespace {

namespace fs = std::filesystem;
using halvory::Settings;
using halvory::SettingSpec;
using halvory::SettingType;

// Settings are only read from files: one scratch file per process, gone at exit. Written
// twice per input, so in memory where the system has such a folder.
class ScratchFile {
public:
    ScratchFile() {
        std::error_code ec;
        const fs::path folder =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        path_ = folder / ("halvory-fuzz-" + std::to_string(::getpid()) + ".toml");
    }
    ~ScratchFile() {
        std::error_code ec;
        fs::remove(path_, ec);
    }
    const fs::path& Write(std::string_view text) const {
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << text;
        return path_;
    }

private:
    fs::path path_;
};

const ScratchFile& Scratch() {
    static const ScratchFile file;
    return file;
}

bool IsChoice(std::string_view choices, std::string_view value) {
    while (true) {
        const std::size_t bar = choices.find('|');
        if (choices.substr(0, bar) == value)
            return true;
        if (bar == std::string_view::npos)
            return false;
        choices.remove_prefix(bar + 1);
    }
}

// Whatever the file said, every value is one its setting accepts.
void CheckValues(const Settings& settings) {
    for (const SettingSpec& spec : settings.Table()) {
        switch (spec.type) {
            case SettingType::String: {
                const std::string value = settings.GetString(spec.name);
                FUZZ_CHECK(!spec.choices || IsChoice(spec.choices, value));
                FUZZ_CHECK(!spec.nonEmpty || !value.empty());
                break;
            }
            case SettingType::Int: {
                const int value = settings.GetInt(spec.name);
                FUZZ_CHECK(spec.minInt >= spec.maxInt || (value >= spec.minInt && value <= spec.maxInt));
                break;
            }
            case SettingType::Bool:
                break;
            case SettingType::Number: {
                const double value = settings.GetNumber(spec.name);
                FUZZ_CHECK(spec.minNumber >= spec.maxNumber ||
                           (value >= spec.minNumber && value <= spec.maxNumber));
                break;
            }
        }
    }
}

// The effective values as a settings file of our own writing.
std::string AsToml(const Settings& settings) {
    toml::table table;
    for (const SettingSpec& spec : settings.Table()) {
        switch (spec.type) {
            case SettingType::String:
                table.insert_or_assign(spec.name, settings.GetString(spec.name));
                break;
            case SettingType::Int:
                table.insert_or_assign(spec.name, int64_t{settings.GetInt(spec.name)});
                break;
            case SettingType::Bool:
                table.insert_or_assign(spec.name, settings.GetBool(spec.name));
                break;
            case SettingType::Number:
                table.insert_or_assign(spec.name, settings.GetNumber(spec.name));
                break;
        }
    }
    std::ostringstream out;
    out << table;
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvory;
    fuzz::QuietLog();
    Settings settings;
    settings.LoadFile(Scratch().Write(fuzz::AsText(data, size)));
    CheckValues(settings);

    // The secrets' texts never reach the description: only whether they are set does.
    Settings masked = settings;
    for (const SettingSpec& spec : settings.Table()) {
        if (spec.secret && !settings.GetString(spec.name).empty())
            masked.Set(spec.name, "x", settings.SourceOf(spec.name));
    }
    FUZZ_CHECK(masked.Describe() == settings.Describe());

    // Written out and read again, the values are the same and all come from the file.
    Settings again;
    FUZZ_CHECK(again.LoadFile(Scratch().Write(AsToml(settings))));
    for (const SettingSpec& spec : settings.Table()) {
        FUZZ_CHECK(again.SourceOf(spec.name) == Settings::Source::File);
        switch (spec.type) {
            case SettingType::String:
                FUZZ_CHECK(again.GetString(spec.name) == settings.GetString(spec.name));
                break;
            case SettingType::Int:
                FUZZ_CHECK(again.GetInt(spec.name) == settings.GetInt(spec.name));
                break;
            case SettingType::Bool:
                FUZZ_CHECK(again.GetBool(spec.name) == settings.GetBool(spec.name));
                break;
            case SettingType::Number:
                FUZZ_CHECK(again.GetNumber(spec.name) == settings.GetNumber(spec.name));
                break;
        }
    }
    return 0;
}
