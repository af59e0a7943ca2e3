#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Behaviour.h"

namespace halvory {

// Which levels were opened, and which were completed without hints, for the maker's server.
// Ids stay pending until the server confirmed a report holding them; a reported id is
// never reported again, and a level once completed with a hint is never reported completed.
class LevelFeedback : public Behaviour {
public:
    static inline LevelFeedback* instance = nullptr;

    void AddOpenedLevel(std::string_view newLevelName);
    void AddCompletedLevel(std::string_view newLevelName, bool usedHints);

    float secondsFirstMessage = 30.0f;
    float secondsPerMessage = 180.0f;

    std::vector<std::string> pendantOpenedLevel;
    std::vector<std::string> pendantCompletedLevel;
    std::vector<std::string> sentOpenedLevel;
    std::vector<std::string> sentCompletedLevel;
    std::vector<std::string> levelsWhereUsedHints;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Routine ReportRoutine();
    void SavePending();
    void SaveSent();
};

}  // namespace halvory
