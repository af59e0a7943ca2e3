#include <algorithm>
#include <string>
#include <vector>

#include "StartUpFixture.h"
#include "content/GameData.h"
#include "content/PoliticaPrivacidad.h"
#include "content/PrefNames.h"
#include "platform/device/Opener.h"
#include "platform/input/Key.h"
#include "ui/UIManager.h"
#include "ui/lang/LanguageManager.h"

namespace halvory::test {
namespace {

constexpr float kHeld = 0.95f;

TEST_F(StartUpTest, TheBarFollowsTheLoadAndTheGameSceneReplacesTheLoadingScreen) {
    Launch(Device::PC, "Spanish");
    // Each frame of the load: the bar, and which of the game scene's objects exist by then.
    struct Frame {
        float fill;
        bool content, language, screens;
    };
    std::vector<Frame> frames;
    while (!GameSceneIn() && frames.size() < 100) {
        screen->Step();
        if (!Find("CargarJuego"))
            break;
        frames.push_back({Fill(), GameData::instance != nullptr, LanguageManager::instance != nullptr,
                          Find("Juego/Canvas/MainPanel") != nullptr});
    }
    ASSERT_TRUE(GameSceneIn());
    ASSERT_GE(frames.size(), 5u);

    // The bar rises every frame a step ran, never falls, and rests at 95 % only once all is loaded.
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_GE(frames[i].fill, frames[i - 1].fill) << "frame " << i;
    // The load starts in the first frame; the bar shows its first step on the next.
    EXPECT_EQ(frames[0].fill, 0.0f);
    EXPECT_GT(frames[1].fill, 0.0f);
    EXPECT_LT(frames[1].fill, 0.5f);
    EXPECT_FLOAT_EQ(frames.back().fill, kHeld);
    const auto firstHeld =
        std::find_if(frames.begin(), frames.end(), [](const Frame& f) { return f.fill >= kHeld - 1e-6f; });
    EXPECT_TRUE(firstHeld->screens) << "95 % before the screens were built";
    for (auto f = frames.begin(); f != firstHeld; ++f)
        EXPECT_LT(f->fill, kHeld);
    // The start-up order: the content model, then the language, then the screens.
    auto when = [&](bool Frame::*what) {
        return std::find_if(frames.begin(), frames.end(), [&](const Frame& f) { return f.*what; }) -
               frames.begin();
    };
    EXPECT_LT(when(&Frame::content), when(&Frame::language));
    EXPECT_LT(when(&Frame::language), when(&Frame::screens));
    const float atContent = frames[static_cast<std::size_t>(when(&Frame::content))].fill;
    const float atLanguage = frames[static_cast<std::size_t>(when(&Frame::language))].fill;
    EXPECT_LT(atContent, atLanguage);
    EXPECT_LT(atLanguage, kHeld);

    // The loading screen is gone at the end of the activation frame; the main screen shows,
    // in the system's language, one button per mode of the device list.
    EXPECT_EQ(Find("CargarJuego"), nullptr);
    ASSERT_NE(UIManager::instance, nullptr);
    EXPECT_EQ(UIManager::instance->currentMainUIPanel, MainUIPanels::Main);
    EXPECT_TRUE(Shown("Juego/Canvas/MainPanel"));
    EXPECT_FALSE(Shown("Juego/Canvas/GamePanel"));
    screen->Step();
    EXPECT_EQ(LanguageManager::instance->currentLanguage(), Languages::Spanish);
    EXPECT_EQ(TextAt("Juego/Canvas/MainPanel/Modes/StartButton0/Label"), "Clásico");
    EXPECT_EQ(TextAt("Juego/Canvas/MainPanel/Modes/StartButton1/Label"), "Emojis");
    EXPECT_EQ(Find("Juego/Canvas/MainPanel/Modes/StartButton2"), nullptr)
        << "the unattended mode has no start button";

    // The game scene's copy of the loading screen plays the intro and is gone a second later.
    ASSERT_TRUE(Shown("Juego/Canvas/Intro"));
    screen->Wait(0.9);
    EXPECT_TRUE(Shown("Juego/Canvas/Intro"));
    screen->Wait(0.2);
    EXPECT_EQ(Find("Juego/Canvas/Intro"), nullptr);
}

TEST_F(StartUpTest, FirstPhoneLaunchHoldsTheGameBehindTheNoticeUntilItIsAccepted) {
    Launch(Device::Mobile, "Portuguese");
    screen->Steps(3);
    for (std::string_view panel : LoadingScreenLayout::kPanelNames)
        EXPECT_EQ(Shown("CargarJuego/" + std::string(panel)), panel == "PanelPO") << panel;
    EXPECT_FALSE(Shown("CargarJuego/Logo"));
    EXPECT_EQ(TextAt("CargarJuego/PanelPO/Card/Title"), "Privacidade");
    EXPECT_EQ(TextAt("CargarJuego/PanelPO/Card/AcceptButton/Label"), "Aceitar");

    // Loaded, but held at 95 % for as long as the notice is there.
    screen->Steps(300);
    EXPECT_FLOAT_EQ(Fill(), kHeld);
    EXPECT_FLOAT_EQ(loading.cargarJuego->async->progress(), AsyncSceneLoad::kHeldProgress);
    EXPECT_FALSE(GameSceneIn());
    EXPECT_EQ(UIManager::instance, nullptr);

    // Accepted in one frame, the game scene is in on the next.
    ASSERT_TRUE(screen->ClickPath("CargarJuego/PanelPO/Card/AcceptButton"));
    EXPECT_TRUE(Shown("CargarJuego/Logo"));
    EXPECT_FALSE(Shown("CargarJuego/PanelPO"));
    EXPECT_FALSE(GameSceneIn());
    screen->Step();
    EXPECT_TRUE(GameSceneIn());
    EXPECT_EQ(Find("CargarJuego"), nullptr);
    ASSERT_NE(UIManager::instance, nullptr);
    EXPECT_EQ(UIManager::instance->currentMainUIPanel, MainUIPanels::Main);

    // The acceptance is on disk, not only in memory.
    ASSERT_TRUE(SavesOnFile());
    PrefsStore reread;
    ASSERT_TRUE(reread.Open(data / "prefs.sqlite"));
    EXPECT_EQ(reread.GetInt(PrefNames::hasAcceptedPolicy), 1);

    // The next launch on the same phone shows no notice and lets the game in once loaded.
    Launch(Device::Mobile, "Portuguese");
    EXPECT_GT(FramesUntilGameScene(), 0);
    EXPECT_EQ(TextAt("Juego/Canvas/MainPanel/Modes/StartButton0/Label"), "Clássico");
}

TEST_F(StartUpTest, TheNoticeShowsOnlyOnPhonesThatHaveNotAcceptedIt) {
    struct Case {
        Device device;
        int stored;  // -1: no value
        bool notice;
    };
    const Case cases[] = {
        {Device::PC, -1, false},    {Device::PC, 0, false},
        {Device::Mobile, -1, true}, {Device::Mobile, 0, true},
        {Device::Mobile, 1, false}, {Device::Mobile, 2, false},  // anything but 0 counts as accepted
    };
    for (const Case& c : cases) {
        std::filesystem::remove(data / "prefs.sqlite");
        {
            PrefsStore seed;
            ASSERT_TRUE(seed.Open(data / "prefs.sqlite"));
            if (c.stored >= 0)
                seed.SetInt(PrefNames::hasAcceptedPolicy, c.stored);
            ASSERT_TRUE(seed.Save());
        }
        Launch(c.device, "English");
        // Held behind the notice for good, or let in once loaded.
        if (c.notice) {
            screen->Steps(60);
        } else {
            FramesUntilGameScene();
        }
        const std::string what = std::string(c.device == Device::PC ? "desktop" : "phone") + ", stored " +
                                 std::to_string(c.stored);
        EXPECT_EQ(Shown("CargarJuego/PanelEN"), c.notice) << what;
        EXPECT_EQ(GameSceneIn(), !c.notice) << what;
    }
}

TEST_F(StartUpTest, TheNoticeSpeaksTheGamesLanguageWhenOneWasChosen) {
    struct Case {
        const char* chosen;  // stored as --language or the language window store it; "" for none
        const char* system;
        const char* panel;
    } cases[] = {
        {"", "Spanish", "PanelES"}, {"French", "English", "PanelFR"}, {"Italian", "Spanish", "PanelIT"}};
    for (const Case& c : cases) {
        std::filesystem::remove(data / "prefs.sqlite");
        {
            PrefsStore seed;
            ASSERT_TRUE(seed.Open(data / "prefs.sqlite"));
            if (*c.chosen)
                seed.SetString(PrefNames::currentLanguage, c.chosen);
            ASSERT_TRUE(seed.Save());
        }
        Launch(Device::Mobile, c.system);
        screen->Steps(3);
        for (std::string_view panel : LoadingScreenLayout::kPanelNames)
            EXPECT_EQ(Shown("CargarJuego/" + std::string(panel)), panel == c.panel)
                << c.chosen << " " << panel;
    }
}

TEST_F(StartUpTest, EachSystemLanguageGetsItsPanelInItsOwnWords) {
    Launch(Device::Mobile, "English");
    const PoliticaPrivacidad& politica = *loading.politica;
    const std::pair<const char*, const char*> cases[] = {
        {"Spanish", "PanelES"}, {"French", "PanelFR"},  {"Italian", "PanelIT"}, {"Portuguese", "PanelPO"},
        {"English", "PanelEN"}, {"Catalan", "PanelEN"}, {"German", "PanelEN"},  {"Unknown", "PanelEN"},
    };
    for (const auto& [language, panel] : cases)
        EXPECT_EQ(politica.PanelFor(language), Find("CargarJuego/" + std::string(panel))) << language;

    EXPECT_EQ(TextAt("CargarJuego/PanelES/Card/Title"), "Privacidad");
    EXPECT_EQ(TextAt("CargarJuego/PanelFR/Card/LinkButton/Label"), "Politique de confidentialité");
    // The sheet has no Italian texts: English stands in rather than an empty notice.
    EXPECT_EQ(TextAt("CargarJuego/PanelIT/Card/Title"), "Privacy");
    EXPECT_EQ(TextAt("CargarJuego/PanelIT/Card/Body"), "We keep your progress.");

    const auto missing = LoadingScreenLayout::ReadNoticeTexts(assets / "lang/none.tsv");
    for (const PrivacyNoticeTexts& texts : missing)
        EXPECT_TRUE(texts.title.empty() && texts.accept.empty());

    // A desktop never shows the notice, so it builds none of it.
    Launch(Device::PC, "English");
    for (std::string_view panel : LoadingScreenLayout::kPanelNames)
        EXPECT_EQ(Find("CargarJuego/" + std::string(panel)), nullptr) << panel;
    EXPECT_EQ(loading.politica->PanelFor("Spanish"), nullptr);
}

TEST_F(StartUpTest, TheLinkOpensThePolicyPageAndNothingButAWebAddress) {
    std::vector<std::vector<std::string>> spawned;
    Opener::SetSpawn([&](const std::vector<std::string>& argv) {
        spawned.push_back(argv);
        return true;
    });
    Launch(Device::Mobile, "Spanish");
    screen->Steps(3);
    ASSERT_TRUE(screen->ClickPath("CargarJuego/PanelES/Card/LinkButton"));
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0].back(), kPolicyUrl);
    EXPECT_TRUE(Shown("CargarJuego/PanelES")) << "the link does not accept";

