// Synthesises the game's sound effects into <Name>.wav files, one per SoundId.
//
//   make_sounds [--out DIR]      (DIR defaults to assets/sounds)
//
// Same clips on every run. For each file it prints the length, peak and RMS level, the
// zero-crossing rate and the strongest frequency, as a check on clips nobody can hear here.

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

#include "SoundSynth.h"

namespace fs = std::filesystem;
namespace synth = halvory::synth;

namespace {

int Usage() {
    std::cerr << "usage: make_sounds [--out DIR]\n";
    return 2;
}

// Fixed-point text without the C locale's say in it.
std::string Fixed(double value, int digits) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, digits);
    return std::string(text, result.ptr);
}

std::string PadLeft(std::string text, std::size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path outDir = "assets/sounds";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--out" && i + 1 < argc) {
            outDir = argv[++i];
        } else {
            return Usage();
        }
    }
    std::error_code error;
    fs::create_directories(outDir, error);
    if (error) {
        std::cerr << "make_sounds: cannot create " << outDir.string() << ": " << error.message() << "\n";
        return 1;
    }

    std::cout << "file                                  length   peak dBFS  rms dBFS  zero-x Hz  main Hz  "
                 "flatness\n";
    for (const synth::SoundInfo& sound : synth::kSounds) {
        const auto pcm = synth::ToPcm16(synth::Synthesize(sound.id));
        const auto bytes = synth::EncodeWav(pcm);
        const fs::path path = outDir / (std::string(sound.name) + ".wav");
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::cerr << "make_sounds: cannot write " << path.string() << "\n";
            return 1;
        }
        const synth::Analysis a = synth::Analyse(pcm);
        std::string name = path.string();
        name.resize(std::max<std::size_t>(name.size(), 36), ' ');
        std::cout << name << PadLeft(Fixed(a.seconds, 3) + " s", 9) << PadLeft(Fixed(a.peakDb, 1), 12)
                  << PadLeft(Fixed(a.rmsDb, 1), 10) << PadLeft(Fixed(a.zeroCrossHz, 0), 11)
                  << PadLeft(Fixed(a.mainHz, 0), 9) << PadLeft(Fixed(a.flatness, 3), 10) << "\n";
    }
    std::cout << "wrote " << synth::kSounds.size() << " clips to " << outDir.string() << "\n";
    return 0;
}
