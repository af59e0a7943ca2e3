// What solving a level does around the answer panel: the star, the pop-ups it opens, the
// repeated-answer notice and the packs the stars open.

#include "ScreensFixture.h"
#include "content/PrefNames.h"
#include "kit/Theme.h"
#include "platform/input/Key.h"
#include "platform/scene/Image.h"
#include "ui/effects/TextSizer.h"
#include "ui/popups/RatePopUp.h"

namespace halvory::test {
namespace {

class LevelResultsScene : public ScreensScene {
protected:
    // Opens that level of the current mode's pack through the screens.
    void OpenLevel(int pack, int level) {
        while (ui().currentMainUIPanel > MainUIPanels::Main)
            ui().GoToPreviousMainPanel();
        screen->Step();
        StartMode("Classic");
        ClickPack(pack);
        ASSERT_EQ(ui().currentMainUIPanel, MainUIPanels::Levels) << "pack " << pack << " is locked";
        ClickLevel(level);
        ASSERT_EQ(ui().currentMainUIPanel, MainUIPanels::Game);
    }
    // The level of that pack whose answer is `answer`.
    int LevelWithAnswer(int pack, const std::string& answer) {
        NuevoPack* p = data->GetPack(pack);
        for (int i = 0; i < p->LevelCount(); ++i) {
            if (p->GetLevel(i)->result == answer)
                return i;
        }
        ADD_FAILURE() << "no " << answer << " in pack " << pack;
        return 0;
    }
};

TEST_F(LevelResultsScene, SolvingASolvedLevelAddsNoStarAndOpensNothing) {
    Build();
    // Pack 0 solved but one level: solving that one completes the pack, once.
    data->ChangeToGamemode(0);
    NuevoPack* pack = data->GetPack(0);
    for (int i = 1; i < pack->LevelCount(); ++i)
        pack->SetLevelAsCompleted(i);
    OpenLevel(0, 0);
    EXPECT_FALSE(Shown(ui().starCompletedGame->node()));
    const int stars = data->CurrentStars();
    TypeAnswer();
    EXPECT_EQ(data->CurrentStars(), stars + 1);
    EXPECT_TRUE(pack->IsLevelCompleted(0));
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::PackCompleted);
    EXPECT_TRUE(Shown(ui().starCompletedGame->node()));
    EXPECT_TRUE(Shown(ui().completedGameBorder));
    EXPECT_TRUE(ui().levelButtons[0]->star->activeSelf());
    EXPECT_EQ(ui().topPanelSubtitleTxt->text(), "10 / 10");
    screen->PressKey(Key::Escape);
    ASSERT_EQ(ui().currentPopUp, PopUpPanels::None);

    // Again, as a chat answer or a replay would: nothing more.
    const int completes = Count(SoundId::Complete);
    ui().ResolveCurrentLevel(true);
    screen->Wait(1.0);
    EXPECT_EQ(data->CurrentStars(), stars + 1);
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::None);
    EXPECT_EQ(Count(SoundId::Complete), completes + 1);

    // Solving the last level of the default mode asks for the scores (here the name, as the
    // player has none) the first time only.
    for (NuevoPack& p : data->gamemodes.front()->listaPacks) {
        for (int i = 0; i < p.LevelCount(); ++i) {
            if (&p != &data->gamemodes.front()->listaPacks[1] || i != 0)
                p.SetLevelAsCompleted(i);
        }
    }
    ASSERT_FALSE(data->IsGameCompleteForHighscores());
    OpenLevel(1, 0);
    TypeAnswer();
    ASSERT_TRUE(data->IsGameCompleteForHighscores());
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::NameChange);
    // The name is required now: escape leaves it open.
    screen->PressKey(Key::Escape);
    ASSERT_EQ(ui().currentPopUp, PopUpPanels::NameChange);
    ui().DisableAllPopUps(PopUpPanels::None);
    ASSERT_EQ(ui().currentPopUp, PopUpPanels::None);
    ui().ResolveCurrentLevel(true);
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::None);

    // At the next start the name is asked for again, half a second in.
    Build();
    screen->Wait(0.3);
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::None);
    screen->Wait(0.3);
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::NameChange);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(LevelResultsScene, TheRepeatedAnswerNoticeShowsAtMostOnce) {
    Build();
    data->ChangeToGamemode(0);
    // DOG is an answer in pack 0 and in pack 1; the first solve only remembers it.
    OpenLevel(0, LevelWithAnswer(0, "DOG"));
    TypeAnswer();
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::None);
    EXPECT_EQ(Prefs::GetString(UIManager::kCompletedLevelsToCheckRepeated), "|DOG|");
    OpenLevel(0, LevelWithAnswer(0, "CAT"));
    TypeAnswer();
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::None);
    EXPECT_EQ(Prefs::GetString(UIManager::kCompletedLevelsToCheckRepeated), "|DOG||CAT|");
    // Stars enough to open pack 1; solved off screen, so they are not remembered.
    for (int i = 0; i < data->GetPack(0)->LevelCount(); ++i)
        data->GetPack(0)->SetLevelAsCompleted(i);

    OpenLevel(1, LevelWithAnswer(1, "DOG"));
    TypeAnswer();
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::Repeated);
    EXPECT_EQ(Prefs::GetInt(UIManager::kHasRepeatedPopUpShowUp), 1);
    screen->PressKey(Key::Escape);
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::None);

    // Never again, not even after a restart with another answer seen twice.
    Prefs::SetString(UIManager::kCompletedLevelsToCheckRepeated, "|FOX|");
    Build();
    data->ChangeToGamemode(0);
    OpenLevel(1, LevelWithAnswer(1, "FOX"));
    TypeAnswer();
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::None);
}

