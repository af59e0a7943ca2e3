/*
 * Checks the game's sound clips on disk against a table of expectations and against what the
 * synthesizer produces now. The table test pins the order and names of the sounds. The
 * parameterised tests run once per table row: they load the row's WAV file through ReadWav, then
 * either measure it or compare it with fresh samples. ReadWav rejects a broken container and gives
 * the reason, but leaves judging the format values to the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "SoundSynth.h"

namespace fs = std::filesystem;
namespace synth = halvory::synth;
using halvory::SoundId;

namespace {

// What each moment of the game asks of its clip: file name, length, and either the band its
// strongest frequency lies in or that it is noise (swipes and sweeps).
struct Expected {
    SoundId id;
    const char* name;
    double minSeconds, maxSeconds;
    // highHz alone picks the branch in the clip test: above 0 it asks for a tone whose main
    // frequency lies in the band, ends included.
    double lowHz, highHz;  // both 0 for a noise clip
};

// Rows stand in SoundId order, because the table test compares a row's index with its id; a new
// sound needs its row at the matching place.
const Expected kExpected[] = {
    {SoundId::Click, "Click", 0.03, 0.2, 800, 4000},
    {SoundId::Complete, "Complete", 0.6, 1.2, 500, 2200},
    {SoundId::Hint, "Hint", 0.2, 1.0, 1200, 3300},
    {SoundId::Wrong, "Wrong", 0.2, 1.0, 100, 320},
    {SoundId::ClickLetter, "ClickLetter", 0.03, 0.2, 500, 1800},
    {SoundId::Erase, "Erase", 0.1, 0.6, 0, 0},
    {SoundId::Whoosh, "Whoosh", 0.3, 1.0, 0, 0},
    {SoundId::WrongLetter, "WrongLetter", 0.03, 0.2, 100, 400},
    {SoundId::Switch, "Switch", 0.05, 0.25, 900, 2500},
    {SoundId::ConnectionSuccess, "ConnectionSuccess", 0.3, 1.0, 700, 1200},
    {SoundId::ConnectionError, "ConnectionError", 0.3, 1.0, 300, 500},
};

// googletest finds this by argument-dependent lookup and prints the clip's name for a parameter
// instead of its raw bytes.
void PrintTo(const Expected& e, std::ostream* os) {
    *os << e.name;
}

struct Wav {
    std::uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    std::uint32_t rate = 0, byteRate = 0;
    std::vector<std::int16_t> samples;
};

// Reads a little-endian number of up to four bytes, lowest byte first: the bytes 44 AC give
// 0xAC44, which is 44100. It does no bounds check, so the caller makes sure the bytes exist.
std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    return v;
}

// A RIFF/WAVE reader that walks the chunks as a player would; nullopt (with why) on any fault.
std::optional<Wav> ReadWav(const fs::path& path, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot open";
        return std::nullopt;
    }
    const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto tagAt = [&b](std::size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); };
    // The size test has to come first, since tagAt reads four bytes unchecked and the tag at 8
    // needs a file of 12.
    if (b.size() < 12 || tagAt(0) != "RIFF" || tagAt(8) != "WAVE") {
        why = "no RIFF/WAVE header";
        return std::nullopt;
    }
    // The RIFF size leaves out its own tag and size field, 8 bytes together: a file of 1044 bytes
    // must say 1036.
    if (Le(b, 4, 4) != b.size() - 8) {
        why = "RIFF size does not match the file";
        return std::nullopt;
    }
    Wav wav;
    bool haveFmt = false, haveData = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string tag = tagAt(at);
        const std::uint32_t size = Le(b, at + 4, 4);
        const std::size_t body = at + 8;
        // Checked before the body is touched, so the field and sample reads below stay inside the
        // buffer.
        if (body + size > b.size()) {
            why = "chunk " + tag + " runs past the end";
            return std::nullopt;
        }
        // A fmt chunk shorter than 16 bytes is passed over like an unknown chunk; in a longer one
        // the extra bytes are ignored.
        if (tag == "fmt " && size >= 16) {
            wav.format = static_cast<std::uint16_t>(Le(b, body, 2));
            wav.channels = static_cast<std::uint16_t>(Le(b, body + 2, 2));
            wav.rate = Le(b, body + 4, 4);
            wav.byteRate = Le(b, body + 8, 4);
            wav.blockAlign = static_cast<std::uint16_t>(Le(b, body + 12, 2));
            wav.bits = static_cast<std::uint16_t>(Le(b, body + 14, 2));
            haveFmt = true;
        } else if (tag == "data") {
            // Samples are read as 16-bit pairs whatever the fmt chunk says, so an odd size would
            // make the last read run past the chunk.
            if (size % 2 != 0) {
                why = "odd data size";
                return std::nullopt;
            }
            for (std::size_t i = 0; i < size; i += 2)
                wav.samples.push_back(static_cast<std::int16_t>(Le(b, body + i, 2)));
            haveData = true;
        }
        // Chunks start at even offsets, so an odd size is followed by a pad byte it does not
        // count: a body at 44 with size 5 puts the next chunk at 50.
        at = body + size + (size & 1);
    }
    if (!haveFmt || !haveData) {
        why = haveFmt ? "no data chunk" : "no fmt chunk";
        return std::nullopt;
    }
    return wav;
}

TEST(SoundTable, NamesEverySoundIdOnceAsTheGameSpellsIt) {
    // Both sizes are asserted before the loop, which indexes the two tables up to kSoundIdCount.
    ASSERT_EQ(std::size(kExpected), static_cast<std::size_t>(halvory::kSoundIdCount));
    ASSERT_EQ(synth::kSounds.size(), static_cast<std::size_t>(halvory::kSoundIdCount));
    for (int i = 0; i < halvory::kSoundIdCount; ++i) {
        SCOPED_TRACE(kExpected[i].name);
        EXPECT_EQ(static_cast<int>(kExpected[i].id), i);
        EXPECT_EQ(synth::kSounds[static_cast<std::size_t>(i)].id, kExpected[i].id);
        EXPECT_EQ(synth::kSounds[static_cast<std::size_t>(i)].name, kExpected[i].name);
    }
}

class SoundFile : public ::testing::TestWithParam<Expected> {};

TEST_P(SoundFile, IsAQuietlyEndedMonoClipAtMinusThreeDb) {
    const Expected& e = GetParam();
    std::string why;
    const auto wav = ReadWav(fs::path(HALVORY_SOUNDS_DIR) / (std::string(e.name) + ".wav"), why);
    ASSERT_TRUE(wav) << e.name << ".wav: " << why;
    EXPECT_EQ(wav->format, 1);  // PCM
    EXPECT_EQ(wav->channels, 1);
    EXPECT_EQ(wav->rate, 44100u);
    EXPECT_EQ(wav->bits, 16);
    EXPECT_EQ(wav->blockAlign, 2);
    // One mono 16-bit frame is 2 bytes, and 44100 of them a second make 88200.
    EXPECT_EQ(wav->byteRate, 88200u);
    ASSERT_FALSE(wav->samples.empty());

    const synth::Analysis a = synth::Analyse(wav->samples);
    EXPECT_GE(a.seconds, e.minSeconds);
    EXPECT_LE(a.seconds, e.maxSeconds);
    EXPECT_NEAR(a.peakDb, -3.0, 0.5);  // normalised, with headroom: nothing clips
    EXPECT_GT(a.rmsDb, -30.0);         // not silent
    // Both ends at rest, so starting or stopping a clip does not click.
    EXPECT_LE(std::abs(wav->samples.front()), 16);
    // 16 steps out of 32767 are about 0.05 % of full scale.
    EXPECT_LE(std::abs(wav->samples.back()), 16);

    // The two flatness limits leave a gap, so a clip at 0.07 passes neither as a tone nor as
    // noise.
    if (e.highHz > 0) {
        EXPECT_LT(a.flatness, 0.05) << "expected a tone";
        EXPECT_GE(a.mainHz, e.lowHz);
        EXPECT_LE(a.mainHz, e.highHz);
    } else {
        EXPECT_GT(a.flatness, 0.1) << "expected noise";
        EXPECT_GT(a.zeroCrossHz, 1000.0);
    }
}

TEST_P(SoundFile, IsWhatMakeSoundsMakesNow) {
    const Expected& e = GetParam();
    const auto fresh = synth::ToPcm16(synth::Synthesize(e.id));
    // Synthesizes a second time and compares the encoded bytes, so noise that changed from call to
    // call would show here, apart from a stale file.
    EXPECT_EQ(synth::EncodeWav(fresh), synth::EncodeWav(synth::ToPcm16(synth::Synthesize(e.id))))
        << "two runs differ";

    std::string why;
    const auto wav = ReadWav(fs::path(HALVORY_SOUNDS_DIR) / (std::string(e.name) + ".wav"), why);
    ASSERT_TRUE(wav) << why;
    // The loop below indexes both by fresh.size(), so a different length must end the test here.
    ASSERT_EQ(wav->samples.size(), fresh.size()) << "regenerate the clips with make_sounds";
    // A few steps of slack for another platform's maths library.
    int worst = 0;
    for (std::size_t i = 0; i < fresh.size(); ++i)
        worst = std::max(worst, std::abs(int{wav->samples[i]} - int{fresh[i]}));
    EXPECT_LE(worst, 8) << "regenerate the clips with make_sounds";
}

// The clip's name ends the test's name, as in Sounds/SoundFile.IsWhatMakeSoundsMakesNow/Click, so
// it must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Sounds, SoundFile, ::testing::ValuesIn(kExpected),
                         [](const ::testing::TestParamInfo<Expected>& p) { return p.param.name; });

}  // namespace
