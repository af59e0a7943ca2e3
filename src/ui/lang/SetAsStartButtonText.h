#pragma once

#include <string>

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

class LanguageManager;
class Text;
class TiktokReader;
class TwitchController;

// The label of the main start button: the device's "Play" text, with a second line while an
// older stream reader reports a connection. It waits until the content, the language
// manager and both readers exist.
class SetAsStartButtonText : public Behaviour {
public:
    SetAsStartButtonText(std::string mobileStringId = {}, std::string pcStringId = {},
                         std::string OnStreamSufixId = {});

    std::string mobileStringId;
    std::string pcStringId;
    std::string OnStreamSufixId;
    bool initialized = false;
    Text* text = nullptr;

    void Refresh();

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    static bool EverythingExists();
    Routine WaitThenRefresh();
    void Initialise();

    LanguageManager* lang_ = nullptr;
    TwitchController* twitch_ = nullptr;
    TiktokReader* tiktok_ = nullptr;
    Event<>::Token langToken_ = 0;
    Event<bool, std::string>::Token twitchToken_ = 0;
    Event<bool, std::string>::Token tiktokToken_ = 0;
};

}  // namespace halvory
