/*
 * Writes the top bar's star and titles from the game's state and shows the bar for a limited spell
 * on the main screen. It keeps no state of its own: the nodes, the current screen, the temporal
 * flag and the timer belong to the UIManager it refers to. Missing nodes are skipped, so a partly
 * built bar does no harm.
 */
#include "ui/TopPanel.h"

#include <algorithm>
#include <string>

#include "content/GameData.h"
#include "content/TextLookup.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Image.h"
#include "platform/scene/Text.h"
#include "platform/text/Format.h"
#include "ui/UIManager.h"
#include "ui/lang/LanguageManager.h"
#include "ui/layout/MainScreenLayout.h"
#include "ui/layout/TopBarLayout.h"

namespace halvory {
namespace {

void Show(Node* node, bool visible) {
    if (node)
        node->SetActive(visible);
}

// Gives null when the bar, the path or the Text component is missing, so callers must test the
// result.
Text* TextAt(Node* bar, std::string_view path) {
    Node* node = bar ? bar->Find(path) : nullptr;
    return node ? node->GetComponent<Text>() : nullptr;
}

// TextLookup answers while there is no language manager.
std::string Localised(const std::string& id) {
    return LanguageManager::instance ? LanguageManager::instance->GetText(id) : TextLookup::GetText(id);
}

// UIManager::GoToSpecificMainPanel cancels this timer by the same text written out, so the two
// must stay equal.
constexpr const char* kDisableCall = "DisableTemporalTopPanel";

}  // namespace

void TopPanel::Update() {
    GameData* data = GameData::instance;
    auto setFill = [this](float fill) {
        if (ui_.topPanelProgressStar)
            ui_.topPanelProgressStar->fillAmount = std::clamp(fill, 0.0f, 1.0f);
    };
    auto setTexts = [this](const std::string& title, const std::string& subtitle) {
        if (ui_.topPanelTitleTxt)
            ui_.topPanelTitleTxt->SetText(title);
        if (ui_.topPanelSubtitleTxt)
            ui_.topPanelSubtitleTxt->SetText(subtitle);
    };
    // Unattended mode has fixed titles and a full star, whatever pack is on show.
    if (ui_.UnattendedModeOn()) {
        setFill(1.0f);
        setTexts(Localised("Top_AfkTitle"), Localised("Top_Live"));
        return;
    }
    Show(ui_.topPanelSubtitleHolder, true);
    NuevoPack* pack = data ? data->GetPack() : nullptr;
    if (!pack) {
        const int32_t stars = data ? data->CurrentStars() : 0;
        const int32_t total = data ? data->TotalLevels() : 0;
        // The test avoids dividing by zero when there are no levels. 30 stars of 120 levels fill
        // the star to 0.25.
        setFill(total > 0 ? static_cast<float>(stars) / static_cast<float>(total) : 0.0f);
        // The packs screen of each mode is titled with the mode's name.
        const PackSpawner* mode = data ? data->CurrentGamemode() : nullptr;
        std::string title = mode ? Localised(MainScreenLayout::GamemodeTextId(mode->name)) : std::string();
        setTexts(title.empty() ? Localised("Pack_None") : title, Format("{0} / {1}", stars, total));
        return;
    }
    setFill(pack->GetPercentagePackProgression());
    setTexts(Localised(pack->packId), Format("{0} / {1}", pack->completedLevelsCount(), pack->LevelCount()));
}

void TopPanel::ShowTemporal() {
    ui_.topPanelTemporalEnabled = true;
    Show(ui_.topPanel, true);
    // On the main screen there is nothing to go back to, so the bar shows there without its arrow.
    Show(ui_.topPanelBackArrow, ui_.currentMainUIPanel > MainUIPanels::Main);
    // Cancelling first restarts the countdown, so hints coming in one after another keep the bar
    // up.
    ui_.CancelInvoke(kDisableCall);
    ui_.Invoke(kDisableCall, UIManager::kTemporalTopPanelSeconds, [this] { DisableTemporal(); });
}

// Ends the spell but goes by the current screen: if the player has moved beyond the main screen
// meanwhile, the bar stays.
void TopPanel::DisableTemporal() {
    ui_.topPanelTemporalEnabled = false;
    const bool beyondMain = ui_.currentMainUIPanel > MainUIPanels::Main;
    Show(ui_.topPanel, beyondMain);
    Show(ui_.topPanelBackArrow, beyondMain);
}

Text* TopPanel::HintCountText() const {
    return TextAt(ui_.topPanel, TopBarLayout::kHintsCountPath);
}

Text* TopPanel::HintTimerText() const {
    return TextAt(ui_.topPanel, TopBarLayout::kHintsTimerPath);
}

}  // namespace halvory
