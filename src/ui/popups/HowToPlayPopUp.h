#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/runtime/Event.h"
#include "ui/popups/PopUp.h"

namespace halvory {

class Text;

enum class HowToPlayMode : int32_t { None = 0, NormalWChat = 1, AfkWChat = 2 };

// How chat play works, offered by the start buttons while a stream is connected; each of
// its two variants can be declined for good.
class HowToPlayPopUp final : public PopUp {
public:
    HowToPlayMode howToPlayMode = HowToPlayMode::None;
    Text* headerText = nullptr;
    Text* bodyText = nullptr;
    // Stands in for the chat hub's answer when set (tools and tests that have no stream).
    static inline std::function<bool()> isConnectedToAnyPlatform;

    HowToPlayPopUp() : PopUp(PopUpPanels::HowToPlay) {}

    void EnablePopUp(bool enable) override { EnablePopUp(enable, HowToPlayMode::None); }
    // Opening is refused without a connected stream, for mode None, and for a declined mode.
    void EnablePopUp(bool enable, HowToPlayMode mode);
    // Remembers not to offer this variant again, and closes.
    void PressDoNotShowAgain();
    // "Declined" + the mode's name in lower case + "HowToPlay".
    static std::string DeclinedKey(HowToPlayMode mode);

    static constexpr std::string_view kCloseByItselfCall = "CloseByItself";

protected:
    void OnDestroy() override;

private:
    // The unattended mode's variant stands over the stream: it goes by itself after
    // `stream_explainer_seconds` or at the first chat line, whichever comes first.
    void CloseByItselfSoon();
    Subscription chatLine_;
};

}  // namespace halvory
