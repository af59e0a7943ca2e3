#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "content/CargarJuego.h"

namespace halvory {

class Image;
class Node;
class PoliticaPrivacidad;

// What the loading screen's builder hands back.
struct LoadingScreen {
    Node* root = nullptr;  // the loading scene's top node
    Image* bar = nullptr;
    Node* logo = nullptr;
    CargarJuego* cargarJuego = nullptr;
    PoliticaPrivacidad* politica = nullptr;
};

struct LoadingScreenOptions {
    std::string privacyPolicyUrl;
    // The app's loading scene draws on a canvas of its own; tests share the test screen's.
    bool ownCanvas = true;
    // The sheet holding the notice's texts; empty: lang/ui.tsv of the assets.
    std::filesystem::path textSheet;
    // Starts the game scene's background load.
    CargarJuego::LoadSceneAsync loadSceneAsync;
};

// The texts of one privacy notice panel.
struct PrivacyNoticeTexts {
    std::string title, body, link, accept;
};

// Builds the loading scene in code: the background, the logo, the loading bar, and the
// five privacy notice panels on phones (hidden; PoliticaPrivacidad shows one), each in its
// own language whatever the game's language is, since the language tables do not exist
// yet while this screen shows.
//
// Node names under the scene's top node "CargarJuego": Background, Logo, BarFrame/Bar,
// Panel<XX> for XX in ES FR IT PO EN, and under each panel Card/Title, Card/Body,
// Card/LinkButton, Card/AcceptButton.
class LoadingScreenLayout {
public:
    static constexpr std::string_view kSceneName = "CargarJuego";
    static constexpr std::array<std::string_view, 5> kPanelNames = {"PanelES", "PanelFR", "PanelIT",
                                                                    "PanelPO", "PanelEN"};
    // The sheet ids of the notice.
    static constexpr std::string_view kTitleId = "privacy_title";
    static constexpr std::string_view kBodyId = "privacy_body";
    static constexpr std::string_view kLinkId = "privacy_link";
    static constexpr std::string_view kAcceptId = "privacy_accept";

    static LoadingScreen Build(Node* parent, const LoadingScreenOptions& options);

    // The game scene's copy of the loading screen: the logo over the background, a
    // CargarJuego that plays AnimIntroLogo (the cover fades, the logo grows) and removes
    // it a second later.
    static Node* BuildIntro(Node* parent);

    // The notice texts in each language (index: Languages), from `sheet`. A text missing in
    // a language is taken from English; a missing sheet or id is logged and left empty.
    static std::array<PrivacyNoticeTexts, 5> ReadNoticeTexts(const std::filesystem::path& sheet);

    static std::string PanelPath(std::string_view panel, std::string_view below = {});
};

}  // namespace halvory
