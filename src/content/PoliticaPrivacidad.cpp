#include "content/PoliticaPrivacidad.h"

#include "content/PrefNames.h"
#include "content/ProjectConfig.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/Opener.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Node.h"

namespace halvory {
namespace {

// Tolerates nodes that were not assigned, so callers can pass any panel or the logo unchecked.
void Show(Node* node, bool visible) {
    if (node)
        node->SetActive(visible);
}

}  // namespace

// The match is exact and case-sensitive. A matched language whose panel is unset gives nullptr
// rather than the English panel.
Node* PoliticaPrivacidad::PanelFor(std::string_view systemLanguage) const {
    if (systemLanguage == "Spanish")
        return panelES;
    if (systemLanguage == "French")
        return panelFR;
    if (systemLanguage == "Italian")
        return panelIT;
    if (systemLanguage == "Portuguese")
        return panelPO;
    return panelEN;
}

void PoliticaPrivacidad::Start() {
    if (ProjectConfig::currentDevice != Device::Mobile)
        return;
    if (Prefs::GetInt(PrefNames::hasAcceptedPolicy, 0) != 0)
        return;
    // The game's language when one was chosen (in the game or with --language), else the system's.
    std::string language = Prefs::GetString(PrefNames::currentLanguage, "");
    if (language.empty())
        language = DeviceInfo::Current().SystemLanguage();
    Node* panel = PanelFor(language);
    if (!panel) {
        // Without a panel there would be nothing to accept and the game would never start.
        Log::Error("PoliticaPrivacidad: no notice panel for " + language + "; the notice is skipped");
        return;
    }
    Show(panel, true);
    Show(logo, false);
}

void PoliticaPrivacidad::AceptarPolitica() {
    // Hides all five, so it need not know which one Start chose.
    for (Node* panel : {panelES, panelFR, panelIT, panelPO, panelEN})
        Show(panel, false);
    Prefs::SetInt(PrefNames::hasAcceptedPolicy, 1);
    if (!Prefs::Save())
        Log::Error("PoliticaPrivacidad: the acceptance could not be written to disk");
    // The logo returns even when the write failed, so the game can go on.
    Show(logo, true);
}

void PoliticaPrivacidad::IrAPoliticaWeb() {
    // The opener refuses anything but a web address and logs why.
    Opener::Open(urlPolitica);
}

}  // namespace halvory
