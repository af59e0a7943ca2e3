/*
 * Carries out what follows a judged answer. Resolve plays the result, marks the level in its pack
 * and, the first time it is solved, goes on to the pop-ups, the side arrows and the check for
 * repeated answers. The pop-up flags and the list of answers seen belong to UIManager, with copies
 * in Prefs. SetStarState can also be called by itself to set the star.
 */
#include "ui/LevelResults.h"

#include "content/GameData.h"
#include "device/AudioManager.h"
#include "hints/EmojiInfoHover.h"
#include "online/HighScores.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Node.h"
#include "platform/tween/Animator.h"
#include "solving/GamePanelManager.h"
#include "ui/LevelButton.h"
#include "ui/UIManager.h"

namespace halvory {
namespace {

void Show(Node* node, bool visible) {
    if (node)
        node->SetActive(visible);
}

}  // namespace

void LevelResults::Resolve(bool isCorrect) {
    if (GamePanelManager::instance)
        GamePanelManager::instance->PlayAutocompleteAnimation(isCorrect);
    if (!isCorrect) {
        AudioManager::Play(SoundId::Wrong);
        return;
    }
    // Runs before the content is looked up, so the border and star appear even when there is no
    // level to mark.
    AnimationJustSolved();
    GameData* data = GameData::instance;
    NuevoPack* pack = data ? data->GetPack() : nullptr;
    const int32_t index = data ? data->currentLevelIndex : -1;
    Level* level = pack ? pack->GetLevel(index) : nullptr;
    if (level) {
        // The result is true only for a first solve, so playing a solved level again uploads
        // nothing and opens no pop-up.
        const bool newlySolved = pack->SetLevelAsCompleted(index);
        // The buttons may still be showing another pack, where the same index is a different
        // level, so the pack is compared too.
        if (LevelButton* button = ui_.LevelButtonAt(index); button && button->packIndex == pack->packIndex())
            button->UpdateState();
        if (newlySolved) {
            if (data->IsDefaultGamemode()) {
                // Finishing the whole game comes before finishing a pack: when the last level does
                // both, only the scores pop-up opens.
                if (data->IsGameCompleteForHighscores()) {
                    HighScores::UploadCurrentScore();
                    ui_.PressScoresPopUp();
                } else if (pack->IsPackCompleted()) {
                    ui_.OpenCompletePackPopUp();
                }
            }
            ui_.UpdateSideArrows();
            ManageIfRepeated(level->result);
        }
    }
    if (ui_.emojiInfoHover && level)
        ui_.emojiInfoHover->SetExtraInfoAsSeen(*level);
    AudioManager::Play(SoundId::Complete);
}

void LevelResults::ManageIfRepeated(const std::string& answerId) {
    // An empty id would make the token "||", which matches wherever two tokens meet.
    if (ui_.hasRepeatedPopUpShowUp || ui_.UnattendedModeOn() || answerId.empty())
        return;
    // Read from Prefs on first need; after that the copy in memory is extended and written back.
    if (ui_.alreadyRepeatedLevels.empty())
        ui_.alreadyRepeatedLevels = Prefs::GetString(UIManager::kCompletedLevelsToCheckRepeated);
    // Bars on both sides allow whole ids only: with "|cat||dog|" stored, "|at|" is not found but
    // "|dog|" is.
    const std::string token = "|" + answerId + "|";
    if (ui_.alreadyRepeatedLevels.find(token) != std::string::npos) {
        ui_.hasRepeatedPopUpShowUp = true;
        Prefs::SetInt(UIManager::kHasRepeatedPopUpShowUp, 1);
        ui_.OpenRepeatedPopUp();
    } else {
        ui_.alreadyRepeatedLevels += token;
        Prefs::SetString(UIManager::kCompletedLevelsToCheckRepeated, ui_.alreadyRepeatedLevels);
    }
    Prefs::Save();
}

void LevelResults::AnimationJustSolved() {
    Show(ui_.completedGameBorder, true);
    SetStarState(0);
}

void LevelResults::SetStarState(int state) {
    // Unattended mode overrides any request, so the star stays hidden there.
    if (ui_.UnattendedModeOn())
        state = -1;
    if (!ui_.starCompletedGame)
        return;
    Show(ui_.starCompletedGame->node(), state >= 0);
    // The state is looked for before it is played; a star without it is still shown, just not
    // animated.
    if (state == 1 && ui_.starCompletedGame->HasState(UIManager::kStarAtRest)) {
        ui_.starCompletedGame->Play(UIManager::kStarAtRest);
    } else if (state == 0 && ui_.starCompletedGame->HasState(UIManager::kStarBeingWon)) {
        ui_.starCompletedGame->Play(UIManager::kStarBeingWon);
    }
}

}  // namespace halvory
