/*
 * Fills the enlarged view from the current level at each opening. ShowLevel goes from GameData to
 * pack to level and lets a null at one step carry on to the next, so a missing level ends with an
 * empty description and both panels hidden.
 */
#include "ui/popups/ZoomPopUp.h"

#include "content/GameData.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Image.h"
#include "platform/scene/Text.h"
#include "ui/lang/LanguageManager.h"

namespace halvory {

void ZoomPopUp::EnablePopUp(bool enable) {
    Show(enable);
    if (enable)
        ShowLevel();
}

void ZoomPopUp::ShowLevel() {
    GameData* data = GameData::instance;
    NuevoPack* pack = data ? data->GetPack() : nullptr;
    const int32_t index = data ? data->currentLevelIndex : -1;
    Level* level = pack ? pack->GetLevel(index) : nullptr;
    if (preview)
        preview->picture = level ? level->sprite.Texture() : 0;
    LanguageManager* lang = LanguageManager::instance;
    if (title) {
        // A non-null level implies a non-null pack, so testing level first is what allows pack to
        // be used here and below. Without a level the locked title is shown.
        const bool solved = level && pack->IsLevelCompleted(index);
        title->SetText(solved ? pack->GetLevelTitle(index)
                              : (lang ? lang->GetText("LevelDesc_LockedTitle") : std::string()));
    }
    if (desc)
        desc->SetText(level ? pack->GetLevelDesc(index) : std::string());
    if (unlockDescPanel)
        unlockDescPanel->SetActive(level && !pack->IsDescUnlocked(index));
    if (unfortunatelyLanguage)
        unfortunatelyLanguage->SetActive(level && !pack->IsDescriptionInCurrentLanguage(index));
}

}  // namespace halvory
