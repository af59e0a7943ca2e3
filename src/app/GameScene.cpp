#include "app/GameScene.h"

#include <memory>
#include <string>
#include <utility>

#include "app/LoadingScreenLayout.h"
#include "connectors/StreamManager.h"
#include "connectors/tiktok/TiktokReader.h"
#include "connectors/twitch/TwitchAPIManager.h"
#include "connectors/twitch/TwitchController.h"
#include "content/ContentLoader.h"
#include "content/GameData.h"
#include "content/ProjectConfig.h"
#include "content/SceneRoot.h"
#include "content/Settings.h"
#include "content/Verifications.h"
#include "device/AudioManager.h"
#include "device/DeviceServices.h"
#include "hints/HintManager.h"
#include "hints/TopHintDisplayer.h"
#include "online/DDBBAnalytics.h"
#include "online/DatabaseLogRegister.h"
#include "online/HighScores.h"
#include "online/LevelFeedback.h"
#include "online/MyLog.h"
#include "online/OnlineServices.h"
#include "online/PlayerAnalytics.h"
#include "overlay/StreamOverlay.h"
#include "platform/device/Paths.h"
#include "platform/log/Log.h"
#include "platform/render/TextureStore.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Canvas.h"
#include "platform/scene/KeyboardFocus.h"
#include "solving/AnswerLayout.h"
#include "stream/play/StreamGameManager.h"
#include "stream/play/StreamMerge.h"
#include "ui/ContentProblemScreen.h"
#include "ui/DesktopPrivacyNotice.h"
#include "ui/DirectLevel.h"
#include "ui/UIManager.h"
#include "ui/lang/LanguageManager.h"
#include "ui/layout/GameScreenLayout.h"

