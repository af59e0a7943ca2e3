// The pop-up catalogue in the whole game: every window on both profiles, the rewards, the
// name and reset rules, the how-to-play refusals, the fullscreen switch, the links opened.

#include <fstream>
#include <map>
#include <sstream>

#include "../screens/ScreensFixture.h"
#include "content/GameRestart.h"
#include "content/PrefNames.h"
#include "device/AdsManager.h"
#include "device/IAdvertBridge.h"
#include "hints/HintManager.h"
#include "online/HighScores.h"
#include "online/PlayerAnalytics.h"
#include "platform/device/Opener.h"
#include "platform/input/Key.h"
#include "platform/render/WindowControl.h"
#include "platform/scene/InputField.h"
#include "platform/text/RichText.h"
#include "platform/text/Utf8.h"
#include "ui/layout/PopUpCatalogueLayout.h"
#include "ui/popups/AdvanceLevelsPopUp.h"
#include "ui/popups/AfterNotificationPopUp.h"
#include "ui/popups/CompletedPackPopUp.h"
#include "ui/popups/FullscreenPopUp.h"
#include "ui/popups/LanguagePopUp.h"
#include "ui/popups/RatePopUp.h"
#include "ui/popups/ReducePackPopUp.h"
#include "ui/popups/ReportLevelPopUp.h"
#include "ui/popups/ScoresPopUp.h"
#include "ui/popups/StorePopUp.h"

namespace halvory::test {
namespace {

// The advert network: requests are held until the test answers them.
class HeldAdverts : public IAdvertBridge {
public:
    // Readiness as the network reports it. A test that turns this off must still let AdsManager
    // poll again before the windows notice, hence the 1.1 second wait that follows such a change.
    bool rewardedLoaded = true;
    // Callbacks in the order they were asked for. Answering one does not remove it, so the same
    // request can be answered twice and an index keeps its meaning until a test clears the list.
    std::vector<RewardedCallback> requests;

