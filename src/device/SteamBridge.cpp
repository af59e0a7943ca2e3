/*
 * Holds the store player's name and id and can save them to the preferences, publishes itself only
 * if SteamManager reports a client, and answers achievement calls by doing nothing or returning
 * false.
 */
#include "device/SteamBridge.h"

#include "device/SteamManager.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Scene.h"

namespace halvory {

void SteamBridge::Awake() {
    if (SteamManager::Initialized())
        PublishInstance(SharedInstance, this);
}

void SteamBridge::OnDestroy() {
    RetractInstance(SharedInstance, this);
}

void SteamBridge::SetAchievement(std::string_view) {}

bool SteamBridge::Accomplished(std::string_view) const {
    return false;
}

void SteamBridge::SaveAsLastLoginInfo() const {
    Prefs::SetString("steamName", steamName);
    Prefs::SetString("steamId", steamId);
    Prefs::Save();
}

}  // namespace halvory
