#pragma once

// The game's sound effects, synthesised: one recipe per SoundId, shared by the make_sounds
// tool and its test so the test can check that the committed clips are what the recipes make.
// Every random value comes from a fixed seed, so a run gives the same clips every time.
//
// Sections: building blocks (Rng, envelopes, filter, voices) - recipes - finishing - WAV -
// analysis (what the tool prints and the test checks, since nobody here can listen).

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string_view>
#include <vector>

#include "device/SoundId.h"

namespace halvory::synth {

inline constexpr int kSampleRate = 44100;
inline constexpr double kTargetPeak = 0.70794578;  // -3 dBFS
inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Buffer = std::vector<double>;

inline std::size_t Samples(double seconds) {
    return static_cast<std::size_t>(std::lround(seconds * kSampleRate));
}
inline double TimeOf(std::size_t sample) {
    return static_cast<double>(sample) / kSampleRate;
}

// ---- building blocks -------------------------------------------------------------------

// splitmix64: tiny and the same sequence on every platform, unlike the standard distributions.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    double Bipolar() { return 2.0 * Uniform() - 1.0; }

private:
    std::uint64_t state_;
};

// A short raised-cosine rise, then exponential decay with time constant tau: plucks and ticks.
inline double Strike(double t, double attack, double tau) {
    if (t < 0.0)
        return 0.0;
    const double rise = t < attack ? 0.5 - 0.5 * std::cos(kPi * t / attack) : 1.0;
    return rise * std::exp(-t / tau);
}

// Attack, decay to the sustain level, hold, release; all in seconds, sustain is a level.
struct Adsr {
    double attack = 0.005;
    double decay = 0.05;
    double sustain = 0.7;
    double hold = 0.1;
    double release = 0.1;

    double Length() const { return attack + decay + hold + release; }
    double At(double t) const {
        if (t < 0.0)
            return 0.0;
        if (t < attack)
            return 0.5 - 0.5 * std::cos(kPi * t / attack);
        t -= attack;
        if (t < decay)
            return sustain + (1.0 - sustain) * (1.0 - t / decay) * (1.0 - t / decay);
        t -= decay;
        if (t < hold)
            return sustain;
        t -= hold;
        if (t < release)
            return sustain * (0.5 + 0.5 * std::cos(kPi * t / release));
        return 0.0;
    }
};

// Topology-preserving state-variable filter: stays stable while its cutoff sweeps every sample.
class Svf {
public:
    struct Out {
        double low, band, high;
    };
    void Set(double cutoffHz, double q) {
        const double fc = std::clamp(cutoffHz, 10.0, 0.45 * kSampleRate);
        g_ = std::tan(kPi * fc / kSampleRate);
        k_ = 1.0 / q;
        a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
        a2_ = g_ * a1_;
        a3_ = g_ * a2_;
    }
    Out Process(double v0) {
        const double v3 = v0 - ic2_;
        const double v1 = a1_ * ic1_ + a2_ * v3;
        const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2.0 * v1 - ic1_;
        ic2_ = 2.0 * v2 - ic2_;
        return {v2, v1, v0 - k_ * v1 - v2};
    }

private:
    double g_ = 0.0, k_ = 1.0, a1_ = 0.0, a2_ = 0.0, a3_ = 0.0;
    double ic1_ = 0.0, ic2_ = 0.0;
};

// A phase that wraps, so long notes keep their precision.
class Phase {
public:
    double Advance(double hz) {
        const double now = value_;
        value_ += kTwoPi * hz / kSampleRate;
        if (value_ >= kTwoPi)
            value_ -= kTwoPi;
        return now;
    }

private:
    double value_ = 0.0;
};

// An FM bell: the modulation index decays faster than the note, so the attack is bright and
// the tail a pure tone. A second voice a few cents sharp gives a gentle chorus.
struct Bell {
    double start = 0.0;
    double hz = 440.0;
    double amp = 1.0;
    double tau = 0.2;
    double fmRatio = 2.0;
    double fmIndex = 1.0;
    double fmTau = 0.05;
    double attack = 0.003;
    double detuneCents = 4.0;
};

