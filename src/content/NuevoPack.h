#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "content/Level.h"
#include "content/Picture.h"
#include "platform/render/Color.h"

namespace halvory {

class GameData;

// "Nuevo pack": new pack; it is simply a pack.
// One pack of levels: authored fields first, then what the start-up fills in.
class NuevoPack {
public:
    // Authored.
    bool isSecret = false;            // needs no stars; opens once the player has rated the game
    std::string packId = "New pack";  // text id of the title
    Picture iconoPack;
    Color colorPack = Color::White();
    // One per level; the names carry ids and tags. Handed over to the levels at start (empty
    // after), so a picture is held once.
    std::vector<Picture> imagenesPack;  // "the pack's pictures"

    // Filled at start.
    std::vector<Level> shuffledLevels;  // play order; never resized after start
    int32_t requiredStars = 0;
    int32_t starsToReduce = 0;
    int32_t levelsInAdvance = 0;  // in a single-pack mode: levels open beyond the completed ones

    // Generates the levels in play order and loads the saved progress. Called once, by
    // the game mode while the model is built.
    void Initialize(GameData& data, int32_t gamemodeIndex, int32_t packIndex);

    int32_t gamemodeIndex() const { return gamemodeIndex_; }
    int32_t packIndex() const { return packIndex_; }
    int32_t completedLevelsCount() const { return completedLevelsCount_; }
    int32_t LevelCount() const { return static_cast<int32_t>(shuffledLevels.size()); }
    // nullptr when out of range.
    Level* GetLevel(int32_t i);
    const Level* GetLevel(int32_t i) const;

    bool IsPackCompleted() const;
    bool IsLevelCompleted(int32_t i) const;
    // True when the level was not completed before; the star and the saved flag follow.
    bool SetLevelAsCompleted(int32_t i);
    int32_t GetRequiredStars() const;
    void ReducePackCost(int32_t stars);
    void AddLevelsInAdvance(int32_t levels);
    int32_t GetLastRevealedLevel() const;
    float GetPercentagePackProgression() const;
    int32_t GetFirstUncompletedLevel() const;
    int32_t GetLastCompletedLevel() const;

    std::string GetLevelTitle(int32_t i) const;
    std::string GetLevelDesc(int32_t i) const;
    bool IsDescUnlocked(int32_t) const { return true; }
    bool IsDescriptionInCurrentLanguage(int32_t i) const;

    void SetRevealedTextByHints(int32_t i, std::string marks);
    std::string GetRevealedTextByHints(int32_t i) const;

    static std::string ReductionKey(int32_t packIndex);

private:
    void GenerateLevels();
    bool ValidIndex(int32_t i, const char* operation) const;

    GameData* data_ = nullptr;
    int32_t gamemodeIndex_ = -1;
    int32_t packIndex_ = -1;
    std::vector<bool> completedLevels_;
    std::unordered_map<int32_t, std::string> hintsRedeemed_;  // hint marks by level, this run only
    int32_t completedLevelsCount_ = 0;
};

}  // namespace halvory