    // Reports completion at once, inside the call. The check matters because calling an empty
    // std::function throws.
    void Initialise(const Units&, std::function<void()> done) override {
        if (done)
            done();
    }
    bool IsInterstitialLoaded() const override { return false; }
    void ShowInterstitial(std::string_view, ClosedCallback) override {}
    bool IsRewardedLoaded() const override { return rewardedLoaded; }
    // Keeps the callback without running it, so a test decides what happens between the request
    // and its answer: closing the window, opening another or changing the pack.
    void ShowRewarded(std::string_view, std::string_view, RewardedCallback callback) override {
        requests.push_back(std::move(callback));
    }
    void ShowBanner(std::string_view) override {}
    void HideBanner() override {}
    // Runs one held callback with its first argument fixed at true; only the second, whether the
    // advert was watched, varies. A bad index records a fatal failure, but that returns from this
    // helper only and the calling test goes on.
    void Answer(bool watched, std::size_t request = 0) {
        ASSERT_LT(request, requests.size());
        requests[request](true, watched);
    }
};

// Stands in for the real window: it offers the modes a test lists and records each switch asked
// for, so the fullscreen test can compare exact sizes without touching the display.
class FakeWindow : public IWindowControl {
public:
    bool fullscreen = false;
    std::vector<DisplayResolution> modes;
    // Width, height and fullscreen flag of each switch, in order. An empty list proves that merely
    // opening the pop-up changed nothing.
    std::vector<std::tuple<int, int, bool>> calls;
    bool IsFullscreen() const override { return fullscreen; }
    std::vector<DisplayResolution> Resolutions() const override { return modes; }
    // The flag is fed back into IsFullscreen, so a second click on the switch sees the result of
    // the first. The size is only recorded.
    void SetResolution(int w, int h, bool f) override {
        calls.emplace_back(w, h, f);
        fullscreen = f;
    }
};

// Reads the game's own pop-up texts from the assets folder, so the sentences expected below are
// the real ones. If the file cannot be opened the result is an empty string and nothing fails
// here; the failures appear later, where the texts are compared.
std::string GameSheet() {
    std::ifstream in(std::filesystem::path(HALVORY_ASSETS_DIR) / "lang" / "popups.tsv");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Fixture for the whole catalogue. The constructor prepares the hooks, the test body then calls
// Build or BuildWithAdverts, and Open, In, ClickIn, TextIn and TypeInto work on the game built
// last. Those helpers need a built game, so none of them may run before it.
class CatalogueScene : public ScreensScene {
protected:
    CatalogueScene() {
        extraSheets = {GameSheet()};
        // The restart request is global state. It is cleared here and again in the destructor, so
        // a reset made by one test cannot be read as a request by the next.
        GameRestart::Clear();
        // Catches each launch instead of starting a program, and reports success to the Opener.
        // The lambda holds this fixture, so it has to be taken out before the fixture is gone.
        Opener::SetSpawn([this](const std::vector<std::string>& argv) {
            opened.push_back(argv);
            return true;
        });
    }
    // Undoes the global hooks. The spawn lambda points into this fixture and the installed window
    // is a local of one test, so leaving either registered would give the next test a dangling
    // pointer.
    ~CatalogueScene() override {
        Opener::SetSpawn(nullptr);
        WindowControl::Install(nullptr);
        HowToPlayPopUp::isConnectedToAnyPlatform = nullptr;
        GameRestart::Clear();
    }

    // The bridge goes in after Build, through the AdsManager instance of the game just built.
    // Building again with plain Build would need the bridge set again.
    void BuildWithAdverts(Device profile) {
        Build(profile);
        AdsManager::instance->bridge = &adverts;
        // A wait of 1.1 seconds is longer than the polling interval, so at least one poll has
        // asked the fake bridge and the advert buttons show its answer.
        screen->Wait(1.1);  // readiness is polled once a second
    }
    int Hints() const { return HintManager::instance->CurrentHints(); }
    // Opens a window the way it needs. Three cases need more than EnablePopUp(true): the pack
    // reduction takes a pack index, how to play takes a mode, and the languages window has its own
    // entry point. The result is null for a window that PopUpFor does not cover, so a caller that
    // passes Languages must be ready for that.
    PopUp* Open(PopUpPanels id) {
        switch (id) {
            case PopUpPanels::ReducePackStars:
                // The index counts from zero, so this is the second pack of the list.
                ui().PressReducePackPopUp(1);
                break;
            case PopUpPanels::HowToPlay:
                ui().howToPlayPopUp->EnablePopUp(true, HowToPlayMode::NormalWChat);
                break;
            case PopUpPanels::Languages:
                ui().PressLanguagePopUp();
                break;
            default:
                // Uses the pointer unchecked: an id added to the enum needs a window behind
                // PopUpFor or a case of its own above.
                ui().PopUpFor(id)->EnablePopUp(true);
        }
        screen->Wait(0.3);  // the opening has run
        return ui().PopUpFor(id);
    }
    // Paths are relative to the window node, as in "List/Content/Line0". An empty path leaves a
    // trailing slash, which still finds the window itself; the first test relies on that to read
    // its scale.
    Node* In(PopUp* popUp, const std::string& path) {
        return popUp->node()->Find(std::string(PopUpCatalogueLayout::kWindow) + "/" + path);
    }
    bool ClickIn(PopUp* popUp, const std::string& path) { return screen->Click(In(popUp, path)); }
    std::string TextIn(PopUp* popUp, const std::string& path) {
        Node* node = In(popUp, path);
        Text* text = node ? node->GetComponent<Text>() : nullptr;
        return text ? text->text() : "<none>";
    }
    // Clicks the field first, as a player would, then sets the whole text in one go instead of key
    // by key. The step afterwards gives the window a frame to react, since the tests look at its
    // buttons right away.
    void TypeInto(PopUp* popUp, const std::string& field, const std::string& text) {
        ASSERT_TRUE(ClickIn(popUp, field)) << field;
        In(popUp, field)->GetComponent<InputField>()->SetText(text);
        screen->Step();
    }

    HeldAdverts adverts;
    // One argument list for each launch. The address opened is the last argument, which is why the
    // tests compare back().
    std::vector<std::vector<std::string>> opened;
};

// The order counts: the first test opens each window while the one before it is still open, so
// neighbours here are the pairs checked for replacing each other.
const std::vector<PopUpPanels> kEveryPopUp = {
    PopUpPanels::LevelZoom,       PopUpPanels::ReportLevel,       PopUpPanels::Languages,
    PopUpPanels::Store,           PopUpPanels::SteamStore,        PopUpPanels::Scores,
    PopUpPanels::ReducePackStars, PopUpPanels::RateApp,           PopUpPanels::Repeated,
    PopUpPanels::PackCompleted,   PopUpPanels::AfterNotification, PopUpPanels::NameChange,
    PopUpPanels::AdvanceLevels,   PopUpPanels::Fullscreen,        PopUpPanels::Exit,
    PopUpPanels::Reset,           PopUpPanels::HowToPlay};

// The nodes each window's behaviour reaches, under PopUp/Window.
const std::map<PopUpPanels, std::vector<std::string>> kWindowNodes = {
    {PopUpPanels::Store, {"Title/Heading", "Body", "AdvertButton", "NoAdvert", "CloseButton"}},
    {PopUpPanels::SteamStore, {"Title/Heading", "Body", "ApplyButton"}},
    {PopUpPanels::Scores,
     {"Title/Heading", "List", "List/Content/Line0", "List/Content/Line9", "LocalScore"}},
    {PopUpPanels::ReducePackStars, {"Body", "ApplyButton"}},
    {PopUpPanels::ReportLevel, {"Body", "ApplyButton"}},
    {PopUpPanels::PackCompleted, {"Body", "ClaimButton", "AdvertButton"}},
    {PopUpPanels::RateApp, {"Body", "ApplyButton"}},
    {PopUpPanels::AfterNotification, {"Body", "ApplyButton"}},
    {PopUpPanels::NameChange, {"Body", "NameInput", "ApplyButton", "CloseButton"}},
    {PopUpPanels::AdvanceLevels, {"Body", "ApplyButton"}},
    {PopUpPanels::Fullscreen, {"Toggle/Label", "Toggle/Switch", "Toggle/Switch/Knob"}},
    {PopUpPanels::Reset, {"Body", "ConfirmInput", "ApplyButton"}},
    {PopUpPanels::HowToPlay, {"Title/Heading", "Body", "DoNotShowButton"}},
};

// Three passes for each profile: open every window on top of the previous one, close each with
// Escape, then read the texts. It runs inside a level, so Escape can be seen to take away the
// pop-up and leave the Game panel in place.
TEST_F(CatalogueScene, EveryPopUpOpensAloneOnBothProfilesAndEscapeClosesIt) {
    for (Device profile : {Device::PC, Device::Mobile}) {
        SCOPED_TRACE(profile == Device::PC ? "desktop" : "phone");
        Build(profile);
        StartMode("Classic");
        ClickPack(0);
        ClickLevel(0);
        // How to play refuses to open without a stream. The hook is set only after the level has
        // been reached, because the start button offers that same window once a stream is
        // connected and it would cover the pack list.
        HowToPlayPopUp::isConnectedToAnyPlatform = [] { return true; };
        PopUpPanels previous = PopUpPanels::None;
        for (PopUpPanels id : kEveryPopUp) {
            SCOPED_TRACE(static_cast<int>(id));
            PopUp* popUp = Open(id);
            EXPECT_EQ(ui().currentPopUp, id);
            // The languages window is not reached through PopUpFor, so a null pointer here means
            // that one and its state is read directly.
            const bool open = popUp ? popUp->IsOpen() : ui().languagePopUp->IsOpen();
            EXPECT_TRUE(open);
            if (previous != PopUpPanels::None) {
                PopUp* before = ui().PopUpFor(previous);
                EXPECT_FALSE(before ? before->IsOpen() : ui().languagePopUp->IsOpen());
            }
            if (popUp) {
                ASSERT_NE(In(popUp, ""), nullptr);
                EXPECT_FLOAT_EQ(In(popUp, "")->rect().localScale.x, 1.0f);  // fully open
                // Windows without an entry in the table (LevelZoom, Languages, Repeated and Exit)
                // get no check of inner nodes.
                if (auto it = kWindowNodes.find(id); it != kWindowNodes.end()) {
                    for (const std::string& path : it->second)
                        EXPECT_NE(In(popUp, path), nullptr) << path;
                }
            }
            previous = id;
        }
        // Escape closes each one (the game is not complete: the name is not required).
        for (PopUpPanels id : kEveryPopUp) {
            SCOPED_TRACE(static_cast<int>(id));
            Open(id);
            ASSERT_EQ(ui().currentPopUp, id);
            screen->PressKey(Key::Escape);
            EXPECT_EQ(ui().currentPopUp, PopUpPanels::None);
            EXPECT_EQ(ui().currentMainUIPanel, MainUIPanels::Game);
        }
        // The window texts are filled in: nothing shows an empty body.
        for (PopUpPanels id :
             {PopUpPanels::Store, PopUpPanels::SteamStore, PopUpPanels::ReducePackStars,
              PopUpPanels::PackCompleted, PopUpPanels::RateApp, PopUpPanels::AfterNotification,
              PopUpPanels::AdvanceLevels, PopUpPanels::HowToPlay}) {
            PopUp* popUp = Open(id);
            EXPECT_NE(TextIn(popUp, "Body"), "") << static_cast<int>(id);
            // A brace left in the body would be a placeholder such as {0} that nobody filled in.
            EXPECT_EQ(TextIn(popUp, "Body").find('{'), std::string::npos) << TextIn(popUp, "Body");
            ui().DisableAllPopUps(PopUpPanels::None);
        }
        // The hint count reads right for one and for many.
        for (int hints : {1, 7}) {
            // One and seven cover both forms: "You have 1 hint." and "You have 7 hints." The full
            // stop belongs to the expected text, so "hint" cannot pass by matching the start of
            // "hints".
            HintManager::instance->SetCurrentHints(hints);
            const std::string expected =
                "You have " + std::to_string(hints) + (hints == 1 ? " hint." : " hints.");
            for (PopUpPanels id : {PopUpPanels::Store, PopUpPanels::SteamStore}) {
                // rfind with position 0 can match only at the very start, so this asks whether the
                // body begins with the sentence, whatever follows it. The second Open is part of
                // the failure message and runs only if the check fails.
                EXPECT_EQ(TextIn(Open(id), "Body").rfind(expected, 0), 0u) << TextIn(Open(id), "Body");
                ui().DisableAllPopUps(PopUpPanels::None);
            }
        }
        // front() is evaluated only when the check has failed, that is, when the list has an entry
        // to show.
        EXPECT_TRUE(errors.empty()) << errors.front();
        // Must go before the next profile starts its mode, or the start button would open how to
        // play and the clicks on pack and level would meet a pop-up.
        HowToPlayPopUp::isConnectedToAnyPlatform = nullptr;
    }
}

// ---- Rewards ------------------------------------------------------------------------------

TEST_F(CatalogueScene, RewardsForClosingAndForWatchedAdverts) {
    struct Case {
        const char* name;
        Device profile;
        PopUpPanels popUp;
        // What the player does: "close", "apply", "escape", "other" (another pop-up opens),
        // "watch", "skip" (an advert not watched).
        std::vector<std::string> steps;
        // The gain over the starting count, not the total. A completed pack with its advert
        // watched goes from 3 to 23, while one merely closed goes from 3 to 13.
        int hints;
        bool openAfter;
    } cases[] = {
        {"after notification, its button", Device::PC, PopUpPanels::AfterNotification, {"apply"}, 5, false},
        {"after notification, close", Device::PC, PopUpPanels::AfterNotification, {"close"}, 5, false},
        {"after notification, another pop-up",
         Device::PC,
         PopUpPanels::AfterNotification,
         {"other"},
         5,
         false},
        {"completed pack on desktop", Device::PC, PopUpPanels::PackCompleted, {"close"}, 10, false},
        {"completed pack, escape", Device::Mobile, PopUpPanels::PackCompleted, {"escape"}, 10, false},
        {"completed pack with the advert", Device::Mobile, PopUpPanels::PackCompleted, {"watch"}, 20, false},
        {"completed pack, advert skipped", Device::Mobile, PopUpPanels::PackCompleted, {"skip"}, 0, true},
        {"completed pack, skipped then closed",
         Device::Mobile,
         PopUpPanels::PackCompleted,
         {"skip", "close"},
         10,
         false},
        {"store advert", Device::Mobile, PopUpPanels::Store, {"watch"}, 10, false},
        {"store advert skipped", Device::Mobile, PopUpPanels::Store, {"skip"}, 0, true},
        {"store closed", Device::Mobile, PopUpPanels::Store, {"close"}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildWithAdverts(c.profile);
        // The adverts belong to the fixture and outlive each rebuilt game, so requests from the
        // case before would upset the count of exactly one below.
        adverts.requests.clear();
        // Starts from 3 rather than 0, so a reward that replaced the count instead of adding to it
        // would show.
        HintManager::instance->SetCurrentHints(3);
        PopUp* popUp = Open(c.popUp);
        for (const std::string& step : c.steps) {
            if (step == "close") {
                ASSERT_TRUE(ClickIn(popUp, "CloseButton"));
            } else if (step == "apply") {
                ASSERT_TRUE(ClickIn(popUp, "ApplyButton"));
            } else if (step == "escape") {
                screen->PressKey(Key::Escape);
            } else if (step == "other") {
                // Opening another window closes this one without any of its buttons, and the
                // reward for the notification must be paid on that path too.
                ui().PressLanguagePopUp();
            } else {
                ASSERT_TRUE(ClickIn(popUp, c.popUp == PopUpPanels::Store ? "AdvertButton" : "AdvertButton"));
                ASSERT_EQ(adverts.requests.size(), 1u);
                adverts.Answer(step == "watch");
                // Emptied so that a later step of the same case can again expect a single request,
                // at index 0.
                adverts.requests.clear();
                screen->Wait(1.1);  // the next advert is ready again
            }
        }
        // For "skip" then "close" the skipped advert leaves the count at 3, and closing then pays
        // the plain reward: 3 + 10 = 13.
        EXPECT_EQ(Hints(), 3 + c.hints);
        EXPECT_EQ(popUp->IsOpen(), c.openAfter);
        // Saved at once.
        EXPECT_EQ(Prefs::GetInt(PrefNames::currentHintsLeft, -1), 3 + c.hints);
    }
}

// Requests are not cleared in this test, so they keep their numbers: 0 and 1 come from the store,
// 2 from the pack reduction. Each is answered late or twice to see that a reward depends on its
// own request and not on the window showing at the time.
TEST_F(CatalogueScene, EachWatchedAdvertGrantsExactlyOnce) {
    BuildWithAdverts(Device::Mobile);
    HintManager::instance->SetCurrentHints(0);
    PopUp* store = Open(PopUpPanels::Store);
    ASSERT_TRUE(ClickIn(store, "AdvertButton"));
    ASSERT_EQ(adverts.requests.size(), 1u);
    // The network answers twice: one reward.
    adverts.Answer(true);
    // The same stored callback runs again; a reward paid on each call would give 20 instead of 10.
    adverts.Answer(true);
    EXPECT_EQ(Hints(), 10);
    EXPECT_FALSE(store->IsOpen());

    // The answer comes after the window was closed and another opened: the watched advert
    // still pays, once, and the other window stays open.
    screen->Wait(1.1);
    store = Open(PopUpPanels::Store);
    ASSERT_TRUE(ClickIn(store, "AdvertButton"));
    ASSERT_EQ(adverts.requests.size(), 2u);
    // The window that asked is closed and another takes its place while the request is still held.
    // The answer must add 10 to the 10 already there and must not close the languages window.
    screen->PressKey(Key::Escape);
    ui().PressLanguagePopUp();
    adverts.Answer(true, 1);
    adverts.Answer(true, 1);
    EXPECT_EQ(Hints(), 20);
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::Languages);
    EXPECT_FALSE(store->IsOpen());

    // A reduction asked for one pack goes to that pack even if the window now shows another.
    screen->Wait(1.1);
    NuevoPack& second = data->gamemodes.front()->listaPacks[1];
    NuevoPack& third = data->gamemodes.front()->listaPacks[2];
    // Both costs are taken before anything is granted, since the packs are references and change
    // in place.
    const int secondCost = second.GetRequiredStars(), thirdCost = third.GetRequiredStars();
    ui().PressReducePackPopUp(1);
    screen->Wait(0.3);
    ASSERT_TRUE(ClickIn(ui().reducePackPopUp, "ApplyButton"));
    ASSERT_EQ(adverts.requests.size(), 3u);
    // The window now shows the third pack while the request made for the second is unanswered. If
    // the pack were looked up when the answer arrives, the third would get the reduction.
    ui().PressReducePackPopUp(2);
    adverts.Answer(true, 2);
    // The reduction is five stars, held at zero: a pack asking for 12 would ask for 7, one asking
    // for 3 would ask for 0.
    EXPECT_EQ(second.GetRequiredStars(), std::max(secondCost - 5, 0));
    EXPECT_EQ(third.GetRequiredStars(), thirdCost);

    // No advert ready: the store's button does nothing.
    adverts.rewardedLoaded = false;
    screen->Wait(1.1);
    store = Open(PopUpPanels::Store);
    EXPECT_FALSE(Shown(In(store, "AdvertButton")));
    EXPECT_TRUE(Shown(In(store, "NoAdvert")));
    // Calls the button's action directly, since a hidden button cannot be clicked. The window has
    // to check readiness itself: it stays open and the list stays at three requests.
    store->PressApply();
    EXPECT_TRUE(store->IsOpen());
    EXPECT_EQ(adverts.requests.size(), 3u);
}

TEST_F(CatalogueScene, ReducePackAndAdvanceLevelsGrantWhatTheyShow) {
    BuildWithAdverts(Device::Mobile);
    NuevoPack& pack = data->gamemodes.front()->listaPacks[1];
    // The required stars now and after; never below 0.
    struct Amount {
        int required;
        std::string now, after;
    } amounts[] = {{3, "3", "0"}, {12, "12", "7"}, {5, "5", "0"}, {0, "0", "0"}};
    for (const Amount& a : amounts) {
        // Placeholder 0 takes the stars required now and 1 those after the reduction, so 12 gives
        // "12|7" and 3 gives "3|0".
        const std::string text = ReducePackPopUp::AmountText("{0}|{1}", a.required);
        EXPECT_EQ(text, a.now + "|" + a.after);
    }
    const int cost = pack.GetRequiredStars();
    ui().PressReducePackPopUp(1);
    screen->Wait(0.3);
    // Read before the advert is answered, so the figures promised on screen can be compared with
    // what the pack really asks afterwards.
    const std::string shown = TextIn(ui().reducePackPopUp, "Body");
    EXPECT_NE(shown.find(std::to_string(cost) + " ★"), std::string::npos) << shown;
    EXPECT_NE(shown.find(std::to_string(std::max(cost - 5, 0)) + " ★"), std::string::npos) << shown;
    ASSERT_TRUE(ClickIn(ui().reducePackPopUp, "ApplyButton"));
    adverts.Answer(true);
    EXPECT_EQ(pack.GetRequiredStars(), std::max(cost - 5, 0));
    EXPECT_FALSE(ui().reducePackPopUp->IsOpen());
    // A pack that does not exist: the window closes itself.
    ui().PressReducePackPopUp(99);
    EXPECT_FALSE(ui().reducePackPopUp->IsOpen());
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::None);

    // Three more levels of the single-pack mode, kept for the mode.
    screen->Wait(1.1);
    // Pop-ups are closed first because Escape would otherwise be spent on closing one instead of
    // moving back through the panels.
    ui().DisableAllPopUps(PopUpPanels::None);
    screen->PressKey(Key::Escape);
    StartMode("Levels");
    ASSERT_EQ(ui().currentMainUIPanel, MainUIPanels::Levels);
    NuevoPack* levels = data->GetPack();
    ASSERT_NE(levels, nullptr);
    const int before = levels->levelsInAdvance;
    ASSERT_TRUE(ui().levelButtons[5]->isBlockedLevel);
    ClickLevel(5);  // blocked, an advert is ready
    ASSERT_EQ(ui().currentPopUp, PopUpPanels::AdvanceLevels);
    screen->Wait(0.3);
    // The reduction's request is still at index 0; without this, the answer below would go to it
    // instead of the new one.
    adverts.requests.clear();
    ASSERT_TRUE(ClickIn(ui().advanceLevelsPopUp, "ApplyButton"));
    adverts.Answer(true);
    EXPECT_EQ(levels->levelsInAdvance, before + 3);
    // Indices count from zero, so the last level of an allowance of before + 3 is at before + 2.
    // If six levels were allowed in advance, button 5 would be the last one open.
    EXPECT_FALSE(ui().levelButtons[before + 2]->isBlockedLevel);
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::None);
}

// ---- Name, reset, how to play -------------------------------------------------------------

TEST_F(CatalogueScene, NicknameRules) {
    // A name needs at least three characters once the spaces around it are gone. "  ab  " has six
    // but only two count, and counting is by character, not by byte: "ñu" fails with three bytes,
    // while "李小龙" passes as three characters in nine bytes.
    struct Name {
        std::string typed;
        bool valid;
    } names[] = {{"", false},       {"ab", false},   {"abc", true},
                 {"  ab  ", false}, {" abc ", true}, {"ñu", false},  // two characters in three bytes
                 {"José", true},    {"李小龙", true}};
    for (const Name& n : names)
        EXPECT_EQ(NicknamePopUp::IsValidName(n.typed), n.valid) << n.typed;

    Build();
    PopUp* nickname = Open(PopUpPanels::NameChange);
    EXPECT_TRUE(Shown(In(nickname, "CloseButton")));
    // The same table again, this time through the window: the apply button must appear and vanish
    // with the rule as the text changes.
    for (const Name& n : names) {
        TypeInto(nickname, "NameInput", n.typed);
        EXPECT_EQ(Shown(In(nickname, "ApplyButton")), n.valid) << n.typed;
    }
    TypeInto(nickname, "NameInput", "ab");
    nickname->PressApply();  // hidden: nothing
    EXPECT_EQ(Prefs::GetString(PrefNames::nickname), "");

    // What the server would refuse is refused here, saying why; what it takes is kept whole.
    struct Sent {
        // The problem is the key of a text, empty for an accepted name, and kept is what ends up
        // stored. The field cuts at 20 characters, not bytes: "Łukasz 李小龙 Ünal" has 15 characters
        // in 23 bytes and stays whole, while "Annabelle Lee the Longest" stops after "Lo".
        std::string typed, problem, kept;
    } sent[] = {
        {"<color=red>Ann</color>", "", "<color=red>Ann</colo"},  // markup is only text; the field keeps 20
        {"Ann|999", "Nickname_NoSeparators", ""},
        {"Ann;Bob|1", "Nickname_NoSeparators", ""},
        {"Ann\x01Lee", "Nickname_Unreadable", ""},
        {"Annabelle Lee the Longest", "", "Annabelle Lee the Lo"},
        {"Łukasz 李小龙 Ünal", "", "Łukasz 李小龙 Ünal"},
    };
    for (const Sent& n : sent) {
        SCOPED_TRACE(n.typed);
        EXPECT_EQ(NicknamePopUp::NameProblem(n.typed), n.problem);
        // The name lives both in PlayerAnalytics and in the preferences. Both are cleared, so a
        // name stored by one row cannot be taken for the result of the next.
        PlayerAnalytics::instance->nickname.clear();
        Prefs::DeleteKey(PrefNames::nickname);
        ui().DisableAllPopUps(PopUpPanels::None);
        nickname = Open(PopUpPanels::NameChange);
        TypeInto(nickname, "NameInput", n.typed);
        EXPECT_EQ(Shown(In(nickname, "ApplyButton")), n.problem.empty());
        EXPECT_EQ(Shown(In(nickname, "Problem")), !n.problem.empty());
        if (!n.problem.empty()) {
            EXPECT_EQ(TextIn(nickname, "Problem"), LanguageManager::instance->GetText(n.problem));
        }
        // Called for refused names as well, where the button is hidden: the action must then store
        // nothing, which the empty kept value confirms.
        nickname->PressApply();
        EXPECT_EQ(Prefs::GetString(PrefNames::nickname), n.kept);
    }
    PlayerAnalytics::instance->nickname.clear();
    Prefs::DeleteKey(PrefNames::nickname);
    ui().DisableAllPopUps(PopUpPanels::None);
    nickname = Open(PopUpPanels::NameChange);

    // After completing the default mode a name is required.
    ui().DisableAllPopUps(PopUpPanels::None);
    // Every level of every pack in the first mode is completed, which is the condition checked
    // next. With no name stored, asking for the scores then leads to the name window.
    for (NuevoPack& p : data->gamemodes.front()->listaPacks) {
        for (int i = 0; i < p.LevelCount(); ++i)
            p.SetLevelAsCompleted(i);
    }
    ASSERT_TRUE(data->IsGameCompleteForHighscores());
    ui().PressScoresPopUp();
    screen->Wait(0.3);
    ASSERT_EQ(ui().currentPopUp, PopUpPanels::NameChange);
    // Three ways out are checked in turn: no close button, no Escape, and no effect from the close
    // action itself.
    EXPECT_FALSE(ui().nicknamePopUp->isClosable);
    EXPECT_FALSE(Shown(In(nickname, "CloseButton")));
    screen->PressKey(Key::Escape);
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::NameChange);
    nickname->PressClosePopUp();
    EXPECT_TRUE(nickname->IsOpen());

