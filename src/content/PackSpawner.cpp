/*
 * Builds the packs of one game mode and derives from them the star requirements, the totals and
 * the table of levels by difficulty. InitializePacks drives the start-up: each pack loads itself
 * first, because the requirements and totals are computed from the level and completion counts
 * that this yields. The mode keeps raw pointers to packs and levels, so neither may move
 * afterwards.
 */
#include "content/PackSpawner.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "content/GameData.h"

namespace halvory {

void PackSpawner::InitializePacks(GameData& data, int32_t modeIndex) {
    data_ = &data;
    gamemodeIndex = modeIndex;
    // Must come before the loop, as the packs hand over their levels while they initialise.
    levelsByDifficulty.clear();
    for (std::size_t p = 0; p < listaPacks.size(); ++p) {
        listaPacks[p].Initialize(data, modeIndex, static_cast<int32_t>(p));
    }
    UpdateStarRequirements();

    int64_t levels = 0, completed = 0;
    for (const auto& pack : listaPacks) {
        levels += pack.LevelCount();
        completed += pack.completedLevelsCount();
    }
    totalLevels = static_cast<int32_t>(std::min<int64_t>(levels, std::numeric_limits<int32_t>::max()));
    // Loading, not earning: no star event.
    currentStars_ = static_cast<int32_t>(std::min<int64_t>(completed, std::numeric_limits<int32_t>::max()));
}

void PackSpawner::UpdateStarRequirements() {
    noSecretList.clear();
    std::vector<int32_t> counts;
    for (auto& pack : listaPacks) {
        if (pack.isSecret) {
            pack.requiredStars = 0;
        } else {
            noSecretList.push_back(&pack);
            counts.push_back(pack.LevelCount());
        }
    }
    const std::vector<int32_t> requirements = StarRequirements(counts);
    for (std::size_t k = 0; k < noSecretList.size(); ++k)
        noSecretList[k]->requiredStars = requirements[k];
}

// Three packs of 20 levels give 0, 10 and 35: the second asks for 0.725 of 20, about 14.5, rounded
// to 14 and cut to 10; the third for 0.95 of 40, 38, cut to 35.
std::vector<int32_t> PackSpawner::StarRequirements(const std::vector<int32_t>& levelCounts) {
    const std::size_t n = levelCounts.size();
    std::vector<int32_t> requirements(n, 0);
    // With one pack there is no step (and nothing to divide by).
    const float step = n > 1 ? 1.0f / static_cast<float>(n - 1) : 0.0f;
    float f = 0.0f;
    int64_t before = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (k > 0)
            f += step;
        const float share = f * 0.45f + 0.5f;
        const float stars = share * static_cast<float>(before);
        // nearbyint rounds halves to even in the default rounding mode.
        const int64_t rounded = static_cast<int64_t>(std::nearbyint(stars));
        requirements[k] =
            static_cast<int32_t>(std::min<int64_t>(rounded / 5 * 5, std::numeric_limits<int32_t>::max()));
        // Added after the requirement is set, so a pack's own levels never count towards opening
        // it.
        before += std::max<int32_t>(0, levelCounts[k]);
    }
    return requirements;
}

void PackSpawner::AddLevelsToDifficulty(const std::vector<Level*>& levels) {
    for (Level* level : levels) {
        // A negative difficulty would become a huge index in the cast below.
        if (!level || level->difficulty < 0)
            continue;
        const auto d = static_cast<std::size_t>(level->difficulty);
        if (d >= levelsByDifficulty.size())
            levelsByDifficulty.resize(d + 1);
        levelsByDifficulty[d].push_back(level);
    }
}

void PackSpawner::SetCurrentStars(int32_t stars) {
    if (stars == currentStars_)
        return;
    currentStars_ = stars;
    if (data_)
        data_->OnStarsChange.Invoke();
}

}  // namespace halvory
