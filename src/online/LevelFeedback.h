#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Behaviour.h"

namespace halvory {

// Which levels were opened, and which were completed without hints, for the maker's server.
// Collects the ids; the upload comes with the online services.
class LevelFeedback : public Behaviour {
public:
    static inline LevelFeedback* instance = nullptr;

    void AddOpenedLevel(std::string_view newLevelName);
    void AddCompletedLevel(std::string_view newLevelName, bool usedHints);

    std::vector<std::string> pendingOpened;
    std::vector<std::string> pendingCompleted;
    std::vector<std::string> levelsWhereUsedHints;

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace halvory