    // The surrounding spaces are accepted in the field but not stored. Applying goes on to the
    // scores, the window the player had asked for.
    TypeInto(nickname, "NameInput", "  Ana  ");
    ASSERT_TRUE(ClickIn(nickname, "ApplyButton"));
    EXPECT_EQ(Prefs::GetString(PrefNames::nickname), "Ana");
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::Scores);
    EXPECT_FALSE(nickname->IsOpen());
    // With a name, asking for it shows the scores instead.
    ui().DisableAllPopUps(PopUpPanels::None);
    ui().OpenNicknamePopUp();
    EXPECT_EQ(ui().currentPopUp, PopUpPanels::Scores);
}

// Fills the store with one value of each kind, shows that a wrong word leaves them alone, then
// resets and looks for each key. The popup only raises the restart request; rebuilding the game is
// done by the test.
TEST_F(CatalogueScene, TheResetWordInAnyCaseErasesEverythingAndRestarts) {
    Build();
    ResetPopUp probe;
    struct Word {
        std::string typed;
        bool matches;
    } words[] = {{"reset", true},   {"RESET", true},   {"ReSeT", true}, {"rese", false},
                 {"resets", false}, {" reset", false}, {"", false}};
    // Only letter case is forgiven. Unlike the nickname, the text is not trimmed, so " reset"
    // fails, and so do "rese" and "resets".
    for (const Word& w : words)
        EXPECT_EQ(probe.Matches(w.typed), w.matches) << w.typed;

    // Progress, hints, choices and stream data in the store.
    data->gamemodes.front()->listaPacks[0].SetLevelAsCompleted(0);
    HintManager::instance->SetCurrentHints(77);
    Prefs::SetString(PrefNames::currentLanguage, "French");
    Prefs::SetString(PrefNames::nickname, "Ana");
    Prefs::SetInt(HowToPlayPopUp::DeclinedKey(HowToPlayMode::AfkWChat), 1);
    Prefs::SetString("TwitchChannel", "somechannel");
    ASSERT_TRUE(Prefs::Save());
    // A completed level is stored under its own id. Seeing the key here gives meaning to its
    // absence after the reset.
    ASSERT_TRUE(Prefs::HasKey(data->GetLevel(0, 0)->id));

    PopUp* reset = Open(PopUpPanels::Reset);
    EXPECT_FALSE(Shown(In(reset, "ApplyButton")));
    for (const Word& w : words) {
        TypeInto(reset, "ConfirmInput", w.typed);
        EXPECT_EQ(Shown(In(reset, "ApplyButton")), w.matches) << w.typed;
    }
    TypeInto(reset, "ConfirmInput", "nope");
    // The action is called past its hidden button and must test the word again before erasing
    // anything.
    reset->PressApply();
    EXPECT_FALSE(GameRestart::Requested());
    EXPECT_EQ(Prefs::GetString(PrefNames::nickname), "Ana");

    // Reopened, the field starts empty.
    ui().DisableAllPopUps(PopUpPanels::None);
    reset = Open(PopUpPanels::Reset);
    EXPECT_EQ(In(reset, "ConfirmInput")->GetComponent<InputField>()->text(), "");
    TypeInto(reset, "ConfirmInput", "Reset");
    ASSERT_TRUE(ClickIn(reset, "ApplyButton"));
    EXPECT_TRUE(GameRestart::Requested());
    for (const char* key :
         {PrefNames::currentHintsLeft, PrefNames::currentLanguage, PrefNames::nickname, "TwitchChannel"})
        EXPECT_FALSE(Prefs::HasKey(key)) << key;
    EXPECT_FALSE(Prefs::HasKey(HowToPlayPopUp::DeclinedKey(HowToPlayMode::AfkWChat)));
    EXPECT_FALSE(Prefs::HasKey(data->GetLevel(0, 0)->id));  // the solved level
    // The game built again on the erased store starts afresh.
    Build();
    EXPECT_EQ(data->CurrentStars(), 0);
    // The hints return to their starting maximum, not to the 77 set above and not to zero.
    EXPECT_EQ(HintManager::instance->CurrentHints(), HintManager::instance->maxHints());
}