inline void AddBell(Buffer& out, const Bell& b) {
    Phase carrier, modulator, chorus;
    const double chorusHz = b.hz * std::pow(2.0, b.detuneCents / 1200.0);
    for (std::size_t i = Samples(b.start); i < out.size(); ++i) {
        const double t = TimeOf(i) - b.start;
        const double env = Strike(t, b.attack, b.tau);
        if (t > b.attack && env < 1e-5)
            break;
        const double index = b.fmIndex * std::exp(-t / b.fmTau);
        const double m = std::sin(modulator.Advance(b.hz * b.fmRatio));
        const double main = std::sin(carrier.Advance(b.hz) + index * m);
        const double second = std::sin(chorus.Advance(chorusHz) + 0.5 * index * m);
        out[i] += b.amp * env * (0.75 * main + 0.25 * second);
    }
}

// A sine whose pitch glides exponentially from `fromHz` to `toHz`, struck like a pluck.
struct Glide {
    double start = 0.0;
    double fromHz = 440.0;
    double toHz = 440.0;
    double glideTau = 0.01;
    double amp = 1.0;
    double attack = 0.001;
    double tau = 0.02;
};

inline void AddGlide(Buffer& out, const Glide& g) {
    Phase phase;
    for (std::size_t i = Samples(g.start); i < out.size(); ++i) {
        const double t = TimeOf(i) - g.start;
        const double env = Strike(t, g.attack, g.tau);
        if (t > g.attack && env < 1e-5)
            break;
        const double hz = g.toHz + (g.fromHz - g.toHz) * std::exp(-t / g.glideTau);
        out[i] += g.amp * env * std::sin(phase.Advance(hz));
    }
}

// A burst of band-passed noise: the "t" of a tick.
inline void AddNoiseTick(Buffer& out, Rng& rng, double start, double centreHz, double q, double amp,
                         double tau) {
    Svf filter;
    filter.Set(centreHz, q);
    for (std::size_t i = Samples(start); i < out.size(); ++i) {
        const double t = TimeOf(i) - start;
        const double env = Strike(t, 0.0004, tau);
        if (t > 0.0004 && env < 1e-5)
            break;
        out[i] += amp * env * filter.Process(rng.Bipolar()).band;
    }
}

// ---- recipes ---------------------------------------------------------------------------

// Every button: a crisp, short tick with a little tonal body.
inline Buffer MakeClick() {
    Buffer out(Samples(0.07));
    Rng rng(0xC11C0001);
    AddGlide(out, {.fromHz = 1500, .toHz = 1400, .glideTau = 0.004, .amp = 0.8, .tau = 0.011});
    AddGlide(out, {.fromHz = 3300, .toHz = 3300, .amp = 0.22, .attack = 0.0005, .tau = 0.004});
    AddNoiseTick(out, rng, 0.0, 2600, 2.0, 1.4, 0.0025);
    return out;
}

// A solved level: a bright rising C major arpeggio that blooms into a chord and sparkles.
inline Buffer MakeComplete() {
    Buffer out(Samples(1.1));
    constexpr std::array<double, 4> kNotes = {523.25, 659.26, 783.99, 1046.50};
    for (std::size_t n = 0; n < kNotes.size(); ++n) {
        const bool last = n + 1 == kNotes.size();
        AddBell(out, {.start = 0.085 * static_cast<double>(n),
                      .hz = kNotes[n],
                      .amp = last ? 0.9 : 0.55 + 0.05 * static_cast<double>(n),
                      .tau = last ? 0.38 : 0.17,
                      .fmIndex = 1.0,
                      .fmTau = 0.06});
    }
    // The chord under the top note, and three small sparkles above it.
    AddBell(out, {.start = 0.255, .hz = 1318.51, .amp = 0.16, .tau = 0.30, .fmIndex = 0.4});
    AddBell(out, {.start = 0.255, .hz = 1567.98, .amp = 0.14, .tau = 0.30, .fmIndex = 0.4});
    constexpr std::array<double, 3> kSparkles = {2093.00, 2637.02, 3135.96};
    for (std::size_t n = 0; n < kSparkles.size(); ++n) {
        AddBell(out, {.start = 0.30 + 0.06 * static_cast<double>(n),
                      .hz = kSparkles[n],
                      .amp = 0.12,
                      .tau = 0.08,
                      .fmRatio = 3.5,
                      .fmIndex = 0.5,
                      .fmTau = 0.02});
    }
    return out;
}

