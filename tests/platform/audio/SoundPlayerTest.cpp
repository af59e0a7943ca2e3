/*
 * Drives the sound player on SDL's dummy driver and judges it mostly by what it logs, since
 * nothing can be heard. Tests choose the driver through the environment before Open, write small
 * files into a temporary directory and check the warnings and errors that follow. The rules are
 * that a bad file is reported once, and that a missing device costs one warning and otherwise
 * leaves the game silent.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/SoundPlayer.h"
#include "platform/log/Log.h"
#include "support/TempDir.h"

namespace halvory::test {
namespace {

// A short 16-bit mono sine as a WAV file.
void WriteWav(const std::filesystem::path& path) {
    const int rate = 22050, samples = rate / 10;
    std::vector<std::int16_t> pcm(samples);
    for (int i = 0; i < samples; ++i)
        pcm[i] = static_cast<std::int16_t>(8000 * std::sin(i * 0.125));
    // Numbers go out as they lie in memory; WAV wants the low byte first, so this needs a
    // little-endian machine.
    auto u32 = [](std::ofstream& o, std::uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, std::uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream o(path, std::ios::binary);
    const std::uint32_t bytes = samples * 2;
    o.write("RIFF", 4);
    // The size of all that follows this field: 4 for WAVE, 24 for the format chunk, 8 for the data
    // header, then 2205 samples of 2 bytes: 36 + 4410 = 4446.
    u32(o, 36 + bytes);
    o.write("WAVEfmt ", 8);
    u32(o, 16);
    u16(o, 1);  // PCM
    u16(o, 1);  // mono
    u32(o, rate);
    u32(o, rate * 2);
    u16(o, 2);
    u16(o, 16);
    o.write("data", 4);
    u32(o, bytes);
    o.write(reinterpret_cast<const char*>(pcm.data()), bytes);
}

// Must exist before the player opens to see its warnings. The subscription holds this, so the
// object must stay in place, and it comes last so that it ends before the vectors it fills.
struct Captured {
    std::vector<std::string> warnings, errors;
    Subscription sub{Log::OnMessage(), [this](LogType type, const std::string& m, const std::string&) {
                         if (type == LogType::Warning)
                             warnings.push_back(m);
                         if (type == LogType::Error)
                             errors.push_back(m);
                     }};
};

// Whatever the machine has, these tests play into SDL's dummy device.
class SoundPlayerTest : public ::testing::Test {
protected:
    SoundPlayerTest() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(SoundPlayerTest, ClipLoadsOnceAndPlaysOnTheDummyDevice) {
    TempDir dir;
    WriteWav(dir / "click.wav");
    Captured log;
    SoundPlayer player;
    ASSERT_TRUE(player.Open());
    const SoundClip clip = player.Load(dir / "click.wav");
    EXPECT_TRUE(player.IsLoaded(clip));
    EXPECT_EQ(player.Load(dir / "click.wav"), clip);  // cached by path
    for (int i = 0; i < 40; ++i)
        player.PlayOneShot(clip, 0.6f);  // more than there are channels
    player.PlayOneShot(clip, 1.0f, 1.5f);
    player.SetMuted(true);
    player.PlayOneShot(clip);
    // The call to front() runs only when the check fails, and then the list is not empty.
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
    EXPECT_TRUE(log.warnings.empty()) << log.warnings.front();
}

TEST_F(SoundPlayerTest, MissingOrBrokenFileIsLoggedOnceAndPlaysNothing) {
    TempDir dir;
    {
        std::ofstream junk(dir / "junk.wav");
        junk << "not a sound";
    }
    Captured log;
    SoundPlayer player;
    player.Open();
    // Ensures that the errors below come from the files and not from a missing device.
    ASSERT_TRUE(player.IsAudible());
    const SoundClip missing = player.Load(dir / "nope.ogg");
    const SoundClip junk = player.Load(dir / "junk.wav");
    // A handle is given even for a missing file; IsLoaded tells whether there is sound behind it.
    EXPECT_TRUE(missing);
    EXPECT_FALSE(player.IsLoaded(missing));
    EXPECT_FALSE(player.IsLoaded(junk));
    for (int i = 0; i < 3; ++i) {
        player.PlayOneShot(missing);
        player.PlayOneShot(junk);
    }
    // One error for each file, although each was loaded once and played three times.
    ASSERT_EQ(log.errors.size(), 2u);
    EXPECT_NE(log.errors[0].find("nope.ogg"), std::string::npos) << log.errors[0];
    EXPECT_NE(log.errors[1].find("junk.wav"), std::string::npos) << log.errors[1];
}

TEST_F(SoundPlayerTest, WithoutADeviceItIsSilentAndNeverFails) {
    TempDir dir;
    WriteWav(dir / "click.wav");
    Captured log;
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SoundPlayer player;
    const bool opened = player.Open();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(player.IsAudible());
    EXPECT_EQ(log.warnings.size(), 1u);
    const SoundClip clip = player.Load(dir / "click.wav");
    player.PlayOneShot(clip);
    EXPECT_TRUE(log.errors.empty());

    // The game's player before the app installs one is silent as well.
    SoundPlayer::Current().PlayOneShot(clip);
}

// The sound library's own complaints about a missing card reach the terminal only as our
// one warning. Where the machine has a card there is nothing to complain about.
TEST_F(SoundPlayerTest, AMissingCardGivesOnlyOurWarningOnTheTerminal) {
    TempDir dir;
    const std::filesystem::path captured = dir / "stderr.txt";
    std::fflush(stderr);
    const int saved = dup(2);
    const int file = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    // Replaced at descriptor level, because a C library can write to descriptor 2 past the C++
    // streams.
    dup2(file, 2);
    close(file);
    // The player's own choice of driver: none.
    unsetenv("SDL_AUDIODRIVER");
    {
        // Destroyed while stderr is still redirected, so messages from closing are caught too.
        SoundPlayer player;
        player.Open();
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);

    std::ifstream in(captured);
    std::string line;
    // An empty file passes as well, which is the expected result on a machine with a card.
    while (std::getline(in, line)) {
        if (!line.empty()) {
            EXPECT_NE(line.find("[Warning]"), std::string::npos) << line;
        }
    }
}

}  // namespace
}  // namespace halvory::test
