#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/Behaviour.h"

namespace halvory {

class Node;

// "Politica de privacidad": privacy policy.
// The privacy notice of the phone profile, shown in the game's language on every launch
// until it is accepted once. While it shows, the logo is hidden, which holds the game
// scene back (CargarJuego waits for the logo); there is no way to decline.
class PoliticaPrivacidad : public Behaviour {
public:
    // Authored.
    std::string urlPolitica;  // the privacy policy page (a setting)
    Node* panelES = nullptr;
    Node* panelFR = nullptr;
    Node* panelIT = nullptr;
    Node* panelPO = nullptr;
    Node* panelEN = nullptr;
    Node* logo = nullptr;

    // The accept button of every panel: hides them, stores the acceptance, shows the logo.
    void AceptarPolitica();
    // The link of every panel: opens urlPolitica in the system browser.
    void IrAPoliticaWeb();

    // The panel for a system language name ("Spanish", "French", "Italian", "Portuguese";
    // English for every other).
    Node* PanelFor(std::string_view systemLanguage) const;

protected:
    void Start() override;
};

}  // namespace halvory
