/*
 * Builds two node trees that share a logo: the loading scene, with its bar and on phones its
 * privacy panels, and the intro cover that later fades off the main screen. Build makes the nodes
 * first, then attaches PoliticaPrivacidad and CargarJuego to the top node and hands them pointers
 * to what they drive. The panel texts come straight from the text sheet through ReadNoticeTexts,
 * which parses it into one set of texts per language. Several lists are matched by position, so
 * the panel names, the panel languages and the five panel pointers must stay in the same order.
 */
#include "app/LoadingScreenLayout.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "content/PoliticaPrivacidad.h"
#include "content/ProjectConfig.h"
#include "content/SceneRoot.h"
#include "kit/LayoutKit.h"
#include "kit/Theme.h"
#include "platform/device/Paths.h"
#include "platform/log/Log.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Button.h"
#include "platform/scene/Canvas.h"
#include "platform/scene/CanvasGroup.h"
#include "platform/scene/Image.h"
#include "platform/scene/Text.h"
#include "platform/text/Utf8.h"
#include "platform/tween/Animator.h"
#include "platform/tween/Ease.h"
#include "ui/lang/LanguageManager.h"

namespace halvory {
namespace {

using K = LayoutKit;

constexpr float kLogoTop = 560.0f;
// The height is the sum of the parts BuildLogo stacks: 300 for the mark, a gap of 40 and 130 for
// the title make 470. Change one and this has to follow.
constexpr Vec2 kLogoSize{760, 470};
constexpr float kMarkSize = 300.0f;
constexpr float kBarTop = 1380.0f;
constexpr Vec2 kBarSize{720, 44};
constexpr float kBarInset = 6.0f;
constexpr Vec2 kCardSize{940, 1240};
constexpr Color kDim{0.0f, 0.0f, 0.0f, 0.6f};
constexpr Color kLink{0.659f, 1.0f, 0.980f, 1.0f};  // #A8FFFA
constexpr Color kBody{0.95f, 0.95f, 0.95f, 0.85f};

// Each panel's language, in the order of kPanelNames.
constexpr std::array<Languages, 5> kPanelLanguages = {
    Languages::Spanish, Languages::French, Languages::Italian, Languages::Portuguese, Languages::English};

// Both trees call this, and the intro's animation finds the node again by the name "Logo", so the
// name must not change on one side alone.
Node* BuildLogo(Node* parent) {
    Node* logo = K::Box(parent, "Logo", {0.5f, 0}, {0.5f, 0}, {0, kLogoTop}, kLogoSize);
    Node* mark = K::Box(logo, "Mark", {0.5f, 0}, {0.5f, 0}, {0, 0}, {kMarkSize, kMarkSize});
    K::Paint(mark, Theme::kAccent, K::Rounded({kMarkSize, kMarkSize}, 64), false);
    K::Label(K::Fill(mark, "Sign", 0, 0, 0, 16), "?", 230, Theme::kTextLight);
    Node* title = K::Box(logo, "Title", {0.5f, 0}, {0.5f, 0}, {0, kMarkSize + 40}, {kLogoSize.x, 130});
    K::Label(title, "HALVORY", 124, Theme::kTextLight);
    return logo;
}

// Both values are worked out from the normalised time alone, so a skipped frame does no harm.
// Halfway through, InQuad gives 0.25 and the cover still has alpha 0.75, while OutCubic gives
// 0.875 and the logo is already at scale 1.22.
void AddIntroState(Animator* animator) {
    // The cover fades while the logo grows, revealing the main screen beneath.
    animator->AddState(std::string(CargarJuego::kAnimIntroLogo), CargarJuego::kIntroSeconds,
                       [](Node& intro, ClipTime t) {
                           if (auto* group = intro.GetComponent<CanvasGroup>())
                               group->alpha = 1.0f - EaseValue(Ease::InQuad, t.normalized);
                           if (Node* logo = intro.Find("Logo")) {
                               const float s = 1.0f + 0.25f * EaseValue(Ease::OutCubic, t.normalized);
                               logo->rect().localScale = {s, s, 1};
                           }
                       });
}

// Both buttons capture `politica` as a plain pointer, so it has to live as long as they can be
// pressed. Build puts it on the top node that also holds the panels.
Node* BuildPanel(Node* parent, std::string_view name, const PrivacyNoticeTexts& texts,
                 PoliticaPrivacidad* politica) {
    Node* panel = K::Fill(parent, std::string(name));
    K::Paint(panel, kDim);  // catches the pointer: nothing beneath can be pressed
    Node* card = K::Box(panel, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, kCardSize);
    K::Paint(card, Theme::kPanel, K::Rounded(kCardSize, 36));

    K::Label(K::Box(card, "Title", {0.5f, 0}, {0.5f, 0}, {0, 70}, {820, 130}), texts.title, 64,
             Theme::kTextLight);
    // The card's parts are fitted by hand to its height of 1240. From its top, the body takes 230
    // to 870, the link button 870 to 980 and the accept button 1020 to 1160, so a taller body
    // would run into the link.
    K::Label(K::Box(card, "Body", {0.5f, 0}, {0.5f, 0}, {0, 230}, {820, 640}), texts.body, 42, kBody,
             TextAlign::Top, false, true);

    const Vec2 linkSize{720, 110};
    Node* link = K::Box(card, "LinkButton", {0.5f, 1}, {0.5f, 1}, {0, -260}, linkSize);
    Button* linkButton = K::Press(link, K::Paint(link, Theme::kPanelLight, K::Rounded(linkSize, 55)));
    K::Label(K::Fill(link, "Label"), texts.link, 42, kLink);
    linkButton->onClick.Subscribe([politica] { politica->IrAPoliticaWeb(); });

    const Vec2 acceptSize{720, 140};
    Node* accept = K::Box(card, "AcceptButton", {0.5f, 1}, {0.5f, 1}, {0, -80}, acceptSize);
    Button* acceptButton = K::Press(accept, K::Paint(accept, Theme::kAccent, K::Rounded(acceptSize, 70)));
    K::Label(K::Fill(accept, "Label"), texts.accept, 58, Theme::kTextLight);
    acceptButton->onClick.Subscribe([politica] { politica->AceptarPolitica(); });

    // All panels cover the same area, so each starts inactive and waits to be picked.
    panel->SetActive(false);
    return panel;
}

// An empty file still counts as read, because inserting nothing marks the output stream as failed
// and not `in`. A file that does not open leaves `in` failed, and `ok` becomes false.
std::string ReadFile(const std::filesystem::path& file, bool* ok) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    *ok = static_cast<bool>(in) || in.eof();
    return text.str();
}

// The parts are views into `text`, which must outlive them. With "a||b" split at '|', dropping
// empties gives "a" and "b"; keeping them gives "a", "" and "b".
std::vector<std::string_view> SplitAt(std::string_view text, char separator, bool dropEmpty) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The end position itself is still a valid start, so text that ends in a separator yields a
    // last empty part, and empty text yields one empty part unless empties are dropped.
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view part = text.substr(start, end - start);
        if (!dropEmpty || !part.empty())
            parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

}  // namespace

