#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace halvory {

// A sound loaded by SoundPlayer; 0 is "no sound".
struct SoundClip {
    std::uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(SoundClip, SoundClip) = default;
};

// One-shot sound effects on SDL_mixer. Never fails the game: without an audio device it
// logs once and stays silent; a missing or unreadable file is logged once and plays
// nothing. Main thread only.
class SoundPlayer {
public:
    SoundPlayer() = default;
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Opens the audio device; false (logged) when there is none, the player is then silent.
    bool Open();
    void Close();
    bool IsAudible() const { return open_; }

    // A WAV or OGG file, loaded once per path (decoded when the device is open, else on
    // the first play after it opens).
    SoundClip Load(const std::filesystem::path& path);
    bool IsLoaded(SoundClip clip) const;

    // Plays the clip once over whatever plays, at `volumeScale` (0..1) of full volume.
    // `pitch` is accepted and ignored: SDL_mixer has no per-channel pitch and every
    // caller plays at 1.
    void PlayOneShot(SoundClip clip, float volumeScale = 1.0f, float pitch = 1.0f);
    void StopAll();

    // Master mute: nothing plays while set, and what plays stops.
    void SetMuted(bool muted);
    bool Muted() const { return muted_; }

    // The player the game uses (not owned); a silent one until the app installs one.
    static void Install(SoundPlayer* player);
    static SoundPlayer& Current();

private:
    struct Entry {
        std::filesystem::path path;
        Mix_Chunk* chunk = nullptr;
        bool failed = false;  // logged once; not tried again
    };
    void Decode(Entry& e);
    void FreeChunks();

    std::vector<Entry> entries_;  // SoundClip id - 1
    bool open_ = false;
    bool muted_ = false;
};

}  // namespace halvory