// A revealed letter: a quick run of high pentatonic pings over a soft trembling pad.
inline Buffer MakeHint() {
    Buffer out(Samples(0.6));
    Rng rng(0x41A70002);
    constexpr std::array<double, 7> kScale = {1318.51, 1567.98, 1760.00, 2093.00, 2349.32, 2637.02, 3135.96};
    constexpr int kPings = 9;
    for (int n = 0; n < kPings; ++n) {
        // Mostly rising, with a seeded wobble so it sparkles rather than climbs a ladder.
        const int step = std::clamp(
            n * 6 / (kPings - 1) + static_cast<int>(rng.Uniform() * 2.0) - 1 + (n == kPings - 1 ? 1 : 0), 0,
            6);
        AddBell(out, {.start = 0.045 * n + 0.008 * rng.Bipolar() + 0.008,
                      .hz = kScale[static_cast<std::size_t>(step)],
                      .amp = 0.55 - 0.03 * n,
                      .tau = 0.075,
                      .fmRatio = 3.5,
                      .fmIndex = 0.6,
                      .fmTau = 0.02,
                      .attack = 0.002});
    }
    Phase a, b;
    Svf air;
    air.Set(7000, 0.7);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = TimeOf(i);
        const double env = Strike(t, 0.05, 0.22) * (0.75 + 0.25 * std::sin(kTwoPi * 9.0 * t));
        out[i] += 0.15 * env * (std::sin(a.Advance(1318.51)) + 0.6 * std::sin(b.Advance(1975.53)));
        out[i] += 0.05 * env * air.Process(rng.Bipolar()).high;
    }
    return out;
}

// A wrong answer: a soft, rounded low buzz that sags a little.
inline Buffer MakeWrong() {
    Buffer out(Samples(0.42));
    const Adsr env{.attack = 0.006, .decay = 0.1, .sustain = 0.45, .hold = 0.16, .release = 0.15};
    constexpr std::array<double, 5> kHarmonics = {1.0, 0.42, 0.30, 0.12, 0.10};
    std::array<Phase, kHarmonics.size()> phases;
    Svf soften;
    soften.Set(1300, 0.7);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = TimeOf(i);
        const double hz = 185.0 + 45.0 * std::exp(-t / 0.03) - 15.0 * t / 0.42;
        double v = 0.0;
        for (std::size_t h = 0; h < kHarmonics.size(); ++h)
            v += kHarmonics[h] * std::sin(phases[h].Advance(hz * static_cast<double>(h + 1)));
        const double buzz = 1.0 - 0.15 * (0.5 + 0.5 * std::sin(kTwoPi * 28.0 * t));
        out[i] = soften.Process(v * env.At(t) * buzz).low;
    }
    return out;
}

// An on-screen letter key: a soft wooden, bubbly tick (the pitch rises like a bubble).
inline Buffer MakeClickLetter() {
    Buffer out(Samples(0.1));
    Rng rng(0x1E77E004);
    AddGlide(out,
             {.fromHz = 620, .toHz = 1100, .glideTau = 0.010, .amp = 1.0, .attack = 0.0015, .tau = 0.02});
    AddGlide(out, {.fromHz = 1750, .toHz = 1750, .amp = 0.28, .attack = 0.0008, .tau = 0.007});
    AddNoiseTick(out, rng, 0.0, 2200, 0.8, 0.5, 0.0015);
    return out;
}

// Removing letters: a short, soft swipe of noise that darkens as it goes.
inline Buffer MakeErase() {
    const double length = 0.28;
    Buffer out(Samples(length));
    Rng rng(0xE2A5E005);
    Svf filter;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double u = TimeOf(i) / length;
        filter.Set(3800.0 * std::pow(1200.0 / 3800.0, u), 0.9);
        const double rise = u < 0.18 ? 0.5 - 0.5 * std::cos(kPi * u / 0.18) : 1.0;
        const double fall = (1.0 - u) * (1.0 - u);
        out[i] = rise * fall * filter.Process(rng.Bipolar()).band;
    }
    return out;
}

