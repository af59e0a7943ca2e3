/*
 * Once the selected panel turns out to be a packs or levels panel that does not exist, switches
 * the UI driver to the main panel.
 */
#include "app/MissingScreensStandIn.h"

#include "ui/UIManager.h"

namespace halvory {

void MissingScreensStandIn::LateUpdate() {
    UIManager* ui = UIManager::instance;
    if (!ui)
        return;
    const bool packsMissing = ui->currentMainUIPanel == MainUIPanels::Packs && !ui->packsPanel;
    const bool levelsMissing = ui->currentMainUIPanel == MainUIPanels::Levels && !ui->levelsPanel;
    if (packsMissing || levelsMissing)
        ui->GoToSpecificMainPanel(MainUIPanels::Main);
}

}  // namespace halvory
