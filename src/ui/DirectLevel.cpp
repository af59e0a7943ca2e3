/*
 * Turns a written level address into game mode, pack and level indices and walks the screens to
 * that level; it can also supply the services and screens a scene lacks. Resolve only reads the
 * content, while Open changes the current mode, pack and level. Open works on the GameData and
 * UIManager instances, so both must exist before it is called. Pick does the matching for all
 * three parts of the address.
 */
#include "ui/DirectLevel.h"

#include <string>

#include "connectors/tiktok/TiktokReader.h"
#include "connectors/twitch/TwitchController.h"
#include "content/GameData.h"
#include "device/AdsManager.h"
#include "device/AudioManager.h"
#include "hints/HintManager.h"
#include "hints/TopHintDisplayer.h"
#include "online/LevelFeedback.h"
#include "online/PlayerAnalytics.h"
#include "platform/log/Log.h"
#include "platform/runtime/Node.h"
#include "platform/text/CaseMap.h"
#include "platform/text/Numbers.h"
#include "platform/text/Utf8.h"
#include "stream/play/StreamGameManager.h"
#include "stream/play/StreamMerge.h"
#include "ui/Screens.h"
#include "ui/UIManager.h"

namespace halvory {
namespace {

// An index from 0 written as digits, or the first name that matches, case ignored.
template <class Name>
int32_t Pick(std::string_view wanted, int32_t count, Name nameOf) {
    // Digits within range win over names. Among 5 packs "3" is index 3 even if another pack is
    // called "3", while "7" is out of range and goes on to be compared with the names.
    if (const auto index = ParseInt(wanted); index && *index >= 0 && *index < count)
        return *index;
    for (int32_t i = 0; i < count; ++i) {
        if (EqualsIgnoreCase(Trim(nameOf(i)), Trim(wanted)))
            return i;
    }
    // Each caller tests for a negative result and logs which part was not found.
    return -1;
}

}  // namespace

std::optional<DirectLevel::Target> DirectLevel::Resolve(const GameData& data, std::string_view where) {
    // The last colon divides the text, so a pack id may hold colons but a level id may not:
    // "A:B:3" gives pack "A:B" and level "3".
    const std::size_t colon = where.rfind(':');
    if (colon == std::string_view::npos) {
        Log::Error("--level wants PACK:LEVEL (or MODE/PACK:LEVEL), not \"" + std::string(where) + "\"");
        return std::nullopt;
    }
    std::string_view packPart = where.substr(0, colon);
    const std::string_view levelPart = where.substr(colon + 1);
    Target target;
    // Only the part before the colon is searched, so a slash in a level id does no harm. The first
    // slash ends the mode; without one, target.mode keeps its default of 0.
    if (const std::size_t slash = packPart.find('/'); slash != std::string_view::npos) {
        const std::string_view modePart = packPart.substr(0, slash);
        packPart = packPart.substr(slash + 1);
        target.mode = Pick(modePart, data.GamemodesCount(),
                           [&](int32_t i) { return data.gamemodes[static_cast<std::size_t>(i)]->name; });
        if (target.mode < 0) {
            Log::Error("--level: no game mode \"" + std::string(modePart) + "\"");
            return std::nullopt;
        }
    }
    // A mode found by Pick is already below the count. This catches the default mode 0 when there
    // are no game modes at all, before the list is indexed.
    if (target.mode >= data.GamemodesCount()) {
        Log::Error("--level: the content has no game mode");
        return std::nullopt;
    }
    std::vector<NuevoPack>& packs = data.gamemodes[static_cast<std::size_t>(target.mode)]->listaPacks;
    target.pack = Pick(packPart, static_cast<int32_t>(packs.size()),
                       [&](int32_t i) { return packs[static_cast<std::size_t>(i)].packId; });
    if (target.pack < 0) {
        Log::Error("--level: no pack \"" + std::string(packPart) + "\"");
        return std::nullopt;
    }
    NuevoPack& pack = packs[static_cast<std::size_t>(target.pack)];
    // The level is looked up inside the pack just found, so the same number or id can mean another
    // level in another pack.
    target.level = Pick(levelPart, pack.LevelCount(), [&](int32_t i) { return pack.GetLevel(i)->id; });
    if (target.level < 0) {
        Log::Error("--level: pack \"" + pack.packId + "\" has no level \"" + std::string(levelPart) + "\"");
        return std::nullopt;
    }
    return target;
}

GameScreen DirectLevel::BuildScreens(Node* screenRoot, const GameScreenOptions& options,
                                     const MainScreen* mainScreen) {
    // Each service is added only when its instance is null, so one the scene already has is kept
    // and not doubled. They come before Screens::Build so that the screens find them in place.
    Node* services = screenRoot->AddChild("Services");
    if (!AudioManager::instance)
        services->AddComponent<AudioManager>();
    if (!AdsManager::instance)
        services->AddComponent<AdsManager>();
    if (!HintManager::instance)
        services->AddComponent<HintManager>();
    if (!TopHintDisplayer::instance)
        services->AddComponent<TopHintDisplayer>();
    if (!LevelFeedback::instance)
        services->AddComponent<LevelFeedback>();
    if (!PlayerAnalytics::instance)
        services->AddComponent<PlayerAnalytics>();
    if (!TwitchController::instance)
        services->AddComponent<TwitchController>();
    if (!TiktokReader::instance)
        services->AddComponent<TiktokReader>();
    if (!StreamMerge::instance)
        services->AddComponent<StreamMerge>();
    if (!StreamGameManager::instance)
        services->AddComponent<StreamGameManager>();

    ScreensOptions screens;
    screens.device = options.device;
    screens.systemKeypad = options.systemKeypad;
    screens.hasSystemKeypad = options.hasSystemKeypad;
    screens.mainScreen = mainScreen;
    return Screens::Build(screenRoot, screens).game;
}

bool DirectLevel::Open(std::string_view where) {
    GameData* data = GameData::instance;
    UIManager* ui = UIManager::instance;
    if (!data || !ui) {
        Log::Error("--level: the content or the screens are missing");
        return false;
    }
    // Resolved before anything is changed, so an address that names nothing leaves the current
    // mode, pop-ups and screen as they were.
    const std::optional<Target> target = Resolve(*data, where);
    if (!target)
        return false;
    // The mode goes first because the pack and level indices count within it.
    data->ChangeToGamemode(target->mode);
    // Through the levels screen, so its buttons (and with them the side arrows) know the pack.
    ui->DisableAllPopUps(PopUpPanels::None);
    ui->GoToSpecificMainPanel(MainUIPanels::Main);
    // Each index is set just before the panel that depends on it: the pack before Levels, the
    // level before Game. Setting the pack later would open the levels screen on the previous one.
    data->currentPackIndex = target->pack;
    ui->GoToSpecificMainPanel(MainUIPanels::Levels);
    data->currentLevelIndex = target->level;
    ui->GoToSpecificMainPanel(MainUIPanels::Game);
    // Logs the id of the level now current, so an address given as digits can be checked against
    // the content.
    Log::Info(">>> --level " + std::string(where) + ": " + data->GetLevel()->id);
    return true;
}

}  // namespace halvory
