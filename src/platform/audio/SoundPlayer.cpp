#include "platform/audio/SoundPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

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
    int initialised = 0;
    int opened = 0;
    {
        QuietStderr quiet;
        initialised = SDL_InitSubSystem(SDL_INIT_AUDIO);
        if (initialised == 0)
            opened = Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024);
    }
    if (initialised != 0) {
        Log::Warning(std::string("no audio: ") + SDL_GetError() + "; sounds are off");
        return false;
    }
    InitCodecsOnce();
    if (opened != 0) {
        Log::Warning(std::string("no audio device: ") + Mix_GetError() + "; sounds are off");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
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