    // A settings file naming something else than a web page opens nothing.
    loading.politica->urlPolitica = "file:///etc/passwd";
    ASSERT_TRUE(screen->ClickPath("CargarJuego/PanelES/Card/LinkButton"));
    EXPECT_EQ(spawned.size(), 1u);
    Opener::SetSpawn(nullptr);
}

TEST_F(StartUpTest, AStartButtonPlaysItsModeAndBackComesHome) {
    Launch(Device::PC, "English");
    ASSERT_GT(FramesUntilGameScene(), 0);
    screen->Wait(1.1);  // the intro is gone
    ASSERT_TRUE(screen->ClickPath("Juego/Canvas/MainPanel/Modes/StartButton1"));
    ASSERT_NE(GameData::instance, nullptr);
    EXPECT_EQ(GameData::instance->currentGamemodeIndex(), 1);
    EXPECT_GT(UIManager::instance->currentMainUIPanel, MainUIPanels::Main);
    EXPECT_FALSE(Shown("Juego/Canvas/MainPanel"));

    // Escape walks back to the main screen, whatever lies between.
    for (int i = 0; i < 4 && UIManager::instance->currentMainUIPanel != MainUIPanels::Main; ++i)
        screen->PressKey(Key::Escape);
    EXPECT_EQ(UIManager::instance->currentMainUIPanel, MainUIPanels::Main);
    EXPECT_TRUE(Shown("Juego/Canvas/MainPanel"));
    EXPECT_FALSE(Shown("Juego/Canvas/GamePanel"));
}

