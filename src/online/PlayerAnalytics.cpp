#include "online/PlayerAnalytics.h"

#include "content/GameData.h"
#include "content/PrefNames.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Scene.h"

namespace halvory {

void PlayerAnalytics::Awake() {
    PublishInstance(instance, this);
}

void PlayerAnalytics::OnDestroy() {
    RetractInstance(instance, this);
}

void PlayerAnalytics::IncreaseKeypadUses() {
    if (keypadUseCounted_)
        return;
    if (GameData::instance && GameData::instance->IsGameCompleteForHighscores())
        return;
    keypadUseCounted_ = true;
    Prefs::SetInt(PrefNames::keypadUses, Prefs::GetInt(PrefNames::keypadUses, 0) + 1);
    Prefs::Save();
}

void PlayerAnalytics::AddUsedHint(int32_t amount) {
    Prefs::SetInt(PrefNames::totalUsedHints, Prefs::GetInt(PrefNames::totalUsedHints, 0) + amount);
    Prefs::Save();
}

}  // namespace halvory
