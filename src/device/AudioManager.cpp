#include "device/AudioManager.h"

#include "content/PrefNames.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Scene.h"

namespace halvory {

void AudioManager::Awake() {
    PublishInstance(instance, this);
}

void AudioManager::Start() {
    soundOn = Prefs::GetInt(PrefNames::isSounded, 1) == 1;
}

void AudioManager::OnDestroy() {
    RetractInstance(instance, this);
}

void AudioManager::PlaySfx(SoundId id, float pitch) {
    if (!soundOn)
        return;
    const int index = static_cast<int>(id);
    if (index < 0 || index >= kSoundIdCount)
        return;
    if (const SoundClip clip = clips[static_cast<std::size_t>(index)]) {
        SoundPlayer::Current().PlayOneShot(clip, id == SoundId::Click ? 0.6f : 1.0f, pitch);
    }
    OnSfxPlayed.Invoke(id);
}

void AudioManager::EnableSound(bool on) {
    soundOn = on;
    Prefs::SetInt(PrefNames::isSounded, on ? 1 : 0);
    Prefs::Save();
}

}  // namespace halvory