// Content that cannot be played shows what is missing and where the game looked, not
// empty screens with unlabelled buttons.
TEST_F(StartUpTest, MissingOrEmptyContentIsSaidOnScreen) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        fs::path file;  // emptied, or removed
        bool remove;
    };
    const Case cases[] = {
        {"no content file", assets / "content/content.json", true},
        {"an empty content file", assets / "content/content.json", false},
        {"an empty interface sheet", assets / "lang/ui.tsv", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAssets(assets.Path());
        if (c.remove) {
            fs::remove(c.file);
        } else {
            std::ofstream(c.file, std::ios::trunc);
        }
        Launch(Device::PC, "English");
        ASSERT_GT(FramesUntilGameScene(), 0);
        ASSERT_TRUE(Shown("Juego/Canvas/ContentProblem"));
        EXPECT_NE(TextAt("Juego/Canvas/ContentProblem/Message").find(c.file.string()), std::string::npos)
            << TextAt("Juego/Canvas/ContentProblem/Message");
    }
    WriteAssets(assets.Path());
    Launch(Device::PC, "English");
    ASSERT_GT(FramesUntilGameScene(), 0);
    EXPECT_FALSE(Shown("Juego/Canvas/ContentProblem"));
}

TEST_F(StartUpTest, AnAnswerThatCannotBeTypedIsWarnedAboutAtLoad) {
    {
        // The French answer of one level is too long for the keyboard, its Italian one for a row.
        std::ifstream in(assets / "lang/levels.tsv");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        text.replace(text.find("VACHE"), 5, "ABCDEFG HIJKLMN OPQRSTU VWXYZ");
        text.replace(text.find("MUCCA"), 5, "MUCCAMUCCA");
        std::ofstream(assets / "lang/levels.tsv", std::ios::trunc) << text;
    }
    std::vector<std::string> warnings;
    Subscription onLog(Log::OnMessage(), [&](LogType type, const std::string& message, const std::string&) {
        if (type == LogType::Warning && message.rfind("answer check: ", 0) == 0)
            warnings.push_back(message);
    });
    Launch(Device::PC, "English");
    ASSERT_GT(FramesUntilGameScene(), 0);
    // One line for the level, each language's problems in it.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("answer check: level 03_COW in Italian: the word MUCCAMUCCA is longer", 0),
              0u)
        << warnings[0];
    EXPECT_NE(warnings[0].find("; in French: ABCDEFG HIJKLMN OPQRSTU VWXYZ has 26 letters"),
              std::string::npos)
        << warnings[0];
}

}  // namespace
}  // namespace halvory::test
