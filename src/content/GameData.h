#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/ContentSet.h"
#include "content/Level.h"
#include "content/NuevoPack.h"
#include "content/PackSpawner.h"
#include "platform/render/Color.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

// The content model: the game modes of this device, their packs and levels, the stars, and
// which mode, pack and level are current. Built once in Awake, from the content and the
// saved progress, after the device profile is fixed.
class GameData : public Behaviour {
public:
    static inline GameData* instance = nullptr;

    static constexpr const char* kAchievement250Levels = "achievement_250levels";
    static constexpr int32_t kAchievementStars = 250;

    // Reads assets/content/content.json when it awakes.
    GameData();
    explicit GameData(ContentSet content);

    // Authored device lists (from the content).
    std::vector<PackSpawner*> pcGamemodes;
    std::vector<PackSpawner*> mobileGamemodes;
    std::vector<PackSpawner*> pcAfkGamemodes;
    std::vector<PackSpawner*> mobileAfkGamemodes;
    std::vector<PackSpawner*> onlyEmojisAfkGamemode;

    // The game modes of this run: the device's list, then its unattended-mode list.
    std::vector<PackSpawner*> gamemodes;

    // Set by the screens and the unattended mode; -1 = none.
    int32_t currentPackIndex = -1;
    int32_t currentLevelIndex = -1;
    std::vector<Level*> randomLevelList;
    int32_t randomLevelCurrentIndex = -1;

    Event<> OnStarsChange;
    Event<> OnGamemodeChange;
    // A pack's cost went down: its button wants redrawing.
    Event<NuevoPack&> OnPackCostChange;
    // A pack opened more levels in advance: the level buttons want redrawing.
    Event<NuevoPack&> OnLevelsInAdvanceChange;
    // Store achievements by name. The desktop store bridge listens when it exists; with
    // none attached they go nowhere.
    Event<const std::string&> onAchievement;

    // Shared palette.
    Color colMain{1.0f, 0.33f, 0.33f, 1.0f};
    Color colSoftWhite{0.95f, 0.95f, 0.95f, 1.0f};
    Color colGray{0.615f, 0.615f, 0.615f, 1.0f};
    Color colGreen{0.26f, 1.0f, 0.32f, 1.0f};
    Color colSoftRed{1.0f, 0.0f, 0.0f, 0.25f};
    Color colYellow{0.84f, 0.67f, 0.0f, 1.0f};
    Color colDarkTransparent{0.2f, 0.2f, 0.2f, 0.4f};
    static constexpr Color translucent{1.0f, 1.0f, 1.0f, 0.1f};

    const ContentSet& content() const { return content_; }
    const std::vector<std::filesystem::path>& languageSheets() const { return content_.languageSheets; }

    int32_t GamemodesCount() const { return static_cast<int32_t>(gamemodes.size()); }
    int32_t currentGamemodeIndex() const { return currentGamemodeIndex_; }
    // The chosen mode, nullptr while none is.
    PackSpawner* currentGamemode() const { return currentGamemode_; }
    // The chosen mode, else the first; nullptr only when no mode loaded.
    PackSpawner* CurrentGamemode() const;

    // 0 while no mode is chosen.
    int32_t CurrentStars() const;
    // Ignored while no mode is chosen or when unchanged.
    void SetCurrentStars(int32_t stars);
    int32_t TotalLevels() const;

    void ChangeToGamemode(int32_t index);
    void ChangeToGamemode(const PackSpawner& mode);
    void ChangeToNextGamemode();

    // -1 = currentPackIndex; nullptr when out of range.
    NuevoPack* GetPack(int32_t packIndex = -1) const;
    // In pack currentPackIndex; -1 = currentLevelIndex.
    Level* GetLevel(int32_t levelIndex = -1) const;
    Level* GetLevel(int32_t packIndex, int32_t levelIndex) const;
    // -1 = the current mode; another index out of range = the first mode.
    std::vector<NuevoPack>& GetGamemodePacks(int32_t modeIndex = -1) const;
    int32_t GetPackCount() const;
    void AddLevelsToDifficulty(int32_t modeIndex, const std::vector<Level*>& levels);

    bool IsDefaultGamemode() const;
    bool IsSecretPackRevealed() const { return true; }
    bool IsGameCompleteForHighscores() const;
    bool IsWholeGameComplete() const;
    int32_t GetAllStarsCount() const;
    // An index out of range asks about the current mode.
    bool IsSinglePackMode(int32_t modeIndex) const;

    // A level of that mode was completed: one more star for the mode it belongs to, even
    // when another mode (or none) is current.
    void AddStarToGamemode(int32_t modeIndex);

    // The random level cycle of the unattended mode. The source is the emoji mode with
    // difficulties 0-10 when `onlyEmojis`, else this device's unattended list in
    // [lowest, highest]. A list of the same length keeps the cycle where it was.
    void GenerateAfkLevelList(bool onlyEmojis, int32_t lowest, int32_t highest, bool tiktokConnected);
    // Levels whose id names a brand the TikTok platform bans, removed only while connected.
    static void RemoveBannedLevelsOnTiktok(std::vector<Level*>& levels, bool tiktokConnected);
    // The next level of the cycle becomes current (mode, pack and level); reshuffles at the end.
    void PreselectNextRandomLevel();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void BuildGamemodeList();
    void ReportAchievement(const std::string& name);

    ContentSet content_;
    bool loadFromAssets_ = false;
    int32_t currentGamemodeIndex_ = -1;
    PackSpawner* currentGamemode_ = nullptr;
};

}  // namespace halvory
