/*
 * Holds the game modes playable on this device and answers questions about their packs, levels and
 * stars. Awake must run first: it takes the content, builds the mode list, publishes the instance
 * and then initializes each mode's packs with its list position. That position is the mode index
 * the other methods take. Until ChangeToGamemode picks a mode, pack and level lookups fall back to
 * the first one, while the star and level totals read 0.
 */
#include "content/GameData.h"

#include <algorithm>
#include <limits>

#include "content/ContentLoader.h"
#include "content/ProjectConfig.h"
#include "platform/device/Paths.h"
#include "platform/log/Log.h"
#include "platform/runtime/Scene.h"

namespace halvory {

GameData::GameData() : loadFromAssets_(true) {}

// loadFromAssets_ stays false here, so Awake keeps the given content instead of reading the
// assets.
GameData::GameData(ContentSet content) : content_(std::move(content)) {}

void GameData::Awake() {
    if (loadFromAssets_)
        content_ = ContentLoader::Load(Paths::AssetsDir());
    pcGamemodes = content_.pcGamemodes;
    mobileGamemodes = content_.mobileGamemodes;
    pcAfkGamemodes = content_.pcAfkGamemodes;
    mobileAfkGamemodes = content_.mobileAfkGamemodes;
    onlyEmojisAfkGamemode = content_.onlyEmojisAfkGamemode;

    BuildGamemodeList();
    PublishInstance(instance, this);
    // The index handed to each mode is its place in gamemodes, so the list must be complete before
    // this loop and keep its order afterwards.
    for (std::size_t i = 0; i < gamemodes.size(); ++i) {
        gamemodes[i]->InitializePacks(*this, static_cast<int32_t>(i));
    }
    // The screen must not dim or sleep while the game runs: the platform's window keeps the
    // screen saver off for as long as it is open (SDL's default), so there is no call here.
}

void GameData::OnDestroy() {
    RetractInstance(instance, this);
}

void GameData::BuildGamemodeList() {
    const bool mobile = ProjectConfig::currentDevice == Device::Mobile;
    gamemodes.clear();
    // Returns false both for a null entry and for a mode already present, so a caller that cares
    // must tell the two apart.
    const auto add = [this](PackSpawner* mode) {
        if (!mode || std::find(gamemodes.begin(), gamemodes.end(), mode) != gamemodes.end())
            return false;
        gamemodes.push_back(mode);
        return true;
    };
    for (PackSpawner* mode : mobile ? mobileGamemodes : pcGamemodes) {
        // A mode listed twice would be built twice under two indices.
        if (!add(mode) && mode)
            Log::Warning("GameData: game mode '" + mode->name + "' is listed twice; kept once");
    }
    // Repeats are dropped without a warning here, because a mode may stand in both the normal and
    // the unattended list.
    for (PackSpawner* mode : mobile ? mobileAfkGamemodes : pcAfkGamemodes)
        add(mode);
    if (gamemodes.empty())
        Log::Error("GameData: no game mode to play on this device");
}

PackSpawner* GameData::CurrentGamemode() const {
    if (currentGamemode_)
        return currentGamemode_;
    return gamemodes.empty() ? nullptr : gamemodes.front();
}

int32_t GameData::CurrentStars() const {
    return currentGamemode_ ? currentGamemode_->CurrentStars() : 0;
}

int32_t GameData::TotalLevels() const {
    return currentGamemode_ ? currentGamemode_->totalLevels : 0;
}

// Returning early on an unchanged count avoids reporting the achievement again. Each later change
// that lands on 250 or more does report it, so listeners can receive it repeatedly.
void GameData::SetCurrentStars(int32_t stars) {
    if (!currentGamemode_ || stars == currentGamemode_->CurrentStars())
        return;
    currentGamemode_->SetCurrentStars(stars);
    if (stars >= kAchievementStars)
        ReportAchievement(kAchievement250Levels);
}

void GameData::AddStarToGamemode(int32_t modeIndex) {
    if (modeIndex < 0 || modeIndex >= GamemodesCount())
        return;
    PackSpawner* mode = gamemodes[static_cast<std::size_t>(modeIndex)];
    // At the int32 maximum, adding one would overflow, so the count stays there.
    if (mode->CurrentStars() == std::numeric_limits<int32_t>::max())
        return;
    const int32_t stars = mode->CurrentStars() + 1;
    if (mode == currentGamemode_) {
        SetCurrentStars(stars);
        return;
    }
    // A level of a mode that is not current still counts for its own mode.
    mode->SetCurrentStars(stars);
    if (stars >= kAchievementStars)
        ReportAchievement(kAchievement250Levels);
}

void GameData::ReportAchievement(const std::string& name) {
    onAchievement.Invoke(name);
}

void GameData::ChangeToGamemode(int32_t index) {
    if (gamemodes.empty())
        return;
    // An index out of range selects the first mode rather than failing.
    if (index < 0 || index >= GamemodesCount())
        index = 0;
    // The event fires only on a real change.
    if (index == currentGamemodeIndex_ && currentGamemode_)
        return;
    // Both fields are set before the event, so listeners that query this object already see the
    // new mode.
    currentGamemodeIndex_ = index;
    currentGamemode_ = gamemodes[static_cast<std::size_t>(index)];
    OnGamemodeChange.Invoke();
}

// Matches by name, not by address, and the first match wins; an unknown name selects the first
// mode.
void GameData::ChangeToGamemode(const PackSpawner& mode) {
    for (std::size_t i = 0; i < gamemodes.size(); ++i) {
        if (gamemodes[i]->name == mode.name) {
            ChangeToGamemode(static_cast<int32_t>(i));
            return;
        }
    }
    ChangeToGamemode(0);
}

void GameData::ChangeToNextGamemode() {
    if (gamemodes.empty())
        return;
    // The index starts at -1, so the first call selects mode 0. With three modes, index 2 wraps
    // back to 0.
    ChangeToGamemode((currentGamemodeIndex_ + 1) % GamemodesCount());
}

NuevoPack* GameData::GetPack(int32_t packIndex) const {
    // currentPackIndex may itself be -1 when no pack is chosen; the range check below then gives
    // nullptr.
    if (packIndex == -1)
        packIndex = currentPackIndex;
    PackSpawner* mode = CurrentGamemode();
    if (!mode || packIndex < 0 || packIndex >= static_cast<int32_t>(mode->listaPacks.size()))
        return nullptr;
    // The pointer leads into the mode's own vector, so anything that reallocates listaPacks
    // invalidates it.
    return &mode->listaPacks[static_cast<std::size_t>(packIndex)];
}

Level* GameData::GetLevel(int32_t levelIndex) const {
    return GetLevel(currentPackIndex, levelIndex == -1 ? currentLevelIndex : levelIndex);
}

Level* GameData::GetLevel(int32_t packIndex, int32_t levelIndex) const {
    PackSpawner* mode = CurrentGamemode();
    if (!mode || packIndex < 0 || packIndex >= static_cast<int32_t>(mode->listaPacks.size()))
        return nullptr;
    return mode->listaPacks[static_cast<std::size_t>(packIndex)].GetLevel(levelIndex);
}

std::vector<NuevoPack>& GameData::GetGamemodePacks(int32_t modeIndex) const {
    // One shared empty list lets the method return a reference even without modes. It is cleared
    // on each such use, so nothing a caller added to it carries over.
    static std::vector<NuevoPack> none;
    PackSpawner* mode = nullptr;
    if (modeIndex == -1) {
        mode = CurrentGamemode();
    } else if (modeIndex >= 0 && modeIndex < GamemodesCount()) {
        mode = gamemodes[static_cast<std::size_t>(modeIndex)];
    } else if (!gamemodes.empty()) {
        mode = gamemodes.front();
    }
    if (!mode) {
        none.clear();
        return none;
    }
    return mode->listaPacks;
}

int32_t GameData::GetPackCount() const {
    const PackSpawner* mode = CurrentGamemode();
    return mode ? static_cast<int32_t>(mode->listaPacks.size()) : 0;
}

void GameData::AddLevelsToDifficulty(int32_t modeIndex, const std::vector<Level*>& levels) {
    // Here -1 does not mean the current mode, unlike in GetGamemodePacks; the call is ignored.
    if (modeIndex < 0 || modeIndex >= GamemodesCount())
        return;
    gamemodes[static_cast<std::size_t>(modeIndex)]->AddLevelsToDifficulty(levels);
}

bool GameData::IsDefaultGamemode() const {
    return !gamemodes.empty() && CurrentGamemode() == gamemodes.front();
}

// Only the first mode counts, whichever mode is current.
bool GameData::IsGameCompleteForHighscores() const {
    if (gamemodes.empty())
        return false;
    const PackSpawner* first = gamemodes.front();
    return first->CurrentStars() >= first->totalLevels;
}

bool GameData::IsWholeGameComplete() const {
    return CurrentStars() >= TotalLevels();
}

int32_t GameData::GetAllStarsCount() const {
    // Summing in 64 bits keeps several large counts from overflowing before the total is capped at
    // the int32 maximum.
    int64_t total = 0;
    for (const PackSpawner* mode : gamemodes)
        total += mode->CurrentStars();
    return static_cast<int32_t>(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
}

bool GameData::IsSinglePackMode(int32_t modeIndex) const {
    // Any index outside the list, not just -1, falls back to the current mode; with no modes at
    // all the answer is false.
    const PackSpawner* mode = modeIndex >= 0 && modeIndex < GamemodesCount()
                                  ? gamemodes[static_cast<std::size_t>(modeIndex)]
                                  : CurrentGamemode();
    return mode && mode->listaPacks.size() == 1;
}

}  // namespace halvory