// Two conditions come first, a connected stream and a real mode; after them a refusal is looked up
// for the mode asked for, so declining one variant leaves the other on offer.
TEST_F(CatalogueScene, HowToPlayIsRefusedWithoutAStreamAndEachVariantDeclinesAlone) {
    Build();
    struct Offer {
        bool connected;
        HowToPlayMode mode;
        bool shown;
    } offers[] = {{false, HowToPlayMode::NormalWChat, false},
                  {false, HowToPlayMode::AfkWChat, false},
                  {true, HowToPlayMode::None, false},
                  {true, HowToPlayMode::NormalWChat, true},
                  {true, HowToPlayMode::AfkWChat, true}};
    for (const Offer& o : offers) {
        // The hook captures the loop variable by reference, so it is good only for this round. The
        // next round replaces it, and so does the line after the loop.
        HowToPlayPopUp::isConnectedToAnyPlatform = [&o] { return o.connected; };
        ui().howToPlayPopUp->EnablePopUp(true, o.mode);
        EXPECT_EQ(ui().howToPlayPopUp->IsOpen(), o.shown) << o.connected << static_cast<int>(o.mode);
        ui().DisableAllPopUps(PopUpPanels::None);
    }
    // The two variants say different things.
    HowToPlayPopUp::isConnectedToAnyPlatform = [] { return true; };
    PopUp* howTo = Open(PopUpPanels::HowToPlay);
    const std::string chat = TextIn(howTo, "Body");
    // Enabled a second time while already open, the window changes to the other variant: both its
    // body and its mode must follow.
    ui().howToPlayPopUp->EnablePopUp(true, HowToPlayMode::AfkWChat);
    EXPECT_NE(TextIn(howTo, "Body"), chat);
    EXPECT_EQ(ui().howToPlayPopUp->howToPlayMode, HowToPlayMode::AfkWChat);

    // Declining the unattended variant keeps the other.
    screen->Wait(0.3);
    ASSERT_TRUE(ClickIn(howTo, "DoNotShowButton"));
    EXPECT_FALSE(howTo->IsOpen());
    // Spelled out rather than taken from DeclinedKey, so the stored form is pinned: the mode's
    // name in lower case between "Declined" and "HowToPlay". A change to it would make refusals
    // that players have already saved count for nothing.
    EXPECT_EQ(Prefs::GetInt("DeclinedafkwchatHowToPlay"), 1);
    EXPECT_FALSE(Prefs::HasKey("DeclinednormalwchatHowToPlay"));
    ui().howToPlayPopUp->EnablePopUp(true, HowToPlayMode::AfkWChat);
    EXPECT_FALSE(howTo->IsOpen());
    StartMode("Classic");  // the start button offers the chat variant
    EXPECT_TRUE(howTo->IsOpen());
    EXPECT_EQ(ui().howToPlayPopUp->howToPlayMode, HowToPlayMode::NormalWChat);
    // Closing always forgets the mode.
    screen->PressKey(Key::Escape);
    EXPECT_EQ(ui().howToPlayPopUp->howToPlayMode, HowToPlayMode::None);
}

