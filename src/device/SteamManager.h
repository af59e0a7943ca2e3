#pragma once

#include <string>

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

class GameData;

// Start-up of the desktop store client. None is attached, so Initialized() is false; the
// content model's achievements are heard and dropped, logged once.
class SteamManager : public Behaviour {
public:
    bool testMode = false;

    static bool Initialized() { return false; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Subscribe();
    void OnAchievement(const std::string& achievementId);

    GameData* data_ = nullptr;  // the model subscribed to
    Event<const std::string&>::Token token_ = 0;
    bool logged_ = false;
};

}  // namespace halvory