// Changing level: an airy sweep that swells and brightens as it passes, then fades away.
inline Buffer MakeWhoosh() {
    const double length = 0.6;
    Buffer out(Samples(length));
    Rng rng(0x3005E006);
    Svf filter;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double u = TimeOf(i) / length;
        const double s = std::sin(kPi * std::pow(u, 0.8));
        const double bell = s * s;  // peaks a little before the middle
        filter.Set(400.0 * std::pow(2400.0 / 400.0, bell), 1.6);
        const Svf::Out f = filter.Process(rng.Bipolar());
        out[i] = std::pow(bell, 1.2) * (f.band + 0.3 * f.low);
    }
    return out;
}

// A typed letter that no key offers: a tiny, dull tap.
inline Buffer MakeWrongLetter() {
    Buffer out(Samples(0.08));
    Rng rng(0x77E7007);
    AddGlide(out, {.fromHz = 240, .toHz = 180, .glideTau = 0.02, .amp = 1.0, .attack = 0.001, .tau = 0.022});
    AddGlide(out, {.fromHz = 550, .toHz = 550, .amp = 0.25, .attack = 0.0008, .tau = 0.006});
    AddNoiseTick(out, rng, 0.0, 700, 0.7, 1.2, 0.004);
    return out;
}

// A toggle: tick-tock, a higher click and a lower one just after.
inline Buffer MakeSwitch() {
    Buffer out(Samples(0.12));
    Rng rng(0x5A17C008);
    AddGlide(out, {.fromHz = 2000, .toHz = 2000, .amp = 0.6, .attack = 0.0005, .tau = 0.005});
    AddNoiseTick(out, rng, 0.0, 3500, 2.0, 1.2, 0.002);
    AddGlide(out, {.start = 0.05, .fromHz = 1250, .toHz = 1250, .amp = 0.8, .attack = 0.0008, .tau = 0.009});
    AddGlide(out, {.start = 0.05, .fromHz = 2600, .toHz = 2600, .amp = 0.25, .attack = 0.0005, .tau = 0.004});
    AddNoiseTick(out, rng, 0.05, 2200, 2.0, 0.9, 0.002);
    return out;
}

// A stream connected: a friendly two-note chime going up a fourth (G5, C6).
inline Buffer MakeConnectionSuccess() {
    Buffer out(Samples(0.7));
    AddBell(out, {.start = 0.0, .hz = 783.99, .amp = 0.75, .tau = 0.12, .fmIndex = 0.9, .fmTau = 0.04});
    AddBell(out, {.start = 0.11, .hz = 1046.50, .amp = 1.0, .tau = 0.22, .fmIndex = 0.9, .fmTau = 0.04});
    return out;
}

// A stream connection failed: two soft tones going down a minor third (A4, F#4).
inline Buffer MakeConnectionError() {
    Buffer out(Samples(0.6));
    struct Note {
        double start, hz;
        Adsr env;
    };
    const std::array<Note, 2> notes = {
        Note{0.0, 440.0, {.attack = 0.008, .decay = 0.09, .sustain = 0.5, .hold = 0.06, .release = 0.06}},
        Note{0.2, 369.99, {.attack = 0.008, .decay = 0.14, .sustain = 0.4, .hold = 0.1, .release = 0.15}}};
    // Mostly odd harmonics, like a rounded triangle; a touch of the second for warmth.
    constexpr std::array<double, 5> kHarmonics = {1.0, 0.15, 0.11, 0.0, 0.04};
    Svf soften;
    soften.Set(2500, 0.7);
    for (const Note& note : notes) {
        std::array<Phase, kHarmonics.size()> phases;
        for (std::size_t i = Samples(note.start); i < out.size(); ++i) {
            const double t = TimeOf(i) - note.start;
            if (t > note.env.Length())
                break;
            double v = 0.0;
            for (std::size_t h = 0; h < kHarmonics.size(); ++h)
                v += kHarmonics[h] * std::sin(phases[h].Advance(note.hz * static_cast<double>(h + 1)));
            out[i] += v * note.env.At(t);
        }
    }
    for (double& v : out)
        v = soften.Process(v).low;
    return out;
}

