/*
 * Checks how command lines become AppOptions: accepted flags, the repeated address flag, the
 * wording of errors and the usage text. Each case calls Parse on a plain list of words without a
 * program name and reads either the options or the error from the result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "platform/log/Log.h"

namespace halvory::test {
namespace {

using Args = std::vector<std::string>;

TEST(AppOptionsTest, EveryFlagInBothSpellings) {
    // Mixes "--flag value" with "--flag=value" in one line, so a parser that takes one word too
    // many or too few spoils the flags after it.
    auto r = AppOptions::Parse({"--device", "mobile", "--data-dir=/tmp/d", "--config", "c.toml", "--headless",
                                "--frames", "5", "--screenshot=shot.png", "--script", "s.txt", "--gallery",
                                "--frame-cap", "30"});
    ASSERT_TRUE(r.ok()) << r.error;
    const AppOptions& o = r.options;
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.configFile, "c.toml");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 5);
    EXPECT_EQ(o.screenshot, "shot.png");
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_TRUE(o.gallery);
    // Device and frame cap are not fields of their own here: they land in settingFlags under their
    // setting names, so "--frame-cap 30" becomes frame_cap with the text "30".
    EXPECT_EQ(o.settingFlags, (Settings::Flags{{"device", "mobile"}, {"frame_cap", "30"}}));

    EXPECT_EQ(AppOptions::Parse({"--level", "pack_animals:3"}).options.level, "pack_animals:3");
    // The value holds a slash and a colon of its own and has to come through whole.
    EXPECT_EQ(AppOptions::Parse({"--level=Levels/0:07_BALLOON"}).options.level, "Levels/0:07_BALLOON");
    EXPECT_TRUE(AppOptions::Parse({"--version"}).options.version);
    EXPECT_TRUE(AppOptions::Parse({"--help"}).options.help);
    // With no arguments the frame count is -1, which a given count can never be, as the smallest
    // accepted is 1.
    EXPECT_EQ(AppOptions::Parse({}).options.frames, -1);
}

// The first address goes to stream_channel and the later ones, in order and joined by commas, to
// stream_channels.
TEST(AppOptionsTest, ARepeatedConnectAddsTheFurtherAddresses) {
    EXPECT_EQ(
        AppOptions::Parse({"--connect", "twitch.tv/a", "--connect=kick.com/b", "--connect", "tiktok.com/@c"})
            .options.settingFlags,
        (Settings::Flags{{"stream_channel", "twitch.tv/a"},
                         {"stream_channels", "kick.com/b,tiktok.com/@c"}}));
}

TEST(AppOptionsTest, BadCommandLinesSayWhatIsWrong) {
    Log::SetEchoToStderr(false);
    struct Case {
        Args args;
        const char* mentions;
    };
    // Each entry pairs a command line with a fragment its error must contain, so the rest of the
    // wording may change freely. No list is empty, which the use of args[0] below relies on.
    const Case cases[] = {
        {{"--fullscreen"}, "unknown option \"--fullscreen\""},
        {{"-x"}, "unknown option"},
        {{"gallery"}, "unknown option"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "0"}, "at least 1"},
        {{"--frames", "12abc"}, "12abc"},
        {{"--frames", "-3"}, "at least 1"},
        {{"--device", "tablet"}, "bad value \"tablet\" for --device"},
        {{"--frame-cap", "fast"}, "--frame-cap"},
        {{"--headless=yes"}, "takes no value"},
        {{"--data-dir="}, "needs a path"},
        {{"--local-encryption-key", "k"}, "settings file or the environment"},
        {{"--level", "pack_animals"}, "PACK:LEVEL"},
        {{"--level"}, "--level needs a value"},
        {{"--gallery", "--level", "0:0"}, "give one of them"},
    };
    for (const Case& c : cases) {
        auto r = AppOptions::Parse(c.args);
        // EXPECT rather than ASSERT lets the loop finish after a mismatch, so the remaining cases
        // are tried and the echo is switched back on.
        EXPECT_FALSE(r.ok()) << c.args[0];
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
    }
    Log::SetEchoToStderr(true);
}

TEST(AppOptionsTest, UsageListsTheFlagsAndNoSecret) {
    const std::string usage = AppOptions::Usage();
    for (const char* flag : {"--device", "--data-dir", "--config", "--headless", "--frames", "--screenshot",
                             "--script", "--gallery", "--level", "--version", "--help", "--frame-cap"}) {
        EXPECT_NE(usage.find(flag), std::string::npos) << flag;
    }
    // The key option is refused on the command line in the test above, and the usage text must not
    // mention it either.
    EXPECT_EQ(usage.find("encryption"), std::string::npos);
}

}  // namespace
}  // namespace halvory::test