// "PanelES" with "Card/Title" gives "PanelES/Card/Title"; without a second part no slash is added.
std::string LoadingScreenLayout::PanelPath(std::string_view panel, std::string_view below) {
    std::string path = std::string(panel);
    if (!below.empty())
        path += "/" + std::string(below);
    return path;
}

std::array<PrivacyNoticeTexts, 5> LoadingScreenLayout::ReadNoticeTexts(const std::filesystem::path& sheet) {
    std::array<PrivacyNoticeTexts, 5> out;
    bool ok = false;
    // `ok` stays false when the file does not exist, so one branch handles both a missing and an
    // unreadable sheet. The records and fields below are views into this string.
    const std::string text = std::filesystem::exists(sheet) ? ReadFile(sheet, &ok) : std::string();
    if (!ok) {
        Log::Warning("the privacy notice: cannot read " + sheet.string() + "; its texts stay empty");
        return out;
    }
    // The sheet format of the language tables: records start at "|", fields at tabs, the
    // first record names the language columns.
    const std::vector<std::string_view> records = SplitAt(text, '|', true);
    if (records.empty()) {
        Log::Warning("the privacy notice: " + sheet.string() + " is empty");
        return out;
    }
    // Empty fields are kept here and in the records below, since a column is found by its position
    // and a dropped blank would shift the languages after it.
    const std::vector<std::string_view> header = SplitAt(records[0], '\t', false);
    std::array<int, 5> columns{};
    for (Languages language : kAllLanguages)
        columns[static_cast<std::size_t>(language)] = LanguageManager::GetColumnIndex(header, language);

    // Pairs each sheet id with the member it fills, so one loop serves all four texts. `found`
    // uses the same index.
    const std::array<std::pair<std::string_view, std::string PrivacyNoticeTexts::*>, 4> ids = {{
        {kTitleId, &PrivacyNoticeTexts::title},
        {kBodyId, &PrivacyNoticeTexts::body},
        {kLinkId, &PrivacyNoticeTexts::link},
        {kAcceptId, &PrivacyNoticeTexts::accept},
    }};
    std::array<bool, 4> found{};
    for (std::size_t r = 1; r < records.size(); ++r) {
        const std::vector<std::string_view> fields = SplitAt(records[r], '\t', false);
        if (fields.size() < 2)
            continue;
        // The id sits in the second field. It is compared after normalising, so the id constants
        // must be written in the form NormaliseId returns.
        const std::string id = LanguageManager::NormaliseId(fields[1]);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (id != ids[i].first)
                continue;
            // Marks that the id exists, even if some languages have no text for it; those are
            // filled from English below. If an id comes twice, the later record overwrites the
            // columns it has.
            found[i] = true;
            for (Languages language : kAllLanguages) {
                const int column = columns[static_cast<std::size_t>(language)];
                // A negative column means the header lacks the language, and a record may end
                // before the column. Either way the text stays as it was.
                if (column >= 0 && static_cast<std::size_t>(column) < fields.size()) {
                    out[static_cast<std::size_t>(language)].*ids[i].second =
                        LanguageManager::FormatString(Trim(fields[static_cast<std::size_t>(column)]));
                }
            }
        }
    }
    // Runs after all records are read, so the order of rows does not matter. English is a
    // reference into `out` and passes through the loop too; if its own text is empty, the gaps
    // stay empty.
    const PrivacyNoticeTexts& english = out[static_cast<std::size_t>(Languages::English)];
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (!found[i]) {
            Log::Warning("the privacy notice: " + sheet.string() + " has no id " + std::string(ids[i].first));
            continue;
        }
        for (PrivacyNoticeTexts& texts : out) {
            if ((texts.*ids[i].second).empty())
                texts.*ids[i].second = english.*ids[i].second;
        }
    }
    return out;
}

