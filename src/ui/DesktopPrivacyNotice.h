#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/Behaviour.h"

namespace halvory {

class Node;
class Text;

// The desktop's privacy notice: once, on the first launch, over the main screen. It says what
// the reports to the maker carry and holds their off switch; OK closes it for good. The switch
// can be turned back on there as long as the notice shows; the settings' online_services
// still turns every report off for the whole machine.
class DesktopPrivacyNotice : public Behaviour {
public:
    static constexpr std::string_view kName = "PrivacyNotice";

    // Built under the game's canvas, hidden; it shows itself when it is due.
    static DesktopPrivacyNotice* Build(Node* canvas, std::string policyUrl);

    void PressReportsSwitch();
    void PressOk();
    void PressPolicy();
    bool ReportsOn() const;

protected:
    void Start() override;

private:
    void ShowSwitch();

    std::string policyUrl_;
    Node* panel_ = nullptr;
    Text* switchLabel_ = nullptr;
};

}  // namespace halvory
