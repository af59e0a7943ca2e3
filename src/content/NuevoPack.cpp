/*
 * Holds the play order, completion flags, star cost and hint marks of one pack. Initialize moves
 * the authored pictures into levels, shuffles them with a seed taken from the device and then
 * reads the saved progress by level id. Afterwards the levels, the completion flags and the hint
 * marks are all addressed by position in that play order. Methods that change progress or costs
 * update the fields in memory and also write to the preferences store, whereas hint marks stay in
 * memory. Packs at the same index in different modes share one stored star reduction.
 */
#include "content/NuevoPack.h"

#include <algorithm>
#include <limits>
#include <map>

#include "content/ExtensionMethods.h"
#include "content/GameData.h"
#include "content/PrefNames.h"
#include "content/ProjectConfig.h"
#include "content/TextLookup.h"
#include "platform/device/DeviceInfo.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"

namespace halvory {
namespace {

constexpr int32_t kLevelsInAdvancePhone = 3;
constexpr int32_t kLevelsInAdvanceDesktop = 9;

// Adds in 64 bits and clamps, since overflowing a signed 32-bit sum is undefined: 2147483647 + 1
// stays 2147483647.
int32_t SaturatingAdd(int32_t a, int32_t b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(
        std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

std::string Trim(const std::string& text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string LevelsInAdvanceKey(const std::string& modeName) {
    return "Gamemode_" + modeName;
}

}  // namespace

std::string NuevoPack::ReductionKey(int32_t packIndex) {
    return std::string(PrefNames::packReducedStars) + std::to_string(packIndex);
}

// The data pointer and both indices must be set before GenerateLevels, which stamps them on the
// levels and registers the levels under the mode. Completion is loaded after it, because the flags
// follow the shuffled order.
void NuevoPack::Initialize(GameData& data, int32_t gamemodeIndex, int32_t packIndex) {
    data_ = &data;
    gamemodeIndex_ = gamemodeIndex;
    packIndex_ = packIndex;

    GenerateLevels();

    // Only the pack index is in the key: packs at one index share it across modes.
    starsToReduce = Prefs::GetInt(ReductionKey(packIndex_), 0);
    const int32_t defaultInAdvance =
        ProjectConfig::currentDevice == Device::Mobile ? kLevelsInAdvancePhone : kLevelsInAdvanceDesktop;
    const PackSpawner* mode = gamemodeIndex_ >= 0 && gamemodeIndex_ < data.GamemodesCount()
                                  ? data.gamemodes[static_cast<std::size_t>(gamemodeIndex_)]
                                  : nullptr;
    levelsInAdvance =
        mode ? Prefs::GetInt(LevelsInAdvanceKey(mode->name), defaultInAdvance) : defaultInAdvance;

    packId = Trim(packId);
    // Sized only now that the shuffle is done: flag i belongs to shuffledLevels[i], not to the
    // i-th authored picture.
    completedLevels_.assign(shuffledLevels.size(), false);
    completedLevelsCount_ = 0;
    for (std::size_t i = 0; i < shuffledLevels.size(); ++i) {
        // Only 1 counts as yes.
        if (Prefs::GetInt(shuffledLevels[i].id, 0) == 1) {
            completedLevels_[i] = true;
            ++completedLevelsCount_;
        }
    }
    hintsRedeemed_.clear();
}

void NuevoPack::GenerateLevels() {
    std::vector<Level> levels;
    levels.reserve(imagenesPack.size());
    for (std::size_t i = 0; i < imagenesPack.size(); ++i) {
        // The position passed here is provisional; it is overwritten once the play order is known.
        levels.emplace_back(gamemodeIndex_, packIndex_, static_cast<int32_t>(i), std::move(imagenesPack[i]));
    }
    imagenesPack.clear();
    imagenesPack.shrink_to_fit();

    // The order is fixed per device: stable across launches, different between devices.
    const std::string seed = DeviceInfo::Current().DeviceId();
    // The map walks its keys in ascending order, so a single-pack mode runs from easy to hard and
    // the seed only mixes levels of equal difficulty. Difficulties 2, 1, 2 give the 1 first, then
    // the two 2s in seeded order.
    if (data_->IsSinglePackMode(gamemodeIndex_)) {
        std::map<int32_t, std::vector<Level>> groups;
        for (auto& level : levels)
            groups[level.difficulty].push_back(std::move(level));
        levels.clear();
        for (auto& [difficulty, group] : groups) {
            ExtensionMethods::ShuffleWithSeed(group, seed);
            for (auto& level : group)
                levels.push_back(std::move(level));
        }
    } else {
        ExtensionMethods::ShuffleWithSeed(levels, seed);
    }

    // Addresses are taken only after the levels have reached their final vector. They are handed
    // out below, so adding, removing or reordering elements later would leave those pointers
    // dangling or aimed at another level.
    shuffledLevels = std::move(levels);
    std::vector<Level*> inOrder;
    inOrder.reserve(shuffledLevels.size());
    for (std::size_t i = 0; i < shuffledLevels.size(); ++i) {
        shuffledLevels[i].index = static_cast<int32_t>(i);
        inOrder.push_back(&shuffledLevels[i]);
    }
    data_->AddLevelsToDifficulty(gamemodeIndex_, inOrder);
}

Level* NuevoPack::GetLevel(int32_t i) {
    return i >= 0 && i < LevelCount() ? &shuffledLevels[static_cast<std::size_t>(i)] : nullptr;
}

const Level* NuevoPack::GetLevel(int32_t i) const {
    return i >= 0 && i < LevelCount() ? &shuffledLevels[static_cast<std::size_t>(i)] : nullptr;
}

// Checks the flag vector as well as the level count, so a caller that passes may index both
// without a further test.
bool NuevoPack::ValidIndex(int32_t i, const char* operation) const {
    if (i >= 0 && i < LevelCount() && static_cast<std::size_t>(i) < completedLevels_.size())
        return true;
    Log::Error(std::string(operation) + ": pack '" + packId + "' has no level " + std::to_string(i));
    return false;
}

// An empty pack counts as completed, since 0 >= 0; this agrees with GetPercentagePackProgression.
bool NuevoPack::IsPackCompleted() const {
    return completedLevelsCount_ >= LevelCount();
}

bool NuevoPack::IsLevelCompleted(int32_t i) const {
    return i >= 0 && static_cast<std::size_t>(i) < completedLevels_.size() &&
           completedLevels_[static_cast<std::size_t>(i)];
}

bool NuevoPack::SetLevelAsCompleted(int32_t i) {
    if (!ValidIndex(i, "SetLevelAsCompleted"))
        return false;
    // A repeated completion leaves here, before the count and the star, so each level earns its
    // star once.
    if (completedLevels_[static_cast<std::size_t>(i)])
        return false;
    // The flag and count change before the star is added, so whatever AddStarToGamemode reaches
    // sees the pack already updated.
    completedLevels_[static_cast<std::size_t>(i)] = true;
    ++completedLevelsCount_;
    if (data_)
        data_->AddStarToGamemode(gamemodeIndex_);
    Prefs::SetInt(shuffledLevels[static_cast<std::size_t>(i)].id, 1);
    Prefs::Save();
    return true;
}

int32_t NuevoPack::GetRequiredStars() const {
    if (isSecret)
        return 0;
    // Subtracts in 64 bits and clamps at zero: 20 required stars with a reduction of 5 leave 15,
    // with a reduction of 30 they leave 0.
    const int64_t left = static_cast<int64_t>(requiredStars) - starsToReduce;
    return static_cast<int32_t>(std::clamp<int64_t>(left, 0, std::numeric_limits<int32_t>::max()));
}

void NuevoPack::ReducePackCost(int32_t stars) {
    // The stored reduction is shared by the packs at this index in every mode: add to what
    // is stored, not to this pack's copy, and give every sharer the new total.
    const std::string key = ReductionKey(packIndex_);
    // The pack's own copy serves only as the default when nothing is stored. With 5 stored and 10
    // passed in, the new total is 15.
    const int32_t total = SaturatingAdd(Prefs::GetInt(key, starsToReduce), stars);
    Prefs::SetInt(key, total);
    Prefs::Save();
    // Set before the loop so that a pack without game data still gets the new total.
    starsToReduce = total;
    if (!data_)
        return;
    for (PackSpawner* mode : data_->gamemodes) {
        // Modes may differ in their number of packs, so a mode with none at this index is skipped.
        if (!mode || packIndex_ < 0 || static_cast<std::size_t>(packIndex_) >= mode->listaPacks.size())
            continue;
        NuevoPack& sharer = mode->listaPacks[static_cast<std::size_t>(packIndex_)];
        sharer.starsToReduce = total;
        data_->OnPackCostChange.Invoke(sharer);
    }
}

void NuevoPack::AddLevelsInAdvance(int32_t levels) {
    // The new value applies and is announced before it is saved. If no mode is found below, it
    // still holds for this run.
    levelsInAdvance = SaturatingAdd(levelsInAdvance, levels);
    if (data_)
        data_->OnLevelsInAdvanceChange.Invoke(*this);
    // Keyed by this pack's own mode, which is the mode it was read under at start.
    const PackSpawner* mode = data_ && gamemodeIndex_ >= 0 && gamemodeIndex_ < data_->GamemodesCount()
                                  ? data_->gamemodes[static_cast<std::size_t>(gamemodeIndex_)]
                                  : nullptr;
    if (!mode) {
        Log::Error("AddLevelsInAdvance: pack '" + packId + "' belongs to no game mode; not saved");
        return;
    }
    Prefs::SetInt(LevelsInAdvanceKey(mode->name), levelsInAdvance);
    Prefs::Save();
}

// A sum of counts, not a search: 4 completed levels and 3 in advance give 7, whichever 4 were
// completed. The result is not limited to LevelCount, so check it before using it as an index.
int32_t NuevoPack::GetLastRevealedLevel() const {
    return SaturatingAdd(completedLevelsCount_, levelsInAdvance);
}

float NuevoPack::GetPercentagePackProgression() const {
    // A pack without levels is complete.
    if (LevelCount() == 0)
        return 1.0f;
    return static_cast<float>(completedLevelsCount_) / static_cast<float>(LevelCount());
}

// Returns -1 both for an empty pack and for one with every level completed.
int32_t NuevoPack::GetFirstUncompletedLevel() const {
    for (std::size_t i = 0; i < completedLevels_.size(); ++i) {
        if (!completedLevels_[i])
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t NuevoPack::GetLastCompletedLevel() const {
    // The comparison uses i before the decrement, so the unsigned counter ends after index 0
    // without wrapping inside the loop body. An empty vector skips the loop.
    for (std::size_t i = completedLevels_.size(); i-- > 0;) {
        if (completedLevels_[i])
            return static_cast<int32_t>(i);
    }
    return -1;
}

std::string NuevoPack::GetLevelTitle(int32_t i) const {
    if (!ValidIndex(i, "GetLevelTitle"))
        return {};
    return shuffledLevels[static_cast<std::size_t>(i)].GetLevelTitle();
}

std::string NuevoPack::GetLevelDesc(int32_t i) const {
    if (!ValidIndex(i, "GetLevelDesc"))
        return {};
    // The description's text id is the answer's text id plus "_desc": "TITLE" leads to
    // "TITLE_desc".
    return TextLookup::GetText(shuffledLevels[static_cast<std::size_t>(i)].result + "_desc");
}

bool NuevoPack::IsDescriptionInCurrentLanguage(int32_t i) const {
    const Level* level = GetLevel(i);
    ITextLookup* lookup = TextLookup::Current();
    // The order matters: the level and the lookup are tested for null before either is used. The
    // lookup receives the bare text id, without the "_desc" suffix.
    return level && lookup && lookup->HasDescriptionInCurrentLang(level->result);
}

void NuevoPack::SetRevealedTextByHints(int32_t i, std::string marks) {
    if (i < 0 || i >= LevelCount())
        return;
    // Empty marks remove the entry instead of storing it; the getter returns an empty string for
    // an absent entry, so callers see no difference.
    if (marks.empty()) {
        hintsRedeemed_.erase(i);
    } else {
        hintsRedeemed_[i] = std::move(marks);
    }
}

std::string NuevoPack::GetRevealedTextByHints(int32_t i) const {
    if (i < 0 || i >= LevelCount()) {
        Log::Error("GetRevealedTextByHints: pack '" + packId + "' has no level " + std::to_string(i));
        return {};
    }
    const auto marks = hintsRedeemed_.find(i);
    return marks == hintsRedeemed_.end() ? std::string() : marks->second;
}

}  // namespace halvory
