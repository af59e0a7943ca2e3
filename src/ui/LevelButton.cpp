/*
 * Draws one level button from the player's progress and reacts to its press. SetLevel stores the
 * indices and the picture, then UpdateState works out solved and blocked and applies them to
 * whichever parts are set. PressButton relies on the flag UpdateState left behind, so UpdateState
 * has to run again when progress changes.
 */
#include "ui/LevelButton.h"

#include <string>

#include "content/GameData.h"
#include "device/AdsManager.h"
#include "device/AudioManager.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Image.h"
#include "platform/scene/Text.h"
#include "ui/UIManager.h"

namespace halvory {

void LevelButton::SetLevel(int32_t pack, int32_t level, const Picture& picture) {
    initialized = true;
    packIndex = pack;
    levelIndex = level;
    levelSpr = picture;
    node()->SetName(picture.Name());
    UpdateState();
}

void LevelButton::UpdateState() {
    GameData* data = GameData::instance;
    NuevoPack* pack = data ? data->GetPack(packIndex) : nullptr;
    const bool solved = pack && pack->IsLevelCompleted(levelIndex);
    // With GetLastRevealedLevel() at 5, levels 0 to 4 are open and those from 5 on are blocked
    // unless already solved. Without a pack nothing is blocked.
    isBlockedLevel =
        pack && data->IsSinglePackMode(-1) && !solved && levelIndex >= pack->GetLastRevealedLevel();

    if (borderFrame) {
        borderFrame->color = isBlockedLevel   ? kBlockedBorder
                             : solved && data ? data->colMain
                                              : Color::White();
    }
    if (numPreview) {
        numPreview->node()->SetActive(isBlockedLevel);
        numPreview->SetText(std::to_string(levelIndex + 1));
    }
    if (imgPreview) {
        imgPreview->picture = levelSpr.Texture();
        imgPreview->color = isBlockedLevel ? GameData::translucent : Color::White();
        // The full-colour picture is the reward: unsolved levels show it in greyscale.
        imgPreview->greyscale = !solved;
    }
    if (star)
        star->SetActive(solved);
}

void LevelButton::PressButton() {
    if (!isBlockedLevel) {
        if (UIManager::instance)
            UIManager::instance->OnPressLevelButton(packIndex, levelIndex);
    } else if (AdsManager::instance && AdsManager::instance->IsRewardedReady() && UIManager::instance) {
        // A blocked level offers this pop-up only while a rewarded advert is ready; otherwise the
        // press just makes its sound.
        UIManager::instance->OpenAdvanceLevelsPopUp();
    }
    AudioManager::Play(SoundId::Click);
}

}  // namespace halvory
