/*
 * Checks the two components that fill a label from the language sheets: one shows the text of a
 * fixed id, the other builds the start button's text from device, language and stream connections.
 * Labels and the objects they listen to are put into the fixture's scene, frames or events pass,
 * and the resulting text is read. Creation order matters: some labels exist before the manager
 * they wait for, and the last test destroys the publishers before the labels.
 */
#include <gtest/gtest.h>

#include "LangFixture.h"
#include "connectors/tiktok/TiktokReader.h"
#include "connectors/twitch/TwitchController.h"
#include "content/GameData.h"
#include "content/ProjectConfig.h"
#include "platform/scene/Text.h"
#include "ui/lang/AutosetStaticLang.h"
#include "ui/lang/SetAsStartButtonText.h"

namespace halvory::test {
namespace {

// Columns are the id, then English, Spanish, Portuguese, Italian and French.
const std::vector<Row> kUi = {
    {"Loading", "Loading...", "Cargando...", "Carregando...", "Caricamento...", "Chargement..."},
    {"Greeting", "Hello [X]!", "¡Hola [X]!", "Olá [X]!", "Ciao [X]!", "Bonjour [X] !"},
    {"Play_PC", "Play", "Jugar", "Jogar", "Gioca", "Jouer"},
    {"Play_Mobile", "Tap to play", "Toca para jugar", "Toque para jogar", "Tocca per giocare",
     "Touchez pour jouer"},
    {"Play_Stream", "Live", "En directo", "Ao vivo", "In diretta", "En direct"},
};

class LangComponentsTest : public LangTest {
protected:
    // The active flag is set before a component is added, so a label made inactive can have its
    // component's fields filled in before that component starts.
    Text* LabelNode(const std::string& name, bool active = true) {
        Node* n = scene.CreateNode(name);
        n->SetActive(active);
        return n->AddComponent<Text>();
    }
};

TEST_F(LangComponentsTest, AStaticTextFollowsTheLanguage) {
    LanguageManager* lang = Make({SheetText(kUi)});
    Text* label = LabelNode("greeting");
    // The id matches despite its blanks and capitals, and the second argument takes the place of
    // [X]: "Hello [X]!" gives "Hello Ana!".
    label->node()->AddComponent<AutosetStaticLang>("  GREETING ", "Ana");
    EXPECT_EQ(label->text(), "Hello Ana!");
    lang->SetNewLanguage(Languages::Spanish);
    EXPECT_EQ(label->text(), "¡Hola Ana!");

    // Writing to another text instead of its own.
    Text* own = LabelNode("own", false);
    Text* other = LabelNode("other");
    auto* comp = own->node()->AddComponent<AutosetStaticLang>("Play_PC");
    comp->othersText = other;
    // Activated only after othersText is set, so the first text already goes to the other label.
    // The language is still Spanish, hence Jugar.
    own->node()->SetActive(true);
    EXPECT_EQ(other->text(), "Jugar");
    EXPECT_EQ(own->text(), "");
}

TEST_F(LangComponentsTest, AStaticTextBuiltBeforeTheManagerStartsOnceItExists) {
    Text* label = LabelNode("play");
    auto* comp = label->node()->AddComponent<AutosetStaticLang>("play_pc");
    // Without a manager the component has to let this frame pass and try again later, not give up.
    Frame();
    EXPECT_FALSE(comp->initialized);
    Make({SheetText(kUi)});
    Frame();
    EXPECT_TRUE(comp->initialized);
    EXPECT_EQ(label->text(), "Play");
}

TEST_F(LangComponentsTest, TheLoadingDotsCycleEveryHalfSecondInTheCurrentLanguage) {
    LanguageManager* lang = Make({SheetText(kUi)});
    Frame();  // the loop's first frame
    Text* label = LabelNode("loading");
    label->node()->AddComponent<AutosetStaticLang>("loading", "", true);
    // All four strings hold three dots; the alpha tag hides those behind it, so the layout does
    // not shift as dots appear.
    const std::vector<std::string> frames = {"Loading<alpha=#00>...", "Loading.<alpha=#00>..",
                                             "Loading..<alpha=#00>.", "Loading..."};
    EXPECT_EQ(label->text(), frames[0]);
    std::vector<std::string> seen;
    for (int i = 0; i < 10; ++i) {  // 0.27 s a frame, far from the 0.5 s edge every time
        Frame(0.27);
        seen.push_back(label->text());
    }
    // The step is the number of half seconds passed, modulo 4: 0.54 s gives step 1, 1.08 s step 2,
    // 1.62 s step 3, and 2.16 s wraps to step 0.
    EXPECT_EQ(seen, (std::vector<std::string>{frames[0], frames[1], frames[1], frames[2], frames[2],
                                              frames[3], frames[3], frames[0], frames[0], frames[1]}));
    // The cycle stood at one visible dot; a language change starts it again with none.
    lang->SetNewLanguage(Languages::Italian);
    EXPECT_EQ(label->text(), "Caricamento<alpha=#00>...");

    // Without the flag, or without the dots, the text stays as it is.
    Text* still = LabelNode("still");
    still->node()->AddComponent<AutosetStaticLang>("loading");
    Text* plain = LabelNode("plain");
    plain->node()->AddComponent<AutosetStaticLang>("play_pc", "", true);
    // Together 1.8 s, enough for three changes of step if either label were cycling.
    Frames(3, 0.6);
    EXPECT_EQ(still->text(), "Caricamento...");
    EXPECT_EQ(plain->text(), "Gioca");
}

TEST_F(LangComponentsTest, TheStartButtonWaitsForEverythingThenFollowsDeviceLanguageAndStream) {
    Text* label = LabelNode("start");
    label->node()->AddComponent<SetAsStartButtonText>("Play_Mobile", "Play_PC", "Play_Stream");
    LanguageManager* lang = Make({SheetText(kUi)});
    scene.CreateNode("GameData")->AddComponent<GameData>(ContentSet{});
    auto* twitch = scene.CreateNode("Twitch")->AddComponent<TwitchController>();
    Frame();
    EXPECT_EQ(label->text(), "");  // the TikTok reader is still missing
    auto* tiktok = scene.CreateNode("Tiktok")->AddComponent<TiktokReader>();
    Frame();
    EXPECT_EQ(label->text(), "Play");

    // No frame is stepped from here on, so a change has to reach the label within the call that
    // causes it.
    twitch->ReportConnection(true, "channel");
    EXPECT_EQ(label->text(), "Play\nLive");
    lang->SetNewLanguage(Languages::French);
    EXPECT_EQ(label->text(), "Jouer\nEn direct");
    twitch->ReportConnection(false, "bye");
    EXPECT_EQ(label->text(), "Jouer");
    tiktok->ReportConnection(true, "streamer");
    EXPECT_EQ(label->text(), "Jouer\nEn direct");

    const Device saved = ProjectConfig::currentDevice;
    ProjectConfig::currentDevice = Device::Mobile;
    label->node()->SetActive(false);
    label->node()->SetActive(true);  // enabling again refreshes
    // The device is static and outlives this test. It can go back before the check because the
    // text was built on enabling.
    ProjectConfig::currentDevice = saved;
    EXPECT_EQ(label->text(), "Touchez pour jouer\nEn direct");
}

TEST_F(LangComponentsTest, LabelsOutlivingThePublishersTearDownCleanly) {
    Make({SheetText(kUi)});
    scene.CreateNode("GameData")->AddComponent<GameData>(ContentSet{});
    Node* readers = scene.CreateNode("Readers");
    readers->AddComponent<TwitchController>();
    readers->AddComponent<TiktokReader>();
    Text* start = LabelNode("start");
    start->node()->AddComponent<SetAsStartButtonText>("Play_Mobile", "Play_PC", "Play_Stream");
    Text* stat = LabelNode("static");
    stat->node()->AddComponent<AutosetStaticLang>("loading");
    // Lets both labels start while the manager and the readers exist, so that there are handlers
    // to remove later.
    Frame();
    readers->Destroy();
    LanguageManager::instance->node()->Destroy();
    Frame();
    start->node()->Destroy();
    stat->node()->Destroy();
    Frame();
    SUCCEED();  // under the sanitizers this catches a handler left behind
}

}  // namespace
}  // namespace halvory::test