// ---- Fullscreen, rate, report, scores -----------------------------------------------------

TEST_F(CatalogueScene, FullscreenPicksTheBestModeAndAPortraitWindow) {
    using S = FullscreenPopUp::Size;
    // The position in the list does not matter: the first row's best mode stands in the middle. In
    // the second row two modes share the width of 1920 and the greater height wins. An empty list
    // gives 0 by 0.
    struct Modes {
        std::vector<DisplayResolution> modes;
        S best;
    } bests[] = {
        {{{1920, 1080, 60}, {2560, 1440, 60}, {1280, 720, 60}}, {2560, 1440}},
        {{{1920, 1080, 60}, {1920, 1200, 60}, {1600, 1200, 60}}, {1920, 1200}},
        {{{1080, 1920, 60}}, {1080, 1920}},
        {{}, {0, 0}},
    };
    for (const Modes& m : bests)
        EXPECT_EQ(FullscreenPopUp::BestResolution(m.modes), m.best);
    // 0.8 H x 0.5625 by 0.8 H; halves go to the even neighbour.
    struct Window {
        // The width comes from the unrounded height. For 1001 the height is 800.8, shown as 801,
        // and the width is 800.8 x 0.5625 = 450.45, so 450; starting from the rounded 801 would
        // give 450.5625 and so 451.
        int height;
        S size;
    } windows[] = {{1080, {486, 864}},  {1440, {648, 1152}},
                   {2160, {972, 1728}}, {1110, {500, 888}},  // 499.5 -> 500
                   {1130, {508, 904}},                       // 508.5 -> 508
                   {1050, {472, 840}},                       // 472.5 -> 472
                   {1001, {450, 801}},                       // 450.45, 800.8
                   {0, {0, 0}}};
    for (const Window& w : windows)
        EXPECT_EQ(FullscreenPopUp::WindowedSize(w.height), w.size) << w.height;

    FakeWindow window;
    window.modes = {{1920, 1080, 60}, {1280, 720, 60}};
    // Starts in fullscreen, so the toggle has to read the window's state on opening and the first
    // click must lead to the windowed size.
    window.fullscreen = true;
    WindowControl::Install(&window);
    Build();
    PopUp* popUp = Open(PopUpPanels::Fullscreen);
    EXPECT_TRUE(ui().fullscreenPopUp->fullscreenToggle);  // the window's state, nothing switched
    EXPECT_TRUE(window.calls.empty());
    const int switches = Count(SoundId::Switch);
    ASSERT_TRUE(ClickIn(popUp, "Toggle/Switch"));
    ASSERT_EQ(window.calls.size(), 1u);
    // From a height of 1080: 0.8 x 1080 = 864, and 864 x 0.5625 = 486.
    EXPECT_EQ(window.calls[0], std::make_tuple(486, 864, false));
    ASSERT_TRUE(ClickIn(popUp, "Toggle/Switch"));
    // Going back takes the best of the two listed modes, not the size the window had in between.
    EXPECT_EQ(window.calls[1], std::make_tuple(1920, 1080, true));
    EXPECT_EQ(ui().fullscreenPopUp->fullscreenResolution, (S{1920, 1080}));
    EXPECT_EQ(Count(SoundId::Switch), switches + 2);
}

