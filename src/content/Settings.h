#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halvory {

enum class SettingType { String, Int, Bool, Number };

// One setting, declared once in the table of Settings.cpp.
struct SettingSpec {
    const char* name;
    SettingType type;
    const char* defaultValue;  // in the form a flag would give it
    const char* doc;           // one line
    const char* envVar = nullptr;
    bool secret = false;            // never logged nor written out; no flag sets it
    const char* choices = nullptr;  // "a|b" when only these texts are valid
    bool nonEmpty = false;
    int minInt = 0, maxInt = 0;           // for Int settings
    double minNumber = 0, maxNumber = 0;  // for Number settings
};

// The run's settings: defaults from the table, then the settings file (TOML), then the
// environment, then command-line flags (secrets come only from the file or the environment). A bad value
// anywhere is logged and ignored, so the earlier value stands.
class Settings {
public:
    enum class Source { Default, File, Environment, Flag };
    using EnvLookup = std::function<const char*(const char*)>;
    // name/value pairs; a name may be written "--frame-cap" as well as "frame_cap"
    using Flags = std::vector<std::pair<std::string, std::string>>;

    Settings();
    // Tests may bring their own table.
    explicit Settings(std::vector<SettingSpec> table);

    // `file` may be empty (no file). Uses the process environment when `env` is empty.
    static Settings Load(const std::filesystem::path& file, const Flags& flags = {},
                         const EnvLookup& env = {});

    // A missing file is no error; a malformed one is logged and changes nothing.
    bool LoadFile(const std::filesystem::path& file);
    void ApplyEnvironment(const EnvLookup& env);
    void ApplyFlags(const Flags& flags);
    bool Set(std::string_view name, std::string_view value, Source source);

    std::string GetString(std::string_view name) const;
    int GetInt(std::string_view name) const;
    bool GetBool(std::string_view name) const;
    double GetNumber(std::string_view name) const;
    Source SourceOf(std::string_view name) const;

    // "name = value (source)" per line, secrets shown as "(set)".
    std::string Describe() const;
    void LogEffective() const;

    // An example settings file with every setting commented out and placeholders for secrets.
    std::string ExampleText() const;
    bool WriteExample(const std::filesystem::path& file) const;

    const std::vector<SettingSpec>& Table() const { return table_; }
    static const std::vector<SettingSpec>& GameTable();

    // The run's settings, for components that read a value when they start. The app installs
    // the loaded settings before it builds a scene; tests may install their own (nullptr
    // goes back to the defaults). The installed object must outlive its use.
    static const Settings& Active();
    static void InstallActive(const Settings* settings);

private:
    struct Entry {
        std::string value;
        Source source = Source::Default;
    };

    const SettingSpec* Find(std::string_view name) const;
    const Entry* Lookup(std::string_view name, SettingType type) const;
    bool Accept(const SettingSpec& spec, std::string_view value, Source source, const std::string& origin);

    std::vector<SettingSpec> table_;
    std::map<std::string, Entry, std::less<>> values_;
};

const char* SettingSourceName(Settings::Source source);

}  // namespace halvory
