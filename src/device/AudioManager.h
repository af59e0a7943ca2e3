#pragma once

#include <array>

#include "device/SoundId.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

// The one sound-effect player, with the player's on/off switch.
class AudioManager : public Behaviour {
public:
    static inline AudioManager* instance = nullptr;

    bool soundOn = true;
    // One clip per SoundId (authored); an empty clip plays nothing.
    std::array<SoundClip, kSoundIdCount> clips{};

    // Plays once over whatever plays; Click at 0.6 of full volume.
    void PlaySfx(SoundId id, float pitch = 1.0f);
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
    void Start() override;
    void OnDestroy() override;
};

}  // namespace halvory
