/*
 * Plays one clip per SoundId through the given audio source or, without one, the current
 * SoundPlayer. Awake reads the stored on/off switch and loads the clips if none were supplied;
 * PlaySfx relies on both, and EnableSound writes the switch back.
 */
#include "device/AudioManager.h"

#include <algorithm>
#include <string>

#include "content/PrefNames.h"
#include "device/IAudioSource.h"
#include "platform/device/Paths.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Scene.h"

namespace halvory {

void AudioManager::Awake() {
    PublishInstance(instance, this);
    // Read on waking, so whatever starts before this behaviour (the sound button) sees it.
    soundOn = Prefs::GetInt(PrefNames::isSounded, 1) == 1;
    // A single clip set beforehand is enough to skip loading, so whoever supplies clips must
    // supply all those that should be heard.
    const bool anyClip = std::any_of(clips.begin(), clips.end(), [](SoundClip c) { return bool(c); });
    if (!anyClip)
        LoadClips(soundsDir.empty() ? Paths::AssetsDir() / "sounds" : soundsDir);
}

void AudioManager::OnDestroy() {
    RetractInstance(instance, this);
}

void AudioManager::LoadClips(const std::filesystem::path& dir) {
    SoundPlayer& player = SoundPlayer::Current();
    for (int i = 0; i < kSoundIdCount; ++i) {
        // The same index picks the file name and the clip slot, so kSoundIdNames has to stay in
        // SoundId order.
        const std::string file = std::string(kSoundIdNames[static_cast<std::size_t>(i)]) + ".wav";
        clips[static_cast<std::size_t>(i)] = player.Load(dir / file);
    }
}

void AudioManager::PlaySfx(SoundId id, float pitch) {
    if (!soundOn)
        return;
    const int index = static_cast<int>(id);
    // Guards the array access below against a number cast to SoundId.
    if (index < 0 || index >= kSoundIdCount)
        return;
    const float volume = id == SoundId::Click ? kClickVolumeScale : 1.0f;
    // An empty clip plays nothing, but the event below is still raised for it.
    if (const SoundClip clip = clips[static_cast<std::size_t>(index)]) {
        if (audioSource) {
            audioSource->PlayOneShot(clip, volume, pitch);
        } else {
            SoundPlayer::Current().PlayOneShot(clip, volume, pitch);
        }
    }
    OnSfxPlayed.Invoke(id);
}

// Affects later PlaySfx calls; nothing here stops a sound that is already playing.
void AudioManager::EnableSound(bool on) {
    soundOn = on;
    Prefs::SetInt(PrefNames::isSounded, on ? 1 : 0);
    Prefs::Save();
}

}  // namespace halvory
