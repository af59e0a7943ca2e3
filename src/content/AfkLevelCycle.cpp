/*
 * Builds and walks the shuffled list of levels for the unattended mode. GenerateAfkLevelList
 * gathers levels from a set of game modes by difficulty, filters them and shuffles the result;
 * PreselectNextRandomLevel moves one place along it and makes that level the current mode, pack
 * and level. Both work on randomLevelList and randomLevelCurrentIndex, which is set to -1 after a
 * rebuild so that the next step lands on entry 0.
 */
#include <algorithm>
#include <array>
#include <string_view>

#include "content/ExtensionMethods.h"
#include "content/GameData.h"
#include "content/ProjectConfig.h"
#include "platform/log/Log.h"

namespace halvory {

void GameData::GenerateAfkLevelList(bool onlyEmojis, int32_t lowest, int32_t highest, bool tiktokConnected) {
    const bool mobile = ProjectConfig::currentDevice == Device::Mobile;
    const std::vector<PackSpawner*>& source =
        onlyEmojis ? onlyEmojisAfkGamemode : (mobile ? mobileAfkGamemodes : pcAfkGamemodes);
    if (onlyEmojis) {
        lowest = 0;
        highest = 10;
    } else {
        // Keeps the range in order: 4 to 2 becomes 4 to 4, a single difficulty, and a negative
        // start becomes 0.
        lowest = std::max(0, lowest);
        highest = std::max(lowest, highest);
    }
    std::vector<Level*> levels;
    for (PackSpawner* mode : source) {
        if (!mode)
            continue;
        // A level of a mode this run does not know would switch to the wrong mode.
        if (std::find(gamemodes.begin(), gamemodes.end(), mode) == gamemodes.end()) {
            Log::Warning("GameData: unattended mode '" + mode->name +
                         "' is not played on this device; skipped");
            continue;
        }
        const auto& byDifficulty = mode->levelsByDifficulty;
        // The upper end is included, and a mode with fewer difficulties than the range simply ends
        // early.
        for (int32_t d = lowest; d <= highest && d < static_cast<int32_t>(byDifficulty.size()); ++d) {
            const auto& entry = byDifficulty[static_cast<std::size_t>(d)];
            levels.insert(levels.end(), entry.begin(), entry.end());
        }
    }
    RemoveBannedLevelsOnTiktok(levels, tiktokConnected);
    if (levels.size() == randomLevelList.size())
        return;
    randomLevelList = std::move(levels);
    ExtensionMethods::Shuffle(randomLevelList);
    randomLevelCurrentIndex = -1;
}

void GameData::RemoveBannedLevelsOnTiktok(std::vector<Level*>& levels, bool tiktokConnected) {
    if (!tiktokConnected)
        return;
    static constexpr std::array<std::string_view, 7> kBanned = {"MONKEY", "CUT THE ROPE", "BATMAN", "CUPHEAD",
                                                                "DONKEY", "NAUGHTY DOG",  "VVVVVV"};
    // Matches the words anywhere in the id, and case counts: an id such as "DONKEY 2" goes,
    // "Donkey" stays.
    std::erase_if(levels, [](const Level* level) {
        return level && std::any_of(kBanned.begin(), kBanned.end(), [level](std::string_view banned) {
                   return level->id.find(banned) != std::string::npos;
               });
    });
}

void GameData::PreselectNextRandomLevel() {
    if (randomLevelList.empty()) {
        Log::Warning("GameData: the unattended mode has no level to show");
        return;
    }
    ++randomLevelCurrentIndex;
    // With three levels the index runs 0, 1, 2, then the list is shuffled again and starts at 0.
    // Each entry comes up once a round, though the last of one round may open the next.
    if (randomLevelCurrentIndex >= static_cast<int32_t>(randomLevelList.size())) {
        ExtensionMethods::Shuffle(randomLevelList);
        randomLevelCurrentIndex = 0;
    }
    const Level* level = randomLevelList[static_cast<std::size_t>(randomLevelCurrentIndex)];
    ChangeToGamemode(level->gamemode);
    currentPackIndex = level->pack;
    currentLevelIndex = level->index;
}

}  // namespace halvory
