// The zoom pop-up (picture, title, description) and the hint-icon bubble of special levels.

#include "content/EmojiInfo.h"
#include "hints/EmojiInfoHover.h"
#include "platform/scene/ScreenTree.h"
#include "stream/play/StreamAutoplayController.h"
#include "ui/layout/ZoomPopUpLayout.h"
#include "ui/popups/ZoomPopUp.h"
#include "ui/screens/ScreensFixture.h"

namespace halvory::test {
namespace {

// Checks the texts shown with a level: its description in the zoom pop-up, and the bubble that
// explains special kinds of level. The fixture supplies a small language sheet and, after each
// build, marks three levels of the first pack with a kind. Tests then open levels by answer
// through the real screens and read what is shown. Which kinds the player already knows is kept in
// the store, so it carries over between builds within a test.
class DescriptionsScene : public ScreensScene {
protected:
    DescriptionsScene() {
        // The Spanish cell for CAT is empty on purpose; it is the one case that has to fall back
        // to English.
        leadingSheet =
            "|\tID\tEnglish\tSpanish\n"
            "|\tDOG_desc\tA loyal pet that barks.\tUna mascota fiel que ladra.\n"
            "|\tCAT_desc\tA pet that purrs.\t\n"
            "|\tLevelDesc_LockedTitle\tSolve it first\tResuélvelo antes\n"
            "|\tLevelDesc_OnlyInEnglish\tOnly in English\tSolo en inglés\n"
            "|\tEmojiInfo_Riddle\tA riddle\tUn acertijo\n"
            "|\tEmojiInfo_Logo\tA logo\tUn logotipo\n";
    }
    void BuildWithKinds(Device profile = Device::PC) {
        Build(profile);
        // The mode comes first, because the lookup below searches pack 0 of the current mode.
        data->ChangeToGamemode(ModeIndex("Classic"));
        // pack_a: DOG and CAT are riddles, COW a logo, the rest plain.
        for (const auto& [answer, info] : std::vector<std::pair<std::string, EmojiInfo>>{
                 {"DOG", EmojiInfo::Riddle}, {"CAT", EmojiInfo::Riddle}, {"COW", EmojiInfo::Logo}}) {
            Level* level = LevelOf(answer);
            ASSERT_TRUE(level) << answer;
            level->emojiInfo = info;
        }
    }
    // Finds a level by its answer, so tests do not depend on the pack's order. Gives null when the
    // pack does not hold it.
    Level* LevelOf(const std::string& answer) {
        NuevoPack* pack = data->GetPack(0);
        for (int i = 0; i < pack->LevelCount(); ++i) {
            if (pack->GetLevel(i)->result == answer)
                return pack->GetLevel(i);
        }
        return nullptr;
    }
    void Open(const std::string& answer) {
        // Going back to the main screen first lets a test open one level after another from
        // wherever it stands.
        ui().GoToSpecificMainPanel(MainUIPanels::Main);
        screen->Step();
        StartMode("Classic");
        ClickPack(0);
        ClickLevel(LevelOf(answer)->index);
        ASSERT_EQ(CurrentAnswer(), answer);
    }
    EmojiInfoHover& hover() { return *ui().emojiInfoHover; }
    // Asks for both the visible node and the hover's own flag, so a bubble counts as open only
    // when the two agree.
    bool BubbleOpen() { return Shown(hover().background->node()) && hover().isShowingUp; }
    // The path is relative to the pop-up root, so callers put "PopUps/" in front.
    std::string Zoom(const std::string& below) {
        return std::string(ZoomPopUpLayout::kHolder) + "/PopUp/Window/" + below;
    }
};

TEST_F(DescriptionsScene, TheZoomShowsTheDescriptionAndNamesTheAnswerOnlyOnceSolved) {
    BuildWithKinds();
    Open("DOG");
    // Clicks the real button once, to prove the way in; later checks call the pop-up directly.
    ASSERT_TRUE(screen->ClickPath("GamePanel/ContentArea/Content/PictureHolder/ZoomButton"));
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::LevelZoom);
    EXPECT_EQ(TextOf("PopUps/" + Zoom("Title")), "Solve it first");
    EXPECT_EQ(TextOf("PopUps/" + Zoom("Description")), "A loyal pet that barks.");
    EXPECT_FALSE(Shown("PopUps/" + Zoom("LanguageNotice")));
    EXPECT_FALSE(Shown("PopUps/" + Zoom("Description/Cover")));
    const int clicks = Count(SoundId::Click);
    // Escape closes the pop-up with a single click sound, just as a button would.
    screen->PressKey(Key::Escape);
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::None);
    EXPECT_EQ(Count(SoundId::Click), clicks + 1);

    // Solving the level changes the title from the placeholder to the answer.
    TypeAnswer();
    ui().PressZoomPopUp();
    EXPECT_EQ(TextOf("PopUps/" + Zoom("Title")), "DOG");
}

