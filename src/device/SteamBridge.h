#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/Behaviour.h"

namespace halvory {

// The desktop store client's player name, id and achievements. No store client is
// attached: SharedInstance is registered only when SteamManager::Initialized(), which it
// never is, so every consumer takes its non-store path.
class SteamBridge : public Behaviour {
public:
    static inline SteamBridge* SharedInstance = nullptr;

    std::string steamName;
    std::string steamId;

    void SetAchievement(std::string_view achievementId);
    bool Accomplished(std::string_view achievementId) const;
    // Stores the name and id under "steamName" and "steamId".
    void SaveAsLastLoginInfo() const;

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace halvory
