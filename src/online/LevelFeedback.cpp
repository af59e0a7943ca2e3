#include "online/LevelFeedback.h"

#include <algorithm>

#include "platform/runtime/Scene.h"

namespace halvory {
namespace {

bool Holds(const std::vector<std::string>& list, std::string_view id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

void LevelFeedback::Awake() {
    PublishInstance(instance, this);
}

void LevelFeedback::OnDestroy() {
    RetractInstance(instance, this);
}

void LevelFeedback::AddOpenedLevel(std::string_view newLevelName) {
    if (!Holds(pendingOpened, newLevelName))
        pendingOpened.emplace_back(newLevelName);
}

void LevelFeedback::AddCompletedLevel(std::string_view newLevelName, bool usedHints) {
    if (Holds(levelsWhereUsedHints, newLevelName) || Holds(pendingCompleted, newLevelName))
        return;
    (usedHints ? levelsWhereUsedHints : pendingCompleted).emplace_back(newLevelName);
}

}  // namespace halvory