TEST_F(CatalogueScene, RateAndReportOpenEscapedAddressesThroughTheOpener) {
    struct Subject {
        // The pack and the first four characters of the level id are put in upper case around an
        // "x". "01_DOG" becomes "01_D", a shorter id such as "7" stays whole, and "éclair" becomes
        // "ÉCLA", so both the cut and the capitals work on characters, not bytes.
        std::string version, pack, level, expected;
    } subjects[] = {
        {"1.2.3", "pack_animals", "01_DOG", "HVY v1.2.3 - [PACK_ANIMALSx01_D]"},
        {"0.0.0", "p", "7", "HVY v0.0.0 - [Px7]"},
        {"2", "pack_food", "éclair", "HVY v2 - [PACK_FOODxÉCLA]"},
    };
    for (const Subject& s : subjects)
        EXPECT_EQ(ReportLevelPopUp::Subject(s.version, s.pack, s.level), s.expected);
    struct Link {
        // The subject is percent-encoded byte by byte in UTF-8, so "É" becomes %C3%89, and "&",
        // "=" and "?" cannot end the field. The address is not encoded but checked: a space, "?",
        // "&", or anything other than one "@" gives an empty link.
        std::string address, subject, expected;
    } links[] = {
        {"help@maker.example", "HVY v1 - [Ax01_D]",
         "mailto:help@maker.example?subject=HVY%20v1%20-%20%5BAx01_D%5D&body="},
        // Content text cannot add fields or recipients.
        {"help@maker.example", "a&cc=x@y.z?#",
         "mailto:help@maker.example?subject=a%26cc%3Dx%40y.z%3F%23&body="},
        {"help@maker.example", "É", "mailto:help@maker.example?subject=%C3%89&body="},
        {"help@maker.example?cc=x@y.z", "s", ""},
        {"help@maker.example&body=x", "s", ""},
        {"no-at-sign", "s", ""},
        {"a@b@c", "s", ""},
        {"a b@c", "s", ""},
        {"", "s", ""},
    };
    for (const Link& l : links)
        EXPECT_EQ(ReportLevelPopUp::MailLink(l.address, l.subject), l.expected) << l.address;

    for (Device profile : {Device::PC, Device::Mobile}) {
        Build(profile);
        // Emptied for each profile, so the single launch expected below is the one made by this
        // build.
        opened.clear();
        PopUp* rate = Open(PopUpPanels::RateApp);
        ASSERT_TRUE(ClickIn(rate, "ApplyButton"));
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].back(),
                  profile == Device::PC ? "http://127.0.0.1:8765/" : "http://127.0.0.1:8765/store/android");
        EXPECT_TRUE(rate->IsOpen());  // it stays
        EXPECT_NE(TextIn(rate, "Body").find(profile == Device::PC ? "Steam" : "Google Play"),
                  std::string::npos);
    }

    ui().DisableAllPopUps(PopUpPanels::None);
    // The report names the level in play, so one has to be entered first; data->GetLevel() without
    // arguments then returns it.
    StartMode("Classic");
    ClickPack(0);
    ClickLevel(0);
    opened.clear();
    PopUp* report = Open(PopUpPanels::ReportLevel);
    ASSERT_TRUE(ClickIn(report, "ApplyButton"));
    ASSERT_EQ(opened.size(), 1u);
    // Built with the two functions checked above, so this compares only what the window passes to
    // them: the address, the version, the pack and the level's id.
    const std::string expected = ReportLevelPopUp::MailLink(
        "support@halvory.example", ReportLevelPopUp::Subject("0.0.0", "pack_a", data->GetLevel()->id));
    EXPECT_EQ(opened[0].back(), expected);
    EXPECT_EQ(opened[0].back().find(' '), std::string::npos);
    EXPECT_TRUE(report->IsOpen());
}

