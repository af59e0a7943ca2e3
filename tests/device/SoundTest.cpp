/*
 * Runs the audio manager and a toolbar sound button against a real preferences store, checking
 * what is played, at what volume, and what survives a restart. Build() wires both into the
 * fixture's current screen and points the manager at a RecordingSource, so a sound that passes the
 * on/off switch ends up as an entry in `played`. Restart() replaces the screen, so each one has to
 * be followed by another Build(). The last test swaps the recorder for a real SoundPlayer on SDL's
 * dummy device and reads the log for trouble.
 */
#include <set>

#include "DeviceFixture.h"
#include "content/PrefNames.h"
#include "device/AudioManager.h"
#include "device/SoundButtonUI.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/device/Paths.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Button.h"
#include "platform/scene/Image.h"
#include "platform/scene/Text.h"

namespace halvory::test {
namespace {

class SoundTest : public DeviceTest {
protected:
    // The sound player and a toolbar sound button, as the game has them.
    void Build() {
        audio = screen->root()->AddChild("Services")->AddComponent<AudioManager>();
        audio->audioSource = &source;
        button = screen->root()->AddChild("SoundButton");
        button->rect().sizeDelta = {120, 120};
        auto* image = button->AddComponent<Image>();
        button->AddComponent<Button>()->targetGraphic = image;
        soundButton = SoundButtonUI::AttachTo(button, 80);
        screen->Step();
    }
    std::string Icon() const { return soundButton->soundIcon->text(); }

    // Belongs to the test and not to the screen, so its list carries over Restart() and has to be
    // cleared by hand.
    RecordingSource source;
    // These three point into the current screen. After Restart() they are stale until Build() sets
    // them again.
    AudioManager* audio = nullptr;
    Node* button = nullptr;
    SoundButtonUI* soundButton = nullptr;
};

TEST_F(SoundTest, TheSwitchPersistsAcrossARestartAndClicksOnlyWhenTurnedOn) {
    Build();
    EXPECT_TRUE(audio->soundOn);  // a fresh install has sound
    EXPECT_EQ(Icon(), "🔊");

    ASSERT_TRUE(screen->Click(button));
    EXPECT_FALSE(audio->soundOn);
    EXPECT_EQ(Icon(), "🔇");
    EXPECT_TRUE(source.played.empty()) << "turning sound off is silent";

    Restart();
    source.played.clear();
    Build();
    EXPECT_FALSE(audio->soundOn);
    EXPECT_EQ(Icon(), "🔇");
    // Asks the manager directly, without the button, to show that the stored switch mutes sounds
    // started from code too.
    audio->PlaySfx(SoundId::Complete, 1.0f);
    EXPECT_TRUE(source.played.empty());

    // The click that turns sound on is itself heard, so the switch has to flip before the sound is
    // asked for. Asked for at 1.0, a click comes out at 0.6.
    ASSERT_TRUE(screen->Click(button));
    EXPECT_TRUE(audio->soundOn);
    EXPECT_EQ(Icon(), "🔊");
    ASSERT_EQ(source.played.size(), 1u);
    EXPECT_EQ(source.played[0].clip, audio->clips[static_cast<std::size_t>(SoundId::Click)]);
    EXPECT_FLOAT_EQ(source.played[0].volumeScale, 0.6f);

    Restart();
    Build();
    EXPECT_TRUE(audio->soundOn);
    // The default of -1 tells a key that was never written from a stored 0 or 1.
    EXPECT_EQ(Prefs::GetInt(PrefNames::isSounded, -1), 1);
}

TEST_F(SoundTest, ClickPlaysAtSixTenthsAndEverySoundItsOwnClipAtFull) {
    Build();
    std::set<std::uint32_t> distinct;
    for (int i = 0; i < kSoundIdCount; ++i) {
        const auto id = static_cast<SoundId>(i);
        source.played.clear();
        audio->PlaySfx(id, 1.0f);
        ASSERT_EQ(source.played.size(), 1u) << SoundIdName(id);
        const auto& played = source.played[0];
        EXPECT_EQ(played.clip, audio->clips[static_cast<std::size_t>(i)]) << SoundIdName(id);
        EXPECT_FLOAT_EQ(played.volumeScale, id == SoundId::Click ? 0.6f : 1.0f) << SoundIdName(id);
        EXPECT_FLOAT_EQ(played.pitch, 1.0f);
        // Two sounds sharing a clip would add one id between them and leave the set smaller than
        // kSoundIdCount.
        distinct.insert(played.clip.id);
    }
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kSoundIdCount));

    // Values outside the table play nothing and report nothing.
    source.played.clear();
    int reported = 0;
    Subscription heard(audio->OnSfxPlayed, [&](SoundId) { ++reported; });
    // kSoundIdCount is the first value past the end of the table, and -1 tries the other side.
    audio->PlaySfx(static_cast<SoundId>(kSoundIdCount), 1.0f);
    audio->PlaySfx(static_cast<SoundId>(-1), 1.0f);
    EXPECT_TRUE(source.played.empty());
    EXPECT_EQ(reported, 0);
}

TEST_F(SoundTest, EveryClipLoadsFromTheAssetsAndDecodes) {
    SoundPlayer player;
    ASSERT_TRUE(player.Open());  // SDL's dummy device
    // Installed before Build() so that the clips the manager ends up with can be looked up in this
    // player.
    SoundPlayer::Install(&player);
    Build();
    for (int i = 0; i < kSoundIdCount; ++i) {
        const SoundClip clip = audio->clips[static_cast<std::size_t>(i)];
        EXPECT_TRUE(player.IsLoaded(clip)) << kSoundIdNames[static_cast<std::size_t>(i)];
        const std::string file = std::string(kSoundIdNames[static_cast<std::size_t>(i)]) + ".wav";
        EXPECT_EQ(player.Load(Paths::AssetsDir() / "sounds" / file), clip);  // the same file, loaded once
    }
    // Through the real player as well: the game's path must not fail on a real device.
    audio->audioSource = nullptr;
    audio->PlaySfx(SoundId::Click, 1.0f);
    audio->PlaySfx(SoundId::Complete, 1.0f);
    // The player is local to this test while the screen lives until the fixture is destroyed, so
    // the global pointer must be cleared before the player goes away.
    SoundPlayer::Install(nullptr);
    for (const auto& line : logs)
        EXPECT_EQ(line.find("sound file"), std::string::npos) << line;
}

}  // namespace
}  // namespace halvory::test