TEST_F(LevelResultsScene, StarsOpenThePacksInTheOrderOfTheirRequirements) {
    extraSheet = "|\tPack_NeedsStars\t{0} more stars open this pack\n";
    Build();
    data->ChangeToGamemode(0);
    std::vector<NuevoPack>& packs = data->gamemodes.front()->listaPacks;
    // Requirements rise with the pack order; the secret pack needs the rating instead.
    ASSERT_EQ(packs[0].GetRequiredStars(), 0);
    ASSERT_LT(packs[1].GetRequiredStars(), packs[2].GetRequiredStars());
    ASSERT_GT(packs[1].GetRequiredStars(), 0);

    StartMode("Classic");
    auto status = [&](int i) { return ui().packButtons[static_cast<std::size_t>(i)]->currentStatus; };
    EXPECT_EQ(status(0), PackButtonStatus::Enabled);
    EXPECT_EQ(status(1), PackButtonStatus::Locked);
    EXPECT_EQ(status(2), PackButtonStatus::Locked);
    EXPECT_EQ(status(3), PackButtonStatus::SecretCovered);
    PackButton* locked = ui().packButtons[2];
    EXPECT_EQ(locked->starsReqTxt->text(), std::to_string(packs[2].GetRequiredStars()));
    EXPECT_FALSE(Shown(locked->unlockedContainer));
    EXPECT_TRUE(Shown(locked->lockFrameIcon));
    // A locked pack does not open (no advert to lower its cost is ready); it clicks and says
    // how many stars it still wants.
    const int clicks = Count(SoundId::Click);
    Node* notice = locked->needsStarsSizer->node();
    EXPECT_FALSE(Shown(notice));
    ClickPack(2);
    EXPECT_EQ(ui().currentMainUIPanel, MainUIPanels::Packs);
    EXPECT_EQ(Count(SoundId::Click), clicks + 1);
    EXPECT_TRUE(Shown(notice));
    EXPECT_NE(locked->needsStarsTxt->text().find(std::to_string(packs[2].GetRequiredStars())),
              std::string::npos)
        << locked->needsStarsTxt->text();
    // The panel fits its words, and goes once its bar has run.
    EXPECT_LT(notice->rect().sizeDelta.x, Theme::kPackButtonWidth);
    EXPECT_GT(notice->rect().sizeDelta.x, locked->needsStarsSizer->padding.x);
    screen->Wait(PackButton::kNeedsStarsSeconds + 0.5);
    EXPECT_FALSE(Shown(notice));

    // Solve levels one by one, in the packs the player can open, and note when each opens.
    std::vector<int> openedAt(3, -1);
    openedAt[0] = 0;
    for (int solved = 1; openedAt[2] < 0 && solved <= 30; ++solved) {
        int packIndex = 0;
        while (packs[static_cast<std::size_t>(packIndex)].IsPackCompleted())
            ++packIndex;
        ASSERT_EQ(status(packIndex), PackButtonStatus::Enabled);
        ClickPack(packIndex);
        const int level = packs[static_cast<std::size_t>(packIndex)].GetFirstUncompletedLevel();
        ClickLevel(level);
        TypeAnswer();
        ui().DisableAllPopUps(PopUpPanels::None);  // the pack-completed reward
        ASSERT_EQ(data->CurrentStars(), solved);
        screen->PressKey(Key::Escape);
        screen->PressKey(Key::Escape);
        ASSERT_EQ(ui().currentMainUIPanel, MainUIPanels::Packs);
        for (int i = 1; i < 3; ++i) {
            if (openedAt[static_cast<std::size_t>(i)] < 0 && status(i) == PackButtonStatus::Enabled)
                openedAt[static_cast<std::size_t>(i)] = solved;
        }
        // The bar of the packs screen counts the stars.
        EXPECT_FLOAT_EQ(ui().topPanelProgressStar->fillAmount,
                        static_cast<float>(solved) / static_cast<float>(data->TotalLevels()));
    }
    EXPECT_EQ(openedAt[1], packs[1].GetRequiredStars());
    EXPECT_EQ(openedAt[2], packs[2].GetRequiredStars());
    EXPECT_EQ(status(3), PackButtonStatus::SecretCovered);

    // The cover opens the rate window, whose apply uncovers the secret pack for good.
    ClickPack(3);
    ASSERT_EQ(ui().currentPopUp, PopUpPanels::RateApp);
    EXPECT_EQ(status(3), PackButtonStatus::SecretCovered) << "opening the window is not rating";
    screen->Wait(0.3);  // the opening has run
    ASSERT_TRUE(screen->Click(ui().ratePopUp->node()->Find("PopUp/Window/ApplyButton")));
    EXPECT_EQ(Prefs::GetInt(PrefNames::hasRatedGame, 0), 1);
    EXPECT_EQ(status(3), PackButtonStatus::Enabled);
    ui().DisableAllPopUps(PopUpPanels::None);
    ClickPack(3);
    EXPECT_EQ(ui().currentMainUIPanel, MainUIPanels::Levels);
}

}  // namespace
}  // namespace halvory::test
