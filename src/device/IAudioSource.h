#pragma once

#include "platform/audio/SoundPlayer.h"

namespace halvory {

// Where AudioManager sends its clips. The game plays through the installed SoundPlayer;
// tests put a recorder here to hear what would have played, and how loud.
class IAudioSource {
public:
    virtual ~IAudioSource() = default;
    virtual void PlayOneShot(SoundClip clip, float volumeScale, float pitch) = 0;
};

}  // namespace halvory
