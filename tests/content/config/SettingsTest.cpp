#include <gtest/gtest.h>

#include <cstdlib>

#include <fstream>
#include <map>
#include <sstream>

#include "LogCapture.h"
#include "content/Settings.h"
#include "support/TempDir.h"

namespace halvory {
namespace {

namespace fs = std::filesystem;

using Env = std::map<std::string, std::string>;

Settings::EnvLookup LookupIn(const Env& env) {
    return [env](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
}

fs::path WriteToml(const test::TempDir& dir, const std::string& text, const char* name = "halvory.toml") {
    fs::path file = dir / name;
    std::ofstream(file) << text;
    return file;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Settings, DefaultsFromTheTable) {
    Settings settings;
    EXPECT_EQ(settings.GetString("device"), "pc");
    EXPECT_EQ(settings.GetString("local_encryption_key"), "HalvoryLocalKey2026");
    EXPECT_EQ(settings.GetString("web_encryption_key"), "");
    EXPECT_EQ(settings.GetString("maker_server"), "");
    EXPECT_EQ(settings.GetString("privacy_policy_url"), "http://127.0.0.1:8765/privacypolicy");
    EXPECT_EQ(settings.GetInt("frame_cap"), 60);
    EXPECT_EQ(settings.GetString("language"), "");
    EXPECT_EQ(settings.SourceOf("device"), Settings::Source::Default);
}

TEST(Settings, FileThenEnvironmentThenFlags) {
    struct Case {
        const char* file;  // value of device in the file, or nullptr
        const char* env;   // HALVORY_DEVICE
        const char* flag;  // --device
        const char* expected;
        Settings::Source source;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "pc", Settings::Source::Default},
        {"mobile", nullptr, nullptr, "mobile", Settings::Source::File},
        {"mobile", "pc", nullptr, "pc", Settings::Source::Environment},
        {"pc", "mobile", nullptr, "mobile", Settings::Source::Environment},
        {"pc", "pc", "mobile", "mobile", Settings::Source::Flag},
        {nullptr, "mobile", "pc", "pc", Settings::Source::Flag},
        {"Mobile", nullptr, nullptr, "mobile", Settings::Source::File},
        // a bad later value leaves the earlier one standing
        {"mobile", "tablet", nullptr, "mobile", Settings::Source::File},
        {"mobile", "pc", "phone", "pc", Settings::Source::Environment},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        fs::path file = c.file ? WriteToml(dir, std::string("device = \"") + c.file + "\"\n") : fs::path();
        Env env;
        if (c.env)
            env["HALVORY_DEVICE"] = c.env;
        Settings::Flags flags;
        if (c.flag)
            flags.emplace_back("--device", c.flag);

        Settings settings = Settings::Load(file, flags, LookupIn(env));
        SCOPED_TRACE(testing::Message() << (c.file ? c.file : "-") << " / " << (c.env ? c.env : "-") << " / "
                                        << (c.flag ? c.flag : "-"));
        EXPECT_EQ(settings.GetString("device"), c.expected);
        EXPECT_EQ(settings.SourceOf("device"), c.source);
    }
}

TEST(Settings, UnknownKeysAndWrongTypesAreLoggedAndIgnored) {
    test::TempDir dir;
    fs::path file = WriteToml(dir,
                              "frame_cap = \"fast\"\n"
                              "colour = 1\n"
                              "device = \"tablet\"\n"
                              "language = \"Spanish\"\n"
                              "privacy_policy_url = 5\n"
                              "[stream]\n"
                              "twitch = \"x\"\n");
    test::LogCapture log;
    Settings settings = Settings::Load(file, {{"--frame-cap", "120"}, {"--colour", "red"}}, LookupIn({}));
    EXPECT_EQ(settings.GetString("language"), "Spanish");
    EXPECT_EQ(settings.GetString("device"), "pc");
    EXPECT_EQ(settings.GetString("privacy_policy_url"), "http://127.0.0.1:8765/privacypolicy");
    EXPECT_EQ(settings.GetInt("frame_cap"), 120);
    EXPECT_EQ(log.Count(LogType::Warning), 6) << log.all;

    for (const char* bad : {"0", "1001", "12abc", "", "9999999999999"}) {
        Settings s;
        s.ApplyFlags({{"frame_cap", bad}});
        EXPECT_EQ(s.GetInt("frame_cap"), 60) << bad;
    }
}

TEST(Settings, NumbersTakeDecimalsOrWholesInTheirRangeOnly) {
    test::TempDir dir;
    struct Case {
        const char* toml;
        double want;
    } cases[] = {{"ui_scale = 1.5", 1.5}, {"ui_scale = 2", 2.0},   {"ui_scale = 0.75", 0.75},
                 {"ui_scale = 2.5", 1.0}, {"ui_scale = 0.5", 1.0}, {"ui_scale = \"1.5\"", 1.0},
                 {"ui_scale = nan", 1.0}, {"ui_scale = true", 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toml);
        Settings settings = Settings::Load(WriteToml(dir, std::string(c.toml) + "\n"), {}, LookupIn({}));
        EXPECT_EQ(settings.GetNumber("ui_scale"), c.want);
    }
    for (const char* flag : {"1,5", "1.5x", "", "1e400"}) {
        Settings s;
        s.ApplyFlags({{"ui_scale", flag}});
        EXPECT_EQ(s.GetNumber("ui_scale"), 1.0) << flag;
    }
    Settings s;
    s.ApplyFlags({{"ui-scale", "1.25"}});
    EXPECT_EQ(s.GetNumber("ui_scale"), 1.25);
}

TEST(Settings, AMalformedFileIsLoggedAndDefaultsAreUsed) {
    test::TempDir dir;
    fs::path file = WriteToml(dir, "device = \"mobile\"\nframe_cap = [1,\n");
    test::LogCapture log;
    Settings settings =
        Settings::Load(file, {}, LookupIn({{"HALVORY_MAKER_SERVER", "http://127.0.0.1:9000"}}));
    EXPECT_EQ(settings.GetString("device"), "pc");
    EXPECT_EQ(settings.GetInt("frame_cap"), 60);
    EXPECT_EQ(settings.GetString("maker_server"), "http://127.0.0.1:9000");
    ASSERT_EQ(log.Count(LogType::Error), 1);
    EXPECT_NE(log.all.find(file.string()), std::string::npos);

    // a missing file is not an error
    test::LogCapture quiet;
    Settings::Load(dir / "absent.toml", {}, LookupIn({}));
    EXPECT_EQ(quiet.Count(LogType::Error) + quiet.Count(LogType::Warning), 0);
}

TEST(Settings, SecretsNeverReachTheLog) {
    test::TempDir dir;
    const char* secrets[] = {"FileSecret-123", "EnvSecret-456", "FlagSecret-789", "BrokenSecret-000",
                             "HalvoryLocalKey2026"};
    fs::path file = WriteToml(dir,
                              "local_encryption_key = \"FileSecret-123\"\n"
                              "web_encryption_key = 42\n"
                              "local_encryption_kye = \"FileSecret-123\"\n");
    fs::path broken = WriteToml(dir, "local_encryption_key = \"BrokenSecret-000\n", "broken.toml");

    test::LogCapture log;
    // a secret on the command line would show in every process listing, so flags are refused
    Settings settings =
        Settings::Load(file, {{"--web-encryption-key", "FlagSecret-789"}, {"local_encryption_key", "x"}},
                       LookupIn({{"HALVORY_LOCAL_KEY", "EnvSecret-456"}}));
    settings.ApplyEnvironment(LookupIn({{"HALVORY_WEB_KEY", "EnvSecret-456"}, {"HALVORY_LOCAL_KEY", ""}}));
    settings.Set("local_encryption_key", "", Settings::Source::Flag);
    settings.LoadFile(broken);
    settings.LogEffective();
    std::string described = settings.Describe();
    Settings defaults;
    defaults.LogEffective();

    EXPECT_EQ(settings.GetString("local_encryption_key"), "EnvSecret-456");
    EXPECT_EQ(settings.GetString("web_encryption_key"), "EnvSecret-456");
    EXPECT_NE(described.find("local_encryption_key = (set) (environment)"), std::string::npos) << described;
    EXPECT_NE(log.all.find("web_encryption_key = (set) (environment)"), std::string::npos) << log.all;
    EXPECT_NE(log.all.find("web_encryption_key = (not set) (default)"), std::string::npos) << log.all;
    // the wrong type, the misspelt key, two refused flags and the empty key
    EXPECT_EQ(log.Count(LogType::Warning), 5) << log.all;
    for (const char* secret : secrets) {
        EXPECT_EQ(log.all.find(secret), std::string::npos) << secret << " leaked:\n" << log.all;
        EXPECT_EQ(described.find(secret), std::string::npos) << secret;
        EXPECT_EQ(defaults.ExampleText().find(secret), std::string::npos) << secret;
    }
}

TEST(Settings, TypedGettersRefuseTheWrongNameOrType) {
    Settings settings({{.name = "fullscreen", .type = SettingType::Bool, .defaultValue = "false", .doc = "d"},
                       {.name = "title", .type = SettingType::String, .defaultValue = "x", .doc = "d"}});
    for (const auto& [text, expected] : std::vector<std::pair<const char*, bool>>{
             {"true", true}, {"YES", true}, {"1", true}, {"off", false}, {"maybe", false}}) {
        Settings s = settings;
        s.ApplyFlags({{"--fullscreen", "true"}});
        s.ApplyFlags({{"--fullscreen", text}});
        EXPECT_EQ(s.GetBool("fullscreen"), std::string(text) == "maybe" ? true : expected) << text;
    }
    test::LogCapture log;
    EXPECT_EQ(settings.GetInt("title"), 0);
    EXPECT_EQ(settings.GetString("nothing"), "");
    EXPECT_FALSE(settings.GetBool("title"));
    EXPECT_EQ(log.Count(LogType::Error), 3);
}

TEST(Settings, TheExampleFileLoadsCleanAndMatchesTheCommittedOne) {
    test::TempDir dir;
    Settings settings;
    ASSERT_TRUE(settings.WriteExample(dir / "example/halvory.toml"));
    test::LogCapture log;
    Settings loaded = Settings::Load(dir / "example/halvory.toml", {}, LookupIn({}));
    EXPECT_EQ(log.Count(LogType::Warning) + log.Count(LogType::Error), 0) << log.all;
    EXPECT_EQ(loaded.Describe(), settings.Describe());
    std::string text = ReadAll(dir / "example/halvory.toml");
    for (const SettingSpec& spec : Settings::GameTable()) {
        EXPECT_NE(text.find(std::string("# ") + spec.name + " = "), std::string::npos) << spec.name;
    }

    fs::path committed = fs::path(HALVORY_ASSETS_DIR).parent_path() / "halvory.example.toml";
    // After a change to the settings table: HALVORY_WRITE_EXAMPLE=1 and this test rewrite it.
    if (const char* write = std::getenv("HALVORY_WRITE_EXAMPLE"); write && std::string(write) == "1") {
        ASSERT_TRUE(settings.WriteExample(committed));
    }
    EXPECT_EQ(ReadAll(committed), text) << "regenerate " << committed
                                        << " (HALVORY_WRITE_EXAMPLE=1 build/default/tests/content/config/"
                                           "test_content_config --gtest_filter='*ExampleFile*')";
}

}  // namespace
}  // namespace halvory