// ---- finishing -------------------------------------------------------------------------

// Removes DC, rounds off the peaks gently, fades both ends so nothing pops, and scales the
// peak to -3 dBFS.
inline void Finish(Buffer& s, double fadeIn, double fadeOut) {
    if (s.empty())
        return;
    const double r = 1.0 - kTwoPi * 20.0 / kSampleRate;  // 20 Hz DC blocker
    double x1 = 0.0, y1 = 0.0;
    for (double& v : s) {
        const double y = v - x1 + r * y1;
        x1 = v;
        y1 = y;
        v = y;
    }
    const auto peakOf = [&s] {
        double p = 0.0;
        for (double v : s)
            p = std::max(p, std::abs(v));
        return p;
    };
    const double peak = peakOf();
    if (peak <= 0.0)
        return;
    constexpr double kDrive = 1.4;
    for (double& v : s)
        v = std::tanh(kDrive * v / peak) / std::tanh(kDrive);

    const std::size_t in = std::max<std::size_t>(1, Samples(fadeIn));
    const std::size_t out = std::max<std::size_t>(1, Samples(fadeOut));
    for (std::size_t i = 0; i < in && i < s.size(); ++i)
        s[i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(in));
    for (std::size_t j = 0; j < out && j < s.size(); ++j)  // j samples from the end
        s[s.size() - 1 - j] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(j) / static_cast<double>(out));

    const double finished = peakOf();
    if (finished <= 0.0)
        return;
    for (double& v : s)
        v *= kTargetPeak / finished;
}

struct SoundInfo {
    SoundId id;
    std::string_view name;  // the file is <name>.wav
};

inline constexpr std::array<SoundInfo, kSoundIdCount> kSounds = {{
    {SoundId::Click, "Click"},
    {SoundId::Complete, "Complete"},
    {SoundId::Hint, "Hint"},
    {SoundId::Wrong, "Wrong"},
    {SoundId::ClickLetter, "ClickLetter"},
    {SoundId::Erase, "Erase"},
    {SoundId::Whoosh, "Whoosh"},
    {SoundId::WrongLetter, "WrongLetter"},
    {SoundId::Switch, "Switch"},
    {SoundId::ConnectionSuccess, "ConnectionSuccess"},
    {SoundId::ConnectionError, "ConnectionError"},
}};

// The finished clip, samples in -1..1 with the peak at -3 dBFS.
inline Buffer Synthesize(SoundId id) {
    Buffer s;
    double fadeOut = 0.01;  // ringing clips fade longer so their tails die away smoothly
    switch (id) {
        case SoundId::Click:
            s = MakeClick();
            break;
        case SoundId::Complete:
            s = MakeComplete();
            fadeOut = 0.25;
            break;
        case SoundId::Hint:
            s = MakeHint();
            fadeOut = 0.06;
            break;
        case SoundId::Wrong:
            s = MakeWrong();
            break;
        case SoundId::ClickLetter:
            s = MakeClickLetter();
            break;
        case SoundId::Erase:
            s = MakeErase();
            break;
        case SoundId::Whoosh:
            s = MakeWhoosh();
            break;
        case SoundId::WrongLetter:
            s = MakeWrongLetter();
            break;
        case SoundId::Switch:
            s = MakeSwitch();
            break;
        case SoundId::ConnectionSuccess:
            s = MakeConnectionSuccess();
            fadeOut = 0.08;
            break;
        case SoundId::ConnectionError:
            s = MakeConnectionError();
            break;
    }
    Finish(s, 0.001, fadeOut);
    return s;
}

inline std::vector<std::int16_t> ToPcm16(const Buffer& s) {
    std::vector<std::int16_t> pcm(s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(s[i], -1.0, 1.0) * 32767.0));
    return pcm;
}

// ---- WAV -------------------------------------------------------------------------------

