#include "ui/popups/HowToPlayPopUp.h"

#include "platform/prefs/Prefs.h"

namespace halvory {

std::string HowToPlayPopUp::DeclinedKey(HowToPlayMode mode) {
    const char* name = mode == HowToPlayMode::NormalWChat ? "normalwchat"
                       : mode == HowToPlayMode::AfkWChat  ? "afkwchat"
                                                          : "none";
    return std::string("Declined") + name + "HowToPlay";
}

void HowToPlayPopUp::EnablePopUp(bool enable, HowToPlayMode mode) {
    if (enable) {
        // The chat hub that would report a connected stream comes with the stream
        // connectors; until then no stream is ever connected.
        constexpr bool streamConnected = false;
        if (!streamConnected || mode == HowToPlayMode::None || Prefs::GetInt(DeclinedKey(mode), 0) == 1)
            return;
    }
    howToPlayMode = enable ? mode : HowToPlayMode::None;
    Show(enable);
}

}  // namespace halvory