TEST_F(CatalogueScene, ScoresShowTheBoardOrLoadingAndThePlayTime) {
    struct Time {
        // Hours are not wrapped into days or cut at two digits: 6001 minutes are 100 hours and 1
        // minute. Minutes always take two digits, and a negative time counts as zero.
        int minutes;
        std::string text;
    } times[] = {{0, "0:00h"}, {5, "0:05h"}, {60, "1:00h"}, {125, "2:05h"}, {6001, "100:01h"}, {-3, "0:00h"}};
    for (const Time& t : times)
        EXPECT_EQ(ScoresPopUp::FormatPlayTime(t.minutes), t.text);

    Build();
    // Added before the window opens, so HighScores::instance exists when the window looks for it
    // and when the test sets its state below.
    screen->root()->AddChild("Scores")->AddComponent<HighScores>();
    PlayerAnalytics::instance->playedMinutes = 125;
    auto* scores = static_cast<ScoresPopUp*>(Open(PopUpPanels::Scores));
    EXPECT_EQ(TextIn(scores, "LocalScore"), "Your play time: 2:05h");
    // Ten slots, matching the nodes Line0 to Line9. Rows without an entry are hidden, not left
    // blank.
    ASSERT_EQ(scores->scoreSlot.size(), 10u);
    // Without the online services no board can come: the window says so rather than wait.
    EXPECT_EQ(TextIn(scores, "List/Content/Line0"), "The scores cannot be fetched right now.");
    EXPECT_TRUE(Shown(In(scores, "RetryButton")));
    EXPECT_FALSE(Shown(In(scores, "List/Content/Line1")));
    // The rank comes from the place in the list, and the figure is minutes: the second entry reads
    // "2. Bo" with 120 minutes as 2:00h. Real entries also take away the retry button.
    scores->ShowEntries({HighscoreEntry("Ana", 62), HighscoreEntry("Bo", 120)});
    EXPECT_NE(TextIn(scores, "List/Content/Line1").find("2. Bo"), std::string::npos);
    EXPECT_NE(TextIn(scores, "List/Content/Line1").find("2:00h"), std::string::npos);
    EXPECT_FALSE(Shown(In(scores, "List/Content/Line2")));
    EXPECT_FALSE(Shown(In(scores, "RetryButton")));
    // While a board is on its way the loading line has its spinner, which turns.
    HighScores::instance->downloadState = HighScores::DownloadState::Downloading;
    scores->ShowEntries({});
    EXPECT_EQ(TextIn(scores, "List/Content/Line0"), "Loading...");
    ASSERT_TRUE(Shown(In(scores, "List/Spinner")));
    const float angle = In(scores, "List/Spinner")->rect().localEulerAngles.z;
    screen->Wait(0.2);
    EXPECT_NE(In(scores, "List/Spinner")->rect().localEulerAngles.z, angle);
    EXPECT_FALSE(Shown(In(scores, "RetryButton")));
    HighScores::instance->downloadState = HighScores::DownloadState::DidntDownload;
    // A name on the board is shown as it was sent, markup and all.
    scores->ShowEntries({HighscoreEntry("<color=#FF0000>Red</color>", 5)});
    EXPECT_FALSE(Shown(In(scores, "List/Spinner")));
    // Reads what is left after rich text has been processed. Had the name's tags been taken as
    // markup they would be gone from this text.
    const std::u32string seen = RichText::VisibleText(TextIn(scores, "List/Content/Line0"));
    // The tags stay visible because a zero-width space follows each "<", so the parser sees no tag
    // while the player sees the name as typed.
    EXPECT_NE(EncodeUtf8(seen).find("<\u200Bcolor=#FF0000>Red<\u200B/color>"), std::string::npos);
    // Each board downloaded shows at once.
    HighScores::instance->onDownloadScores.Invoke({HighscoreEntry("Cy", 59)});
    EXPECT_NE(TextIn(scores, "List/Content/Line0").find("1. Cy"), std::string::npos);
    EXPECT_NE(TextIn(scores, "List/Content/Line0").find("0:59h"), std::string::npos);
    EXPECT_FALSE(Shown(In(scores, "List/Content/Line1")));
}

}  // namespace
}  // namespace halvory::test
