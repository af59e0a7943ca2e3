// Every screen and pop-up built headless, with every node a behaviour looks up.

#include "ScreensFixture.h"
#include "kit/Theme.h"
#include "platform/scene/Button.h"
#include "platform/scene/HorizontalLayoutGroup.h"
#include "platform/scene/Image.h"
#include "platform/scene/ScreenTree.h"
#include "platform/tween/Animator.h"
#include "solving/KeyboardKey.h"
#include "solving/SlotLetter.h"
#include "ui/OptionsButton.h"
#include "ui/RealKeyboardControl.h"
#include "ui/layout/LanguagePopUpLayout.h"
#include "ui/layout/MainScreenLayout.h"
#include "ui/layout/PopUpLayout.h"
#include "ui/popups/LanguagePopUp.h"

namespace halvory::test {
namespace {

class LayoutsScene : public ScreensScene {};

// Behaviours find their nodes by path strings, so a renamed or moved node would only show at run
// time. The test resolves the same paths and compares them with the pointers the builders stored.
// It reads the main screen's state first and opens the levels screen last, since that changes the
// current panel.
TEST_F(LayoutsScene, EveryScreenAndPopUpHasTheNodesItsBehavioursLookUp) {
    for (Device profile : {Device::PC, Device::Mobile}) {
        SCOPED_TRACE(profile == Device::PC ? "desktop" : "phone");
        // Each pass builds the screens anew, and the reference to the driver is taken after that,
        // so no pointer from the desktop pass is used in the phone pass.
        Build(profile);
        UIManager& u = ui();
        // The driver's references, all set by the builders.
        const std::vector<std::pair<const char*, const void*>> refs = {
            {"mainPanel", u.mainPanel},
            {"packsPanel", u.packsPanel},
            {"packButtonsContainer", u.packButtonsContainer},
            {"levelsPanel", u.levelsPanel},
            {"levelButtonsContainer", u.levelButtonsContainer},
            {"gamePanel", u.gamePanel},
            {"gameImage", u.gameImage},
            {"completedGameBorder", u.completedGameBorder},
            {"synopsisRemember", u.synopsisRemember},
            {"gameLeftArrow", u.gameLeftArrow},
            {"gameRightArrow", u.gameRightArrow},
            {"starCompletedGame", u.starCompletedGame},
            {"topPanel", u.topPanel},
            {"topPanelProgressStar", u.topPanelProgressStar},
            {"topPanelTitleTxt", u.topPanelTitleTxt},
            {"topPanelSubtitleTxt", u.topPanelSubtitleTxt},
            {"topPanelSubtitleHolder", u.topPanelSubtitleHolder},
            {"animPreviewPanel", u.animPreviewPanel},
            {"topPanelBackArrow", u.topPanelBackArrow},
            {"languagePopUp", u.languagePopUp},
        };
        // EXPECT rather than ASSERT, so one run names every missing reference instead of stopping
        // at the first.
        for (const auto& [name, pointer] : refs)
            EXPECT_NE(pointer, nullptr) << name;
        // The containers must be the very nodes the panels hold as content: the buttons are
        // parented to them, as checked further down, and would otherwise sit outside that content.
        EXPECT_EQ(u.packButtonsContainer, u.packsPanel->content);
        EXPECT_EQ(u.levelButtonsContainer, u.levelsPanel->content);
        EXPECT_TRUE(u.packButtonTemplate && u.levelButtonTemplate);
        // The states are looked up by name, so the animators must carry them under the same
        // constants the driver uses.
        EXPECT_TRUE(u.starCompletedGame->HasState(UIManager::kStarAtRest));
        EXPECT_TRUE(u.starCompletedGame->HasState(UIManager::kStarBeingWon));
        EXPECT_TRUE(u.animPreviewPanel->HasState(UIManager::kImagePreviewSlide));

        // Every pop-up value with an object: its holder, its hidden window and close button.
        const std::vector<std::pair<PopUpPanels, const char*>> popUps = {
            {PopUpPanels::LevelZoom, "ZoomPopUp"},
            {PopUpPanels::ReportLevel, "ReportLevelPopUp"},
            {PopUpPanels::Store, "StorePopUp"},
            {PopUpPanels::SteamStore, "SteamStorePopUp"},
            {PopUpPanels::Scores, "ScoresPopUp"},
            {PopUpPanels::ReducePackStars, "ReducePackPopUp"},
            {PopUpPanels::RateApp, "RatePopUp"},
            {PopUpPanels::Repeated, "RepeatedPopUp"},
            {PopUpPanels::PackCompleted, "CompletedPackPopUp"},
            {PopUpPanels::AfterNotification, "AfterNotificationPopUp"},
            {PopUpPanels::NameChange, "NicknamePopUp"},
            {PopUpPanels::AdvanceLevels, "AdvanceLevelsPopUp"},
            {PopUpPanels::Fullscreen, "FullscreenPopUp"},
            {PopUpPanels::Exit, "ExitPopUp"},
            {PopUpPanels::Reset, "ResetPopUp"},
            {PopUpPanels::HowToPlay, "HowToPlayPopUp"},
        };
        for (const auto& [id, holder] : popUps) {
            PopUp* popUp = u.PopUpFor(id);
            // Stops here on null, because the lines below dereference the pop-up.
            ASSERT_NE(popUp, nullptr) << holder;
            EXPECT_EQ(popUp->popUpId, id) << holder;
            // The behaviour sits on the holder and the window is a child of it: LevelZoom has its
            // node at "PopUps/ZoomPopUp" and its popUpGo at "PopUps/ZoomPopUp/PopUp". Holder names
            // can't be derived from the enum, as NameChange lives in "NicknamePopUp".
            EXPECT_EQ(popUp->node(), Find(std::string("PopUps/") + holder)) << holder;
            EXPECT_EQ(popUp->popUpGo, Find(std::string("PopUps/") + holder + "/PopUp")) << holder;
            EXPECT_FALSE(popUp->IsOpen()) << holder;
            EXPECT_NE(
                Find(std::string("PopUps/") + holder + "/" + std::string(PopUpLayout::kCloseButtonPath)),
                nullptr)
                << holder;
        }
        // These values exist in the enum without an object, so a caller of PopUpFor has to be
        // ready for null.
        for (PopUpPanels reserved : {PopUpPanels::News, PopUpPanels::SecretCode, PopUpPanels::NoHintsLeft,
                                     PopUpPanels::UnlockSecretPack})
            EXPECT_EQ(u.PopUpFor(reserved), nullptr);
        const std::string language = "PopUps/" + std::string(LanguagePopUpLayout::kHolder);
        EXPECT_EQ(u.languagePopUp->node(), Find(language));
        for (int i = 0; i < 5; ++i)
            EXPECT_NE(Find(language + "/" + LanguagePopUpLayout::LabelPath(i)), nullptr) << i;

        // Main screen.
        for (std::string path : {"Title", "Tagline", "Showcase", "PlayButton/Label", "AfkButton/Label",
                                 "Options/MainButton", "Options/MainButton/Icon"})
            EXPECT_NE(Find("MainPanel/" + path), nullptr) << path;
        // The count comes from the data, so a mode added there needs its own start button with a
        // label.
        for (int i = 0; i < data->GamemodesCount(); ++i) {
            EXPECT_NE(Find("MainPanel/" + MainScreenLayout::StartButtonPath(i) + "/Label"), nullptr) << i;
        }
        auto* options = Find("MainPanel/Options")->GetComponent<OptionsButton>();
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->optionsMainButton, Find("MainPanel/Options/MainButton"));
        EXPECT_EQ(options->optionsIcon, Find("MainPanel/Options/MainButton/Icon"));
        EXPECT_EQ(options->hlg->node(), Find("MainPanel/" + std::string(MainScreenLayout::kOptionsRowPath)));
        // The set of buttons depends on the profile; the phone pass asks for the mobile names.
        for (const std::string& name : MainScreenLayout::OptionButtonNames(profile == Device::Mobile)) {
            Node* button = Find("MainPanel/Options/Row/" + name);
            ASSERT_NE(button, nullptr) << name;
            // Asks for the button's own flag, not whether it can be seen, since the row starts
            // folded away and hides its children.
            EXPECT_TRUE(button->activeSelf()) << name;
            EXPECT_NE(button->GetComponent<Button>(), nullptr) << name;
        }

        // Top bar, shared by the screens; the keyboard punches its back arrow.
        for (const char* path :
             {"TopBar/BackButton", "TopBar/Title", "TopBar/Subtitle/Star/Fill", "TopBar/Subtitle/Text",
              "TopBar/Hints/Icon", "TopBar/Hints/Count", "TopBar/Hints/Timer"})
            EXPECT_NE(Find(path), nullptr) << path;
        EXPECT_EQ(u.topPanelBackArrow, Find("TopBar/BackButton"));
        // The keyboard holds an animator and the driver a node; both must mean the same arrow, or
        // the punch would play on another object.
        EXPECT_EQ(game.keyboardControl->backArrowAnim->node(), u.topPanelBackArrow);
        {
            // The hint count punches to 1.25 times its size whenever it changes; it stays on screen.
            u.topPanel->SetActive(true);
            Node* count = Find("TopBar/Hints/Count");
            count->rect().localScale = {1.25f, 1.25f, 1};
            const RectF punched = GetCanvasBounds(count);
            // The lower bound is 172 * 1.2 = 206.4, just under the 215 that 172 gives at 1.25. It
            // proves the scale reached the measured bounds; without it the edge check below could
            // pass on an unpunched count.
            EXPECT_GT(punched.w, 172 * 1.2f);
            EXPECT_LE(punched.x + punched.w, Theme::kCanvasWidth) << punched.x << " + " << punched.w;
            // Scale and visibility are put back, as the rest of this pass goes on with the same
            // nodes.
            count->rect().localScale = {1, 1, 1};
            u.topPanel->SetActive(false);
        }

        // Main-screen buttons: a child draws after its parent, so the face is a child drawn after
        // the shadow, not the button's own image under it.
        for (const std::string& path :
             {std::string("MainPanel/PlayButton"), std::string("MainPanel/AfkButton"),
              "MainPanel/" + MainScreenLayout::StartButtonPath(0)}) {
            Node* button = Find(path);
            ASSERT_NE(button, nullptr) << path;
            const Button* press = button->GetComponent<Button>();
            ASSERT_TRUE(press && press->targetGraphic) << path;
            Node* face = press->targetGraphic->node();
            Node* shadow = button->Find("Shadow");
            ASSERT_NE(shadow, nullptr) << path;
            // Sibling indices compare only under one parent. With the shadow found under the
            // button and the face its direct child, shadow 0 and face 1 would pass, the reverse
            // would fail.
            EXPECT_EQ(face->parent(), button) << path;
            EXPECT_LT(shadow->GetSiblingIndex(), face->GetSiblingIndex()) << path;
        }

        // Game screen.
        for (const char* path :
             {"PictureHolder/Picture", "PictureHolder/Star", "PictureHolder/SolvedBorder",
              "PictureHolder/ZoomButton", "PictureHolder/ZoomButton/Reminder", "PictureHolder/ReportButton",
              "PictureHolder/Info/Bubble/Text", "PictureHolder/Info/Icon/Glyph",
              "Answer/Tools/HintButton/Icon", "Answer/Tools/HintButton/HintCover",
              "Answer/Tools/HintButton/PlusIcon", "LeftArrow", "RightArrow"}) {
            EXPECT_NE(game.gamePanel->Find(std::string(GameScreenLayout::kContentPath) + "/" + path), nullptr)
                << path;
        }
        // Being a child of the zoom button, the reminder moves and hides with it; the cover and
        // plus icon below depend on the hint button in the same way.
        EXPECT_EQ(u.synopsisRemember->parent(), game.zoomButton);
        EXPECT_EQ(u.emojiInfoHover, game.emojiInfoHover);
        EXPECT_EQ(game.panel->hintCover->parent(), game.hintButton);
        EXPECT_EQ(game.panel->plusIconOnHintButton->parent(), game.hintButton);
        ASSERT_NE(u.zoomPopUp, nullptr);
        // The members differ in type, and a braced list in a range-for needs a single one, hence
        // the casts.
        for (const void* p :
             {static_cast<const void*>(u.zoomPopUp->preview), static_cast<const void*>(u.zoomPopUp->title),
              static_cast<const void*>(u.zoomPopUp->desc),
              static_cast<const void*>(u.zoomPopUp->unfortunatelyLanguage),
              static_cast<const void*>(u.zoomPopUp->unlockDescPanel)})
            EXPECT_NE(p, nullptr);
        // The rows must exist before a level has been opened.
        EXPECT_FALSE(game.panel->slotRows.empty());

        // Packs screen: one button per pack of the first game mode, fully wired.
        PackSpawner* first = data->gamemodes.front();
        // Stops on a mismatch, since the loop indexes the packs by button number.
        ASSERT_EQ(u.packButtons.size(), first->listaPacks.size());
        for (std::size_t i = 0; i < u.packButtons.size(); ++i) {
            PackButton* b = u.packButtons[i];
            SCOPED_TRACE("pack button " + std::to_string(i));
            EXPECT_EQ(b->node()->name(), "PACK" + std::to_string(i));
            EXPECT_EQ(b->node()->parent(), u.packButtonsContainer);
            // Compared by address: the button points at the element inside listaPacks, not at a
            // copy. Anything that reallocates that vector would leave the buttons dangling.
            EXPECT_EQ(b->pack, &first->listaPacks[i]);
            for (const void* p :
                 {static_cast<const void*>(b->iconFrameImg), static_cast<const void*>(b->iconImg),
                  static_cast<const void*>(b->fillBar), static_cast<const void*>(b->starsReqFill),
                  static_cast<const void*>(b->titleTxt), static_cast<const void*>(b->starsReqTxt),
                  static_cast<const void*>(b->lockFrameIcon), static_cast<const void*>(b->secretCover),
                  static_cast<const void*>(b->lockedContainer),
                  static_cast<const void*>(b->unlockedContainer)})
                EXPECT_NE(p, nullptr);
            EXPECT_NE(b->node()->GetComponent<Button>(), nullptr);
        }

        // Levels screen: its buttons come with the first visit.
        StartMode("Classic");
        // Pack 0 is used because it can be opened without stars.
        ClickPack(0);
        // Checked only after the visit, and with ASSERT, as an empty list would let the loop below
        // pass without checking anything.
        ASSERT_EQ(u.levelButtons.size(), 10u);
        for (LevelButton* b : u.levelButtons) {
            EXPECT_EQ(b->node()->parent(), u.levelButtonsContainer);
            EXPECT_NE(b->borderFrame, nullptr);
            EXPECT_NE(b->imgPreview, nullptr);
            EXPECT_NE(b->numPreview, nullptr);
            EXPECT_NE(b->star, nullptr);
            EXPECT_NE(b->node()->GetComponent<Button>(), nullptr);
        }
        // The streamed part is evaluated only when the check fails, so front() isn't called on an
        // empty list.
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
}

}  // namespace
}  // namespace halvory::test
