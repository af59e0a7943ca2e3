#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content/Level.h"
#include "content/NuevoPack.h"
#include "content/Picture.h"

namespace halvory {

class GameData;

// Despite the name, a game mode (Classic, Emojis, ...), not something that makes packs.
// One game mode: an authored record of packs, plus its stars and levels by difficulty once
// the model is built.
class PackSpawner {
public:
    // Authored.
    std::string name;  // identifies the mode in comparisons and in the "Gamemode_" key
    Picture coinIcon;
    std::vector<NuevoPack> listaPacks;  // "list of packs", in menu order; never resized after start

    // Filled at start.
    std::vector<NuevoPack*> noSecretList;
    int32_t gamemodeIndex = -1;
    int32_t totalLevels = 0;
    // Entry d: every level of difficulty d, in pack order and play order.
    std::vector<std::vector<Level*>> levelsByDifficulty;

    // Builds the packs and loads the mode's progress. Called once per run.
    void InitializePacks(GameData& data, int32_t modeIndex);
    void UpdateStarRequirements();
    void AddLevelsToDifficulty(const std::vector<Level*>& levels);

    int32_t CurrentStars() const { return currentStars_; }
    // A different value raises GameData::OnStarsChange.
    void SetCurrentStars(int32_t stars);

    // The requirement of each non-secret pack from the level counts, in order: the share of
    // the stars before it grows from 50 % to 95 %, in 32-bit float as the content was tuned,
    // then rounded half to even and cut down to a multiple of 5.
    static std::vector<int32_t> StarRequirements(const std::vector<int32_t>& levelCounts);

private:
    GameData* data_ = nullptr;
    int32_t currentStars_ = 0;
};

}  // namespace halvory