TEST_F(DescriptionsScene, ADescriptionMissingInTheLanguageShowsTheEnglishOneWithTheNotice) {
    BuildWithKinds();
    // Switched after the build, so the texts below also show that a running game takes up the new
    // language.
    LanguageManager::instance->SetNewLanguage(Languages::Spanish);
    struct Case {
        const char* answer;
        const char* description;
        bool notice;
    } cases[] = {{"DOG", "Una mascota fiel que ladra.", false}, {"CAT", "A pet that purrs.", true}};
    for (const Case& c : cases) {
        Open(c.answer);
        ui().PressZoomPopUp();
        EXPECT_EQ(TextOf("PopUps/" + Zoom("Title")), "Resuélvelo antes") << c.answer;
        EXPECT_EQ(TextOf("PopUps/" + Zoom("Description")), c.description) << c.answer;
        EXPECT_EQ(Shown("PopUps/" + Zoom("LanguageNotice")), c.notice) << c.answer;
        // The notice's text is read after a frame, unlike the title and description above.
        screen->Step();
        if (c.notice) {
            EXPECT_EQ(TextOf("PopUps/" + Zoom("LanguageNotice/Text")), "Solo en inglés");
        }
        // Closed before the next round opens another level.
        ui().zoomPopUp->PressClosePopUp();
    }
}

TEST_F(DescriptionsScene, TheBubbleOpensByItselfUntilALevelOfItsKindIsSolved) {
    BuildWithKinds();
    Open("PIG");
    EXPECT_FALSE(Shown(hover().icon)) << "a plain level has no icon";
    Open("DOG");
    EXPECT_TRUE(Shown(hover().icon));
    EXPECT_TRUE(BubbleOpen());
    EXPECT_EQ(hover().desc->text(), "A riddle");
    // A plain level has no icon, so the list starts at the first special kind and the index is one
    // less than the kind's value.
    EXPECT_EQ(hover().iconImg->text(), hover().icons[static_cast<int>(EmojiInfo::Riddle) - 1]);
    EXPECT_EQ(hover().iconImg->style.color, Color::White());
    TypeAnswer();
    // Solving is what marks the kind as known; opening the level and seeing the bubble does not
    // suffice. The key is per kind, so riddles and logos are learned apart.
    EXPECT_EQ(store.GetInt("SeenInfo_Riddle", 0), 1);

    Open("CAT");
    EXPECT_TRUE(Shown(hover().icon));
    EXPECT_FALSE(BubbleOpen()) << "riddles are known now";
    // The icon stays for a known kind, but is drawn in the hover's transparent colour while the
    // bubble is closed.
    EXPECT_EQ(hover().iconImg->style.color, hover().transparent);
    Open("COW");
    EXPECT_TRUE(BubbleOpen()) << "logos are not";

    // Kept over a restart.
    BuildWithKinds();
    Open("CAT");
    EXPECT_FALSE(BubbleOpen());
}

TEST_F(DescriptionsScene, PointingOpensItOnDesktopAndTappingOnPhones) {
    for (Device profile : {Device::PC, Device::Mobile}) {
        SCOPED_TRACE(profile == Device::PC ? "desktop" : "phone");
        // Marks riddles as known, or the bubble would open by itself and hide what the pointer
        // does.
        store.SetInt("SeenInfo_Riddle", 1);
        BuildWithKinds(profile);
        Open("DOG");
        ASSERT_FALSE(BubbleOpen());
        const Vec2 icon = GetCanvasCenter(hover().icon);
        screen->MovePointer(icon);
        screen->Step();
        EXPECT_EQ(BubbleOpen(), profile == Device::PC) << "pointing";
        // A point away from the icon, used as the neutral place for the pointer.
        screen->MovePointer({540, 1800});
        screen->Step();
        EXPECT_FALSE(BubbleOpen()) << "pointing away";
        // Pressed twice: on desktop the pointer keeps it open, on phones each tap toggles.
        ASSERT_TRUE(screen->Click(hover().icon));
        EXPECT_TRUE(BubbleOpen()) << "first press";
        ASSERT_TRUE(screen->Click(hover().icon));
        EXPECT_EQ(BubbleOpen(), profile == Device::PC) << "second press";
        // The third press opens it again on phones: open, closed, open. On desktop it was open all
        // along because the click left the pointer on the icon, so only there does moving away
        // close it.
        ASSERT_TRUE(screen->Click(hover().icon));
        screen->MovePointer({540, 1800});
        screen->Step();
        EXPECT_EQ(BubbleOpen(), profile == Device::Mobile) << "a tap's bubble stays";
    }
}

TEST_F(DescriptionsScene, TheUnattendedModeOpensItOnlyAfterAMinuteOnTheLevel) {
    BuildWithKinds();
    StreamAutoplayController::instance->isOnAfkStream = true;
    // Moves through the panels by setting the indices directly, with no clicks, as no player is at
    // the controls in this mode.
    ui().GoToSpecificMainPanel(MainUIPanels::Main);
    data->currentPackIndex = 0;
    ui().GoToSpecificMainPanel(MainUIPanels::Levels);
    data->currentLevelIndex = LevelOf("DOG")->index;
    ui().GoToSpecificMainPanel(MainUIPanels::Game);
    ASSERT_EQ(CurrentAnswer(), "DOG");
    EXPECT_FALSE(BubbleOpen()) << "never at once, even for an unseen kind";
    // 59 s and then 60.5 s bracket the minute from both sides.
    screen->Wait(59.0);
    EXPECT_FALSE(BubbleOpen());
    screen->Wait(1.5);
    EXPECT_TRUE(BubbleOpen());

    // A level that leaves before its minute is up takes its opening with it.
    data->currentLevelIndex = LevelOf("COW")->index;
    ui().RegenerateGamePanel();
    EXPECT_FALSE(BubbleOpen());
    screen->Wait(30.0);
    data->currentLevelIndex = LevelOf("PIG")->index;
    ui().RegenerateGamePanel();
    screen->Wait(61.0);
    EXPECT_FALSE(BubbleOpen());
    StreamAutoplayController::instance->isOnAfkStream = false;
}

}  // namespace
}  // namespace halvory::test
