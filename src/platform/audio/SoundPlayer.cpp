#include "platform/audio/SoundPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/log/Log.h"

namespace halvory {
namespace {

constexpr int kChannels = 16;  // a burst of letter clicks still overlaps cleanly

SoundPlayer* g_installed = nullptr;

void InitCodecsOnce() {
    static bool done = false;
    if (done)
        return;
    done = true;
    // Mix_Init does not stack: once per process. WAV needs no codec.
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) {
        Log::Warning(std::string("OGG sounds are not available: ") + Mix_GetError());
    }
}

// The audio libraries below SDL write their own errors straight to the terminal (eight
// lines for a machine without a card); our one warning says it all.
// Without a sound card, SDL's ALSA driver has the library report on the terminal, also from
// SDL's device-watching thread, out of our reach. So when ALSA has no card (and the player
// chose no driver) SDL is asked to try the others only. The library is reached by name, as
// SDL reaches it; where it is absent nothing changes.
void SkipAlsaWithoutCard() {
    if (std::getenv("SDL_AUDIODRIVER"))
        return;
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa)
        return;
    using CardNext = int (*)(int*);
    auto next = reinterpret_cast<CardNext>(::dlsym(alsa, "snd_card_next"));
    int card = -1;
    const bool noCard = next && next(&card) == 0 && card < 0;
    ::dlclose(alsa);
    if (!noCard)
        return;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        const std::string name = SDL_GetAudioDriver(i);
        // sndio plays through ALSA here; asked for by name, the silent stand-ins would be
        // taken as a device.
        if (name == "alsa" || name == "sndio" || name == "dummy" || name == "disk")
            continue;
        drivers += (drivers.empty() ? "" : ",") + name;
    }
    SDL_SetHint(SDL_HINT_AUDIODRIVER, drivers.empty() ? "none" : drivers.c_str());
}

class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0)
            ::dup2(null, 2);
        if (null >= 0)
            ::close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, 2);
            ::close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

}  // namespace

SoundPlayer::~SoundPlayer() {
    if (g_installed == this)
        g_installed = nullptr;
    Close();
}

bool SoundPlayer::Open() {
    if (open_)
        return true;
    // The failure's own words, read inside the quiet stretch and logged after it.
    std::string failure;
    SkipAlsaWithoutCard();
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            failure = std::string("no audio: ") + SDL_GetError();
        } else if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            failure = std::string("no audio device: ") + Mix_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (!failure.empty()) {
        Log::Warning(failure + "; sounds are off");
        return false;
    }
    InitCodecsOnce();
    Mix_AllocateChannels(kChannels);
    open_ = true;
    return true;
}

void SoundPlayer::Close() {
    if (!open_)
        return;
    Mix_HaltChannel(-1);
    FreeChunks();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

void SoundPlayer::FreeChunks() {
    for (Entry& e : entries_) {
        if (e.chunk)
            Mix_FreeChunk(e.chunk);
        e.chunk = nullptr;
    }
}

SoundClip SoundPlayer::Load(const std::filesystem::path& path) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].path == path)
            return {static_cast<std::uint32_t>(i + 1)};
    }
    entries_.push_back({path});
    Entry& e = entries_.back();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        Log::Error("sound file not found: " + path.string());
        e.failed = true;
    } else if (open_) {
        Decode(e);
    }
    return {static_cast<std::uint32_t>(entries_.size())};
}

void SoundPlayer::Decode(Entry& e) {
    if (e.chunk || e.failed || !open_)
        return;
    // The stream is ours to close: SDL_mixer leaks it on some failures when asked to.
    SDL_RWops* file = SDL_RWFromFile(e.path.string().c_str(), "rb");
    e.chunk = file ? Mix_LoadWAV_RW(file, 0) : nullptr;
    if (file)
        SDL_RWclose(file);
    if (!e.chunk) {
        Log::Error("sound file cannot be read: " + e.path.string() + ": " + Mix_GetError());
        e.failed = true;
    }
}

bool SoundPlayer::IsLoaded(SoundClip clip) const {
    return clip.id > 0 && clip.id <= entries_.size() && entries_[clip.id - 1].chunk != nullptr;
}

void SoundPlayer::PlayOneShot(SoundClip clip, float volumeScale, float /*pitch*/) {
    if (!open_ || muted_ || clip.id == 0 || clip.id > entries_.size())
        return;
    Entry& e = entries_[clip.id - 1];
    Decode(e);
    if (!e.chunk)
        return;
    if (!(volumeScale > 0.0f))
        return;
    int channel = Mix_GroupAvailable(-1);
    if (channel < 0) {
        // All busy: the oldest sound gives way.
        channel = Mix_GroupOldest(-1);
        if (channel < 0)
            return;
        Mix_HaltChannel(channel);
    }
    const int volume = static_cast<int>(std::lround(std::min(volumeScale, 1.0f) * MIX_MAX_VOLUME));
    Mix_Volume(channel, volume);
    if (Mix_PlayChannel(channel, e.chunk, 0) < 0) {
        Log::Warning("a sound could not play: " + e.path.filename().string() + ": " + Mix_GetError());
    }
}

void SoundPlayer::StopAll() {
    if (open_)
        Mix_HaltChannel(-1);
}

void SoundPlayer::SetMuted(bool muted) {
    muted_ = muted;
    if (muted)
        StopAll();
}

void SoundPlayer::Install(SoundPlayer* player) {
    g_installed = player;
}

SoundPlayer& SoundPlayer::Current() {
    static SoundPlayer silent;  // never opened
    return g_installed ? *g_installed : silent;
}

}  // namespace halvory