namespace halvory {
namespace {

// Relative costs of the steps, so the bar moves with the work rather than with the count.
constexpr float kContentWeight = 2.0f;
constexpr float kGameDataWeight = 3.0f;
constexpr float kSheetsWeight = 1.0f;
constexpr float kLanguageWeight = 3.0f;
constexpr float kServicesWeight = 1.0f;
constexpr float kPicturesWeight = 2.0f;
constexpr float kMainScreenWeight = 1.0f;
constexpr float kGameScreenWeight = 2.0f;
constexpr float kIntroWeight = 0.5f;

}  // namespace

GameScene::GameScene(Node* parent, GameSceneOptions options) : options_(std::move(options)) {
    if (options_.assetsDir.empty())
        options_.assetsDir = Paths::AssetsDir();
    root_ = parent->AddChild(std::string(kName));
    root_->rect().Stretch();
    root_->AddComponent<SceneRoot>(std::string(kName));
    managers_ = root_->AddChild(std::string(kManagers));
    screens_ = root_->AddChild(std::string(kScreens));
    screens_->rect().Stretch();
    // Held back: nothing below wakes before Activate.
    screens_->SetActive(false);
    // First on the node, so it routes the pointer before the screens' own updates.
    if (options_.ownCanvas) {
        screens_->AddComponent<Canvas>();
        screens_->AddComponent<KeyboardFocus>();
    }
}

std::vector<AsyncSceneLoad::Step> GameScene::Steps() {
    using S = AsyncSceneLoad;
    return {
        S::Once("content", kContentWeight, [this] { LoadContent(); }),
        S::Once("GameData", kGameDataWeight, [this] { BuildGameData(); }),
        S::Once("language sheets", kSheetsWeight, [this] { ReadLanguageSheets(); }),
        S::Once("LanguageManager", kLanguageWeight, [this] { BuildLanguageManager(); }),
        S::Once("services", kServicesWeight, [this] { BuildServices(); }),
        S::Step{"first pictures", kPicturesWeight, [this] { return DecodeFirstPictures(); }},
        S::Once("main screen", kMainScreenWeight, [this] { BuildMainScreen(); }),
        S::Once("game screen", kGameScreenWeight, [this] { BuildGameScreen(); }),
        S::Once("intro", kIntroWeight, [this] { BuildIntro(); }),
    };
}

void GameScene::BuildNow() {
    for (AsyncSceneLoad::Step& step : Steps()) {
        // A step that spreads itself over frames is called until it is through.
        while (step.run && step.run() < 1.0f) {
        }
    }
    Activate();
}

AsyncSceneLoad* GameScene::LoadAsync(Node* caller, Node* parent, GameSceneOptions options) {
    const SceneRoot* from = SceneRoot::Of(caller);
    Node* replaced = from ? from->node() : caller;
    auto scene = std::make_shared<GameScene>(parent, std::move(options));
    std::vector<AsyncSceneLoad::Step> steps = scene->Steps();
    for (AsyncSceneLoad::Step& step : steps)
        step.run = [scene, run = std::move(step.run)] { return run(); };
    return replaced->AddComponent<AsyncSceneLoad>(
        std::string(kName), std::move(steps), [scene] { scene->Activate(); }, replaced);
}

Node* GameScene::Manager(std::string_view name) {
    return managers_->AddChild(std::string(name));
}

void GameScene::LoadContent() {
    content_ = ContentLoader::Load(options_.assetsDir);
    if (!content_.unusable.empty())
        problems_.push_back(content_.unusable);
}

void GameScene::BuildGameData() {
    // The device profile is fixed before this (the app does it first): the model reads it.
    data_ = Manager("GameData")->AddComponent<GameData>(std::move(content_));
}

void GameScene::ReadLanguageSheets() {
    if (!data_)
        return;
    sheets_ = LanguageManager::LoadSheetsFromFiles(data_->languageSheets());
    if (!problems_.empty())
        return;
    // A sheet without a single text leaves every label it holds blank.
    if (data_->languageSheets().empty())
        problems_.push_back("The game's content file lists no text sheet");
    for (const std::filesystem::path& path : data_->languageSheets()) {
        bool hasText = false;
        for (const LanguageManager::Sheet& sheet : sheets_) {
            if (sheet.name == path.filename().string())
                hasText = LanguageManager::CountRecords(sheet.text) > 0;
        }
        if (!hasText) {
            problems_.push_back("The text sheet " + path.string() + " is empty or cannot be read");
            Log::Error(problems_.back());
        }
    }
}

void GameScene::BuildLanguageManager() {
    LanguageManager* lang = Manager("LanguageManager")->AddComponent<LanguageManager>(std::move(sheets_));
    if (data_)
        WarnAboutAnswersThatCannotBePlayed(*data_, *lang);
}

// An answer the panel cannot show or the keyboard cannot type whole is found before a player
// meets it: the shipped content is checked by the tests, any other content here. One line per
// level naming each language's problems ("level 03_COW in French: ...; in Italian: ..."), so
// that a fault shared by many levels comes as a run the log sums up instead of writing each.
void GameScene::WarnAboutAnswersThatCannotBePlayed(const GameData& data, const LanguageManager& lang) {
    std::string line;
    for (const PackSpawner* mode : data.gamemodes) {
        for (const NuevoPack& pack : mode->listaPacks) {
            for (const Level& level : pack.shuffledLevels) {
                const std::string id = LanguageManager::NormaliseId(level.result);
                line.clear();
                for (Languages language : kAllLanguages) {
                    const auto text = lang.Table(language).find(id);
                    if (!text || text->empty())
                        continue;
                    const std::vector<std::string> problems = AnswerLayout::Check(
                        *text, GameScreenLayout::kSlotRowCount, GameScreenLayout::kKeyCount);
                    for (std::size_t i = 0; i < problems.size(); ++i) {
                        if (i == 0) {
                            line += line.empty() ? "answer check: level " + level.id : std::string(";");
                            line += " in " + std::string(LanguageName(language)) + ": ";
                        } else {
                            line += "; ";
                        }
                        line += problems[i];
                    }
                }
                if (!line.empty())
                    Log::Warning(line);
            }
        }
    }
}

void GameScene::BuildServices() {
    // Sound, adverts, notifications and the store; the stand-in advert screen (phones)
    // goes with the screens so it draws over them.
    DeviceServices::Options services;
    services.soundsDir = options_.assetsDir / "sounds";
    DeviceServices::Create(managers_, screens_, services);
    // Hints
    Manager("HintManager")->AddComponent<HintManager>();
    Manager("TopHintDisplayer")->AddComponent<TopHintDisplayer>();

    // The maker's online services: the client first, so the others can send when they start.
    Manager("OnlineServices")->AddComponent<OnlineServices>();
    Manager("PlayerAnalytics")->AddComponent<PlayerAnalytics>();
    Manager("HighScores")->AddComponent<HighScores>();
    Manager("LevelFeedback")->AddComponent<LevelFeedback>();
    Manager("DDBBAnalytics")->AddComponent<DDBBAnalytics>();
    Manager("DatabaseLogRegister")->AddComponent<DatabaseLogRegister>();
    if (Settings::Active().GetBool("on_screen_log"))
        screens_->AddChild("MyLog")->AddComponent<MyLog>();

    // Stream connectors: the hub brings its four connectors onto its own node.
    Manager("StreamManager")->AddComponent<StreamManager>();
    Manager("TwitchController")->AddComponent<TwitchController>();
    Manager("TwitchAPIManager")->AddComponent<TwitchAPIManager>();
    Manager("TiktokReader")->AddComponent<TiktokReader>();

    // Stream play
    Node* streamPlay = Manager("StreamPlay");
    streamPlay->AddComponent<StreamMerge>();
    streamPlay->AddComponent<StreamGameManager>();

    // The streamer's overlay and health line
    Manager("StreamOverlay")->AddComponent<StreamOverlay>();

    Manager("Verifications")->AddComponent<Verifications>();
}

float GameScene::DecodeFirstPictures() {
    // What the first screens show: the modes' coin icons, the first mode's pack icons and the
    // picture of its first level. One picture a call, so a frame holds one decode.
    if (!data_)
        return 1.0f;
    if (!picturesListed_) {
        picturesListed_ = true;
        auto add = [this](const Picture& picture) {
            if (!picture.IsEmpty())
                firstPictures_.push_back(picture.Texture());
        };
        for (const PackSpawner* mode : data_->gamemodes)
            add(mode->coinIcon);
        if (!data_->gamemodes.empty()) {
            std::vector<NuevoPack>& packs = data_->gamemodes.front()->listaPacks;
            for (const NuevoPack& pack : packs)
                add(pack.iconoPack);
            if (!packs.empty() && packs.front().LevelCount() > 0)
                add(packs.front().GetLevel(0)->sprite);
        }
    }
    if (picturesDecoded_ < firstPictures_.size())
        TextureStore::Instance().Pixels(firstPictures_[picturesDecoded_++]);
    if (firstPictures_.empty())
        return 1.0f;
    return static_cast<float>(picturesDecoded_) / static_cast<float>(firstPictures_.size());
}

void GameScene::BuildMainScreen() {
    if (!data_)
        return;
    main_ = MainScreenLayout::Build(screens_, *data_);
}

void GameScene::BuildGameScreen() {
    GameScreenOptions options;
    options.device = ProjectConfig::currentDevice;
    game_ = DirectLevel::BuildScreens(screens_, options, data_ ? &main_ : nullptr);
    ui_ = screens_->GetComponentInChildren<UIManager>();
}

void GameScene::BuildIntro() {
    DesktopPrivacyNotice::Build(screens_, Settings::Active().GetString("privacy_policy_url"));
    LoadingScreenLayout::BuildIntro(screens_);
    if (!problems_.empty())
        ContentProblemScreen::Build(screens_, problems_);
}

void GameScene::Activate() {
    if (activated_)
        return;
    activated_ = true;
    screens_->SetActive(true);
}

}  // namespace halvory
