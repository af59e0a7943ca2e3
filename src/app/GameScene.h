#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "content/AsyncSceneLoad.h"
#include "content/ContentSet.h"
#include "platform/render/DrawList.h"
#include "ui/lang/LanguageManager.h"
#include "ui/layout/GameScreenLayout.h"
#include "ui/layout/MainScreenLayout.h"

namespace halvory {

class GameData;
class Node;
class UIManager;

struct GameSceneOptions {
    std::filesystem::path assetsDir;  // empty: Paths::AssetsDir()
    // The app's game scene draws on a canvas of its own; tests share the test screen's.
    bool ownCanvas = true;
};

// The game scene "Juego", built in the order start-up needs: the content model from the
// content file and the saved progress, the language tables from the sheets the content lists
// (choosing the language), the services, the first pictures, then the screens (main screen,
// game screen and its driver, the intro). Each step is a small function so later screens
// join the list without reworking it.
//
// Tree under the scene's top node "Juego": Managers/<one node per manager> wake as they are
// loaded, so the load's progress follows their real work; Canvas holds every screen and
// stays inactive until the scene is activated, so nothing of the game draws, updates or
// takes input behind the loading screen.
class GameScene {
public:
    static constexpr std::string_view kName = "Juego";
    static constexpr std::string_view kManagers = "Managers";
    static constexpr std::string_view kScreens = "Canvas";

    // Creates the scene's top node under `parent`; nothing else yet.
    explicit GameScene(Node* parent, GameSceneOptions options = {});

    // The load's steps, in order; they use this object, which must outlive them.
    std::vector<AsyncSceneLoad::Step> Steps();
    // Wakes the screens: the driver shows the main screen.
    void Activate();
    // Every step at once, then the activation (developer start, tests).
    void BuildNow();

    // The background load of a game scene under `parent`, which replaces the scene `caller`
    // belongs to once it is activated. The load keeps its GameScene alive.
    static AsyncSceneLoad* LoadAsync(Node* caller, Node* parent, GameSceneOptions options = {});

    Node* root() const { return root_; }
    Node* screens() const { return screens_; }
    bool activated() const { return activated_; }
    const MainScreen& mainScreen() const { return main_; }
    const GameScreen& gameScreen() const { return game_; }

private:
    Node* Manager(std::string_view name);
    void LoadContent();
    void BuildGameData();
    void ReadLanguageSheets();
    void BuildLanguageManager();
    static void WarnAboutAnswersThatCannotBePlayed(const GameData& data, const LanguageManager& lang);
    void BuildServices();
    float DecodeFirstPictures();
    void BuildMainScreen();
    void BuildGameScreen();
    void BuildIntro();

    GameSceneOptions options_;
    Node* root_ = nullptr;
    Node* managers_ = nullptr;
    Node* screens_ = nullptr;
    ContentSet content_;
    // What keeps the content from being played, for the player.
    std::vector<std::string> problems_;
    GameData* data_ = nullptr;
    std::vector<LanguageManager::Sheet> sheets_;
    std::vector<TextureId> firstPictures_;
    bool picturesListed_ = false;
    std::size_t picturesDecoded_ = 0;
    MainScreen main_;
    GameScreen game_;
    UIManager* ui_ = nullptr;
    bool activated_ = false;
};

}  // namespace halvory