// The returned struct holds plain pointers into the tree built under `parent`, so they are valid
// only while those nodes exist.
LoadingScreen LoadingScreenLayout::Build(Node* parent, const LoadingScreenOptions& options) {
    LoadingScreen screen;
    Node* root = parent->AddChild(std::string(kSceneName));
    root->rect().Stretch();
    screen.root = root;
    root->AddComponent<SceneRoot>(std::string(kSceneName));
    // Stays null when the caller supplies the canvas, and CargarJuego is then given that null.
    Canvas* canvas = options.ownCanvas ? root->AddComponent<Canvas>() : nullptr;

    K::Paint(K::Fill(root, "Background"), Theme::kBackground, 0, false);
    screen.logo = BuildLogo(root);

    Node* frame = K::Box(root, "BarFrame", {0.5f, 0}, {0.5f, 0.5f}, {0, kBarTop}, kBarSize);
    K::Paint(frame, Theme::kPanelLight, K::Rounded(kBarSize, kBarSize.y / 2), false);
    Node* barNode = K::Fill(frame, "Bar", kBarInset, kBarInset, kBarInset, kBarInset);
    // The fill is rounded to its own size, not the frame's: 720 by 44 less 6 on each side is 708
    // by 32, which gives a radius of 16.
    const Vec2 barSize{kBarSize.x - 2 * kBarInset, kBarSize.y - 2 * kBarInset};
    screen.bar = K::Paint(barNode, Theme::kAccent, K::Rounded(barSize, barSize.y / 2), false);
    screen.bar->fillMethod = Image::FillMethod::Horizontal;
    screen.bar->fillOrigin = Image::Left;
    screen.bar->fillAmount = 0.0f;

    // Created before the panels because their buttons capture it.
    auto* politica = root->AddComponent<PoliticaPrivacidad>();
    politica->urlPolitica = options.privacyPolicyUrl;
    politica->logo = screen.logo;
    std::array<Node*, 5> panels{};
    // Only phones show the notice: a desktop builds none of it.
    if (ProjectConfig::currentDevice == Device::Mobile) {
        const std::filesystem::path sheet =
            options.textSheet.empty() ? Paths::AssetsDir() / "lang" / "ui.tsv" : options.textSheet;
        const std::array<PrivacyNoticeTexts, 5> texts = ReadNoticeTexts(sheet);
        // The texts are indexed by Languages but the panels by their own order, so kPanelLanguages
        // translates: index 3 is "PanelPO" and takes the Portuguese texts.
        for (std::size_t i = 0; i < kPanelNames.size(); ++i)
            panels[i] = BuildPanel(root, kPanelNames[i], texts[static_cast<std::size_t>(kPanelLanguages[i])],
                                   politica);
    }
    // On a desktop these are all null, since no panel was built.
    politica->panelES = panels[0];
    politica->panelFR = panels[1];
    politica->panelIT = panels[2];
    politica->panelPO = panels[3];
    politica->panelEN = panels[4];
    screen.politica = politica;

    auto* cargar = root->AddComponent<CargarJuego>();
    cargar->barraDeCarga = screen.bar;
    cargar->logo = screen.logo;
    cargar->canvas = canvas;
    cargar->loadSceneAsync = options.loadSceneAsync;
    screen.cargarJuego = cargar;
    return screen;
}

Node* LoadingScreenLayout::BuildIntro(Node* parent) {
    Node* intro = K::Fill(parent, "Intro");
    // The group is what the intro state fades. It lets presses through, so the cover does not hold
    // up the screen beneath while it is still visible.
    intro->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    K::Paint(K::Fill(intro, "Background"), Theme::kBackground, 0, false);
    BuildLogo(intro);
    AddIntroState(intro->AddComponent<Animator>());
    // Unlike the one in Build, this CargarJuego is given no bar, logo, canvas or load function.
    intro->AddComponent<CargarJuego>();
    return intro;
}

}  // namespace halvory
