#include "device/SteamManager.h"

#include "content/GameData.h"
#include "platform/log/Log.h"

namespace halvory {

void SteamManager::Start() {
    Subscribe();
}

// The content model may come later than the device services; listen once it exists.
void SteamManager::Update() {
    Subscribe();
}

void SteamManager::Subscribe() {
    if (data_ || !GameData::instance)
        return;
    data_ = GameData::instance;
    token_ = data_->onAchievement.Subscribe([this](const std::string& id) { OnAchievement(id); });
    SetEnabled(false);
}

void SteamManager::OnDestroy() {
    // The content model may have gone first; then its event went with it.
    if (data_ && GameData::instance == data_)
        data_->onAchievement.Unsubscribe(token_);
    data_ = nullptr;
}

void SteamManager::OnAchievement(const std::string& achievementId) {
    if (logged_)
        return;
    logged_ = true;
    Log::Info(">>> No desktop store client attached; achievements such as \"" + achievementId +
              "\" are not reported.");
}

}  // namespace halvory
