#pragma once

#include <array>
#include <filesystem>
#include <utility>

#include "device/SoundId.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

class IAudioSource;

// The one sound-effect player, with the player's on/off switch ("isSounded").
class AudioManager : public Behaviour {
public:
    static inline AudioManager* instance = nullptr;
    static constexpr float kClickVolumeScale = 0.6f;

    AudioManager() = default;
    explicit AudioManager(std::filesystem::path clipsDir) : soundsDir(std::move(clipsDir)) {}

    // Loaded from "isSounded" when it wakes; EnableSound changes and stores it.
    bool soundOn = true;
    // One clip per SoundId. When none is set at creation they are loaded from `soundsDir`
    // (empty: the assets' sounds folder) through the installed SoundPlayer.
    std::array<SoundClip, kSoundIdCount> clips{};
    std::filesystem::path soundsDir;
    // The one audio source; nullptr plays through SoundPlayer::Current().
    IAudioSource* audioSource = nullptr;

    // <dir>/<SoundId name>.wav for every sound; a missing file is logged and stays silent.
    void LoadClips(const std::filesystem::path& dir);

    // Plays once over whatever plays: Click at 0.6 of full volume, the rest at full.
    // Nothing while sound is off or for a value outside SoundId.
    void PlaySfx(SoundId id, float pitch = 1.0f);
    // Sets soundOn and stores it at once.
    void EnableSound(bool on);

    // PlaySfx on the instance, when there is one.
    static void Play(SoundId id) {
        if (instance)
            instance->PlaySfx(id, 1.0f);
    }

    // Every sound that played (tests and the on-screen log listen).
    Event<SoundId> OnSfxPlayed;

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace halvory