// A canonical 44-byte-header RIFF/WAVE file: PCM, mono, 44.1 kHz, 16 bits, little-endian.
inline std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& pcm) {
    std::vector<std::uint8_t> bytes;
    const auto u32 = [&bytes](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const auto u16 = [&bytes](std::uint16_t v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto tag = [&bytes](std::string_view t) {
        for (char c : t)
            bytes.push_back(static_cast<std::uint8_t>(c));
    };
    const auto dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    bytes.reserve(44 + dataBytes);
    tag("RIFF");
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kSampleRate);
    u32(kSampleRate * 2);  // bytes per second
    u16(2);                // bytes per frame
    u16(16);
    tag("data");
    u32(dataBytes);
    for (std::int16_t v : pcm)
        u16(static_cast<std::uint16_t>(v));
    return bytes;
}

// ---- analysis --------------------------------------------------------------------------

struct Analysis {
    double seconds = 0.0;
    double peakDb = -200.0;  // dBFS
    double rmsDb = -200.0;   // dBFS over the whole clip
    double zeroCrossHz = 0.0;
    double mainHz = 0.0;    // strongest frequency of the averaged spectrum
    double flatness = 0.0;  // 0 = pure tones .. 1 = white noise
};

inline void Fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -kTwoPi / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1.0;
            for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

inline Analysis Analyse(const std::vector<std::int16_t>& pcm) {
    Analysis a;
    if (pcm.empty())
        return a;
    a.seconds = static_cast<double>(pcm.size()) / kSampleRate;
    double peak = 0.0, sum = 0.0;
    for (std::int16_t v : pcm) {
        const double x = v / 32768.0;
        peak = std::max(peak, std::abs(x));
        sum += x * x;
    }
    const auto db = [](double x) { return x > 0.0 ? 20.0 * std::log10(x) : -200.0; };
    a.peakDb = db(peak);
    a.rmsDb = db(std::sqrt(sum / static_cast<double>(pcm.size())));

    // Sign changes, ignoring the last few bits so a fading tail does not count as noise.
    int sign = 0, crossings = 0;
    for (std::int16_t v : pcm) {
        if (std::abs(v) < 8)
            continue;
        const int s = v > 0 ? 1 : -1;
        if (sign != 0 && s != sign)
            ++crossings;
        sign = s;
    }
    a.zeroCrossHz = crossings / (2.0 * a.seconds);

    // Hann-windowed power spectra of overlapping frames, summed.
    constexpr std::size_t kFrame = 4096, kHop = 1024;
    std::vector<double> power(kFrame / 2, 0.0);
    std::vector<std::complex<double>> frame(kFrame);
    for (std::size_t start = 0; start < pcm.size(); start += kHop) {
        for (std::size_t k = 0; k < kFrame; ++k) {
            const std::size_t i = start + k;
            const double w = 0.5 - 0.5 * std::cos(kTwoPi * static_cast<double>(k) / kFrame);
            frame[k] = i < pcm.size() ? w * pcm[i] / 32768.0 : 0.0;
        }
        Fft(frame);
        for (std::size_t k = 0; k < power.size(); ++k)
            power[k] += std::norm(frame[k]);
        if (start + kFrame >= pcm.size())
            break;
    }
    const double binHz = static_cast<double>(kSampleRate) / kFrame;
    const auto bin = [binHz](double hz) { return static_cast<std::size_t>(hz / binHz); };
    std::size_t best = bin(60.0);
    for (std::size_t k = bin(60.0); k <= bin(12000.0); ++k)
        if (power[k] > power[best])
            best = k;
    double offset = 0.0;  // parabolic interpolation on the log power around the peak
    if (best > 0 && best + 1 < power.size() && power[best] > 0.0) {
        const double l = std::log(power[best - 1] + 1e-30), c = std::log(power[best]),
                     r = std::log(power[best + 1] + 1e-30);
        const double d = l - 2.0 * c + r;
        if (d < 0.0)
            offset = 0.5 * (l - r) / d;
    }
    a.mainHz = (static_cast<double>(best) + offset) * binHz;

    double logSum = 0.0, linSum = 0.0;
    std::size_t count = 0;
    for (std::size_t k = bin(150.0); k <= bin(12000.0); ++k, ++count) {
        logSum += std::log(power[k] + 1e-30);
        linSum += power[k];
    }
    if (count > 0 && linSum > 0.0)
        a.flatness = std::exp(logSum / static_cast<double>(count)) / (linSum / static_cast<double>(count));
    return a;
}

}  // namespace halvory::synth
