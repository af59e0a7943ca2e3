#include "stream/play/StreamAutoplayController.h"

#include "platform/runtime/Scene.h"
#include "solving/GamePanelManager.h"
#include "ui/UIManager.h"

namespace halvory {

void StreamAutoplayController::Awake() {
    PublishInstance(instance, this);
}

void StreamAutoplayController::OnDestroy() {
    RetractInstance(instance, this);
}

void StreamAutoplayController::EnableAutoplayMode(bool enable) {
    isOnAfkStream = enable;
    UIManager* ui = UIManager::instance;
    if (ui)
        ui->allowLetterKeys = ui->allowArrowKeys = !enable;
    if (!enable)
        return;
    if (GamePanelManager::instance)
        GamePanelManager::instance->justSolved = false;
    if (ui)
        ui->GetIntoAutomode();
}

}  // namespace halvory
