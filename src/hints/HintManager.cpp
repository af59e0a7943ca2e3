/*
 * Loads the saved hint stock on waking, with the device's maximum as the default, and announces
 * and saves each change. The stock is limited by kMaxStock, not by maxHints_, so 25 hints on a
 * phone with a maximum of 20 are kept.
 */
#include "hints/HintManager.h"

#include <algorithm>

#include "content/PrefNames.h"
#include "content/ProjectConfig.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Scene.h"

namespace halvory {

void HintManager::Awake() {
    PublishInstance(instance, this);
    maxHints_ = ProjectConfig::currentDevice == Device::Mobile ? maxHintsMobile : maxHintsPC;
    currentHints_ = std::clamp(Prefs::GetInt(PrefNames::currentHintsLeft, maxHints_), 0, kMaxStock);
}

void HintManager::OnDestroy() {
    RetractInstance(instance, this);
}

void HintManager::SetCurrentHints(int32_t value) {
    if (value == currentHints_)
        return;
    currentHints_ = std::clamp(value, 0, kMaxStock);
    OnCurrentHintsChange.Invoke();
    Prefs::SetInt(PrefNames::currentHintsLeft, currentHints_);
    Prefs::Save();
}

}  // namespace halvory
