// Every screen, pop-up and stream panel in every language on both profiles, with the shipped
// texts and a table of long and wide viewer names: no text may stick out of its box.

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "connectors/kick/KickAPI.h"
#include "connectors/twitch/TwitchAPI.h"
#include "overlay/StreamHealthLine.h"
#include "platform/scene/ScreenTree.h"
#include "stream/play/scene/StreamPlayFixture.h"
#include "ui/lang/LanguageManager.h"
#include "ui/popups/HowToPlayPopUp.h"
#include "ui/popups/LanguagePopUp.h"
#include "ui/popups/PopUp.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;

std::string Shipped(const char* sheet) {
    std::ifstream in(fs::path(HALVORY_ASSETS_DIR) / "lang" / sheet);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Long, wide and unusual names as chats have them.
const std::vector<std::string> kNames = {
    "a_very_long_viewer_name_that_goes_on_and_on_2024",
    "WWWWWWWWWWWWWWWWWWWWWWWWW",
    "ＷＩＤＥ＿ＦＵＬＬＷＩＤＴＨ＿ＮＡＭＥ",
    "王小明王小明王小明王小明王小明",
    "محمد_علي_عبد_الرحمن_الحسيني",
    "श्रीमान_राहुल_कुमार_शर्मा",
    "สมชายใจดีมากมากมากมาก",
    "😀😀😀😀😀😀😀😀😀😀😀😀😀😀",
    "Z̷̢̛a̸̡l̵̨g̶̢o̷_ṋ̷a̴m̵e̶",
};

class TextFit : public StreamPlayScene {
protected:
    void BuildAll(Device profile) {
        // The shipped sheets first, so their five columns and texts are the ones read.
        leadingSheet = Shipped("ui.tsv");
        extraSheets = {Shipped("popups.tsv")};
        HowToPlayPopUp::isConnectedToAnyPlatform = [] { return true; };
        BuildStream(profile);
    }
    ~TextFit() override { HowToPlayPopUp::isConnectedToAnyPlatform = nullptr; }

    // Every shown text under `root` whose drawn letters leave its box.
    void Sweep(Node* root, const std::string& where) {
        ASSERT_NE(root, nullptr) << where;
        screen->Wait(0.6);  // windows and rows done moving
        for (Text* text : root->GetComponentsInChildren<Text>()) {
            if (!text->enabled() || !text->node()->activeInHierarchy() || text->text().empty())
                continue;
            const RectF box = GetLayoutRect(text->node());
            const TextLayoutResult& r = text->Layout();
            // A letter's own overhang (a side bearing below zero) is not leaving the box.
            const float slackX = std::max(2.0f, r.fontSize * 0.06f), slackY = r.fontSize * 0.2f;
            for (const GlyphQuad& g : r.glyphs) {
                if (!g.visible)
                    continue;
                if (g.corners[0].x < -slackX || g.corners[2].x > box.w + slackX || g.corners[0].y < -slackY ||
                    g.corners[2].y > box.h + slackY) {
                    faults.insert(where + ": " + text->node()->Path() + " \"" + text->text() + "\" at " +
                                  std::to_string(static_cast<int>(g.corners[0].x)) + "," +
                                  std::to_string(static_cast<int>(g.corners[0].y)) + " - " +
                                  std::to_string(static_cast<int>(g.corners[2].x)) + "," +
                                  std::to_string(static_cast<int>(g.corners[2].y)) + " in " +
                                  std::to_string(static_cast<int>(box.w)) + "x" +
                                  std::to_string(static_cast<int>(box.h)));
                    break;
                }
            }
        }
    }

    void SweepEverything(Device profile, Languages language) {
        LanguageManager::instance->SetNewLanguage(language);
        const std::string at =
            std::string(profile == Device::PC ? "desktop " : "phone ") + std::string(LanguageName(language));
        Node* canvas = Find("GamePanel")->parent();
        for (MainUIPanels panel : {MainUIPanels::Main, MainUIPanels::Packs, MainUIPanels::Levels}) {
            ui().GoToSpecificMainPanel(panel);
            Sweep(canvas, at + " screen " + std::to_string(static_cast<int>(panel)));
        }
        for (PopUpPanels id :
             {PopUpPanels::Store, PopUpPanels::SteamStore, PopUpPanels::Scores, PopUpPanels::ReducePackStars,
              PopUpPanels::RateApp, PopUpPanels::Repeated, PopUpPanels::PackCompleted,
              PopUpPanels::AfterNotification, PopUpPanels::NameChange, PopUpPanels::AdvanceLevels,
              PopUpPanels::Fullscreen, PopUpPanels::Exit, PopUpPanels::Reset, PopUpPanels::ReportLevel}) {
            PopUp* popUp = ui().PopUpFor(id);
            ASSERT_NE(popUp, nullptr);
            popUp->EnablePopUp(true);
            Sweep(popUp->node(), at + " pop-up " + std::to_string(static_cast<int>(id)));
            popUp->EnablePopUp(false);
        }
        ui().howToPlayPopUp->EnablePopUp(true, HowToPlayMode::AfkWChat);
        Sweep(ui().howToPlayPopUp->node(), at + " how to play");
        ui().howToPlayPopUp->EnablePopUp(false);
        ui().languagePopUp->EnablePopUp(true);
        Sweep(ui().languagePopUp->node(), at + " languages");
        ui().languagePopUp->EnablePopUp(false);

        // The game screen with the long names as winners, then the boards and the login panel.
        OpenLevel("0:01_MARIO");
        for (const std::string& name : kNames)
            Chat(name, "mario");
        Sweep(canvas, at + " game with winners");
        panels().ChangePanel(StreamingPanel::Scores);
        panels().UpdateScoreList(StreamingScorePanel::Session);
        Sweep(panels().scoresPanel, at + " session board");
        panels().UpdateScoreList(StreamingScorePanel::Level);
        Sweep(panels().scoresPanel, at + " level board");
        panels().ChangePanel(StreamingPanel::Login);
        Sweep(panels().loginPanel, at + " login");
        panels().ClosePopUps();

        // The unattended mode, its slots held by the long names.
        ui().GoToSpecificMainPanel(MainUIPanels::Main);
        ui().PressAfkMode();
        ui().DisableAllPopUps(PopUpPanels::None);
        for (std::size_t i = 0; i < 4; ++i) {
            Chat(kNames[i], "chat line");
            Chat(kNames[i], CurrentAnswer());
            screen->Wait(StreamAutoplayController::kNextLevelDelay + 0.1);
        }
        Chat(kNames[4], "a line that names the latest chatter");
        Sweep(canvas, at + " unattended");
        ui().GoToSpecificMainPanel(MainUIPanels::Main);
    }

    std::set<std::string> faults;
};

TEST_F(TextFit, NoTextLeavesItsBoxOnAnyScreenInAnyLanguage) {
    for (Device profile : {Device::PC, Device::Mobile}) {
        BuildAll(profile);
        StreamHealthLine::Create(Find("GamePanel"));
        Connect();
        hub->twitchAPI->ChangeConnectionState(ConnectionState::Connected, kNames[0]);
        // Beside it, a Kick connection that failed with the longest reason: the login panel
        // lists both on rows of their own.
        hub->kickAPI->ChangeConnectionState(ConnectionState::Connected, kNames[1]);
        hub->kickAPI->ChangeConnectionState(ConnectionState::Disconnected, "Certificate");
        for (Languages language : kAllLanguages)
            SweepEverything(profile, language);
    }
    EXPECT_TRUE(faults.empty()) << faults.size() << " texts out of their boxes:\n"
                                << ::testing::PrintToString(faults);
}

}  // namespace
}  // namespace halvory::test
