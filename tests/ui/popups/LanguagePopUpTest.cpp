/*
 * Drives the language pop-up with simulated clicks on a headless screen and checks what follows in
 * the language manager, the saved preference, the sounds and the screen driver. A fixture test may
 * seed preferences, then calls Build, which creates the services before the pop-up and starts
 * counting sounds and language changes. Tests that click open the window with EnablePopUp and wait
 * for it to grow first. The last test needs no screen and checks the rule that turns a label id
 * into a language.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/AudioManager.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/FixedDeviceInfo.h"
#include "platform/device/IDeviceInfo.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Node.h"
#include "platform/scene/Text.h"
#include "platform/tween/TweenRunner.h"
#include "support/TestScreen.h"
#include "ui/UIManager.h"
#include "ui/lang/LanguageManager.h"
#include "ui/layout/LanguagePopUpLayout.h"
#include "ui/popups/LanguagePopUp.h"

namespace halvory::test {
namespace {

// The language pop-up over a headless screen with the language tables, the sound player
// and the screen driver it reports to.
class LanguagePopUpTest : public ::testing::Test {
protected:
    // Preferences are installed before the test body runs, so a test can store a saved language
    // before Build creates the LanguageManager.
    LanguagePopUpTest() {
        DeviceInfo::Install(&device_);
        store_.OpenInMemory();
        Prefs::Install(&store_);
        Log::SetEchoToStderr(false);
    }
    ~LanguagePopUpTest() override {
        // Reset here because members outlive the destructor's body: left to itself, the scene
        // would be torn down after Prefs and DeviceInfo had been uninstalled.
        screen.reset();
        Prefs::Install(nullptr);
        DeviceInfo::Install(nullptr);
        Log::SetEchoToStderr(true);
    }

    // A saved language must already be in Prefs when this runs. The pointers and counters below
    // mean nothing until it has.
    void Build() {
        screen = std::make_unique<TestScreen>();
        screen->scene().root()->AddComponent<TweenRunner>();  // the window's opening
        Node* services = screen->root()->AddChild("Services");
        // Tab-separated sheet: the header names the language columns and each row starts with its
        // key. The columns are not in the order of the window's labels.
        lang = services->AddComponent<LanguageManager>(
            LanguageManager::SheetsFromTexts({"|\tID\tEnglish\tSpanish\tPortuguese\tItalian\tFrench\n"
                                              "|\tPlay\tPlay\tJugar\tJogar\tGioca\tJouer\n"}));
        audio = services->AddComponent<AudioManager>();
        ui = screen->root()->AddChild("Screens")->AddComponent<UIManager>();
        Node* popUps = screen->root()->AddChild("PopUps");
        popUps->rect().Stretch();
        popUp = LanguagePopUpLayout::Build(popUps);
        // Subscribed after the services exist, so only what they raise from here on is counted,
        // not anything from their creation.
        sounds_ = Subscription(audio->OnSfxPlayed, [this](SoundId id) { sounds.push_back(id); });
        changes_ = Subscription(lang->listenToLangChanges, [this] { ++changes; });
        screen->Step();
    }

    // The index is the position in the window: 0 English, 1 Spanish, 2 French, 3 Portuguese, 4
    // Italian.
    Node* Label(int index) { return popUp->node()->Find(LanguagePopUpLayout::LabelPath(index)); }
    // One marker node moves from label to label, so its parent tells which language is marked.
    Node* MarkerParent() { return popUp->highlightedLabel->parent(); }
    int Clicks() const {
        int n = 0;
        for (SoundId s : sounds)
            n += s == SoundId::Click;
        return n;
    }

    std::unique_ptr<TestScreen> screen;
    // Borrowed from nodes of the screen, and null until Build.
    LanguageManager* lang = nullptr;
    AudioManager* audio = nullptr;
    UIManager* ui = nullptr;
    LanguagePopUp* popUp = nullptr;
    std::vector<SoundId> sounds;
    int changes = 0;

private:
    FixedDeviceInfo device_{"popup-tests"};
    PrefsStore store_;
    Subscription sounds_, changes_;
};

TEST_F(LanguagePopUpTest, TheWindowShowsTheFiveLanguagesInTheirOwnNames) {
    Build();
    EXPECT_FALSE(popUp->IsOpen());
    ASSERT_EQ(popUp->node()->Find(LanguagePopUpLayout::kLabelsPath), popUp->labelsParent);
    ASSERT_EQ(popUp->labels.size(), 5u);
    const std::vector<std::string> texts = {"English", "Español", "Français", "Português", "Italiano"};
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(Label(i), popUp->labels[static_cast<std::size_t>(i)]);
        EXPECT_EQ(Label(i)->Find("Text")->GetComponent<Text>()->text(), texts[static_cast<std::size_t>(i)]);
    }
    ASSERT_NE(popUp->node()->Find(LanguagePopUpLayout::kCloseButtonPath), nullptr);
    EXPECT_EQ(popUp->highlightedLabel->name(), LanguagePopUpLayout::kMarker);
}

// Opening has to place the marker without passing for a choice: no change event, no click sound.
TEST_F(LanguagePopUpTest, OpenedOnAFrenchGameItMarksFrenchWithoutChangingAnything) {
    Prefs::SetString("idiomaGuardado", "French");
    Build();
    ASSERT_EQ(lang->currentLanguage(), Languages::French);

    popUp->EnablePopUp(true);
    screen->Wait(0.3);  // the window has grown to its size
    EXPECT_TRUE(popUp->IsOpen());
    EXPECT_EQ(ui->currentPopUp, PopUpPanels::Languages);
    EXPECT_EQ(MarkerParent(), Label(2));
    EXPECT_EQ(Label(2)->GetChild(0), popUp->highlightedLabel) << "first child, under the label's text";
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(lang->currentLanguage(), Languages::French);
    EXPECT_EQ(Clicks(), 0);
}

TEST_F(LanguagePopUpTest, ChoosingTheLanguageAlreadyChosenDoesNothing) {
    Build();
    popUp->EnablePopUp(true);
    screen->Wait(0.3);  // the window has grown to its size
    ASSERT_EQ(MarkerParent(), Label(0));

    ASSERT_TRUE(screen->Click(Label(0)));
    EXPECT_EQ(changes, 0);
    // Stricter than Clicks() == 0, as no sound of any kind may play.
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(MarkerParent(), Label(0));
    EXPECT_TRUE(popUp->IsOpen());
}

TEST_F(LanguagePopUpTest, PressingALabelChangesTheLanguageWithAClick) {
    Build();
    popUp->EnablePopUp(true);
    screen->Wait(0.3);  // the window has grown to its size

    ASSERT_TRUE(screen->Click(Label(1)));
    EXPECT_EQ(lang->currentLanguage(), Languages::Spanish);
    EXPECT_EQ(lang->GetText("play"), "Jugar");
    EXPECT_EQ(Prefs::GetString("idiomaGuardado"), "Spanish");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Clicks(), 1);
    EXPECT_EQ(MarkerParent(), Label(1));
    // The marker must sit at offset zero in its new label; an offset kept from the old one would
    // shift it.
    EXPECT_EQ(popUp->highlightedLabel->rect().anchoredPosition.x, 0.0f);
    EXPECT_EQ(popUp->highlightedLabel->rect().anchoredPosition.y, 0.0f);

    // The window stays open after a choice, so a second label can be pressed; the counts add up to
    // 2.
    ASSERT_TRUE(screen->Click(Label(4)));
    EXPECT_EQ(lang->currentLanguage(), Languages::Italian);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(Clicks(), 2);
}

TEST_F(LanguagePopUpTest, TheCloseButtonClosesWithAClickAndReportsIt) {
    Build();
    popUp->EnablePopUp(true);
    screen->Wait(0.3);  // the window has grown to its size
    ASSERT_TRUE(
        screen->ClickPath("PopUps/LanguagePopUp/" + std::string(LanguagePopUpLayout::kCloseButtonPath)));
    EXPECT_FALSE(popUp->IsOpen());
    EXPECT_EQ(ui->currentPopUp, PopUpPanels::None);
    EXPECT_EQ(Clicks(), 1);
    EXPECT_EQ(changes, 0);
}

// Case is ignored and whatever matches no rule falls back to English, including ids shorter than
// two letters.
TEST(LanguagePopUpLabelIds, TheFirstTwoLettersChooseTheLanguage) {
    struct Case {
        const char* id;
        Languages language;
    };
    const Case cases[] = {
        {"English", Languages::English},
        {"Spanish", Languages::Spanish},
        {"SPANISH_label", Languages::Spanish},
        {"fr", Languages::French},
        {"Portuguese", Languages::Portuguese},
        {"pOrtugues", Languages::Portuguese},
        {"Italian", Languages::Italian},
        {"es", Languages::English},  // "es" is not the rule's
        {"German", Languages::English},
        {"", Languages::English},
        {"s", Languages::English},
        {"Ñandú", Languages::English},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanguagePopUp::LanguageOfLabelId(c.id), c.language) << '"' << c.id << '"';
}

}  // namespace
}  // namespace halvory::test
