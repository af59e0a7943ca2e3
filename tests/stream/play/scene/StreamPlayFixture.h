/*
 * Builds the complete game with a stream hub and gives tests short helpers to act as the hub and
 * to read the results. BuildStream() must run first, since it creates the hub and checks the
 * singletons that the accessors dereference. After that, Report() and Chat() invoke the hub's
 * callbacks directly, so no network is needed, and the reading helpers turn boards, scores and
 * pop-ups into plain values to compare.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connectors/StreamManager.h"
#include "connectors/StreamTypes.h"
#include "content/PrefNames.h"
#include "content/Settings.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Text.h"
#include "platform/text/RichText.h"
#include "platform/text/Utf8.h"
#include "stream/play/StreamAutoplayController.h"
#include "stream/play/StreamChatText.h"
#include "stream/play/StreamGameManager.h"
#include "stream/play/StreamHintBar.h"
#include "stream/play/StreamMerge.h"
#include "stream/play/StreamUI.h"
#include "stream/play/StreamWidgets.h"
#include "stream/play/ViewerInfo.h"
#include "support/ClosedPort.h"
#include "ui/DirectLevel.h"
#include "ui/screens/ScreensFixture.h"

namespace halvory::test {

// The whole game headless, with the stream hub and stream play, on test texts that make the
// formats easy to read in assertions.
class StreamPlayScene : public ScreensScene {
protected:
    // The Twitch connector is pointed at a closed local port, so nothing leaves the machine.
    StreamPlayScene() {
        settings.Set("twitch_irc_host", "127.0.0.1", Settings::Source::Flag);
        // The value is the port number followed by "/plain", so port 5000 would be passed as
        // "5000/plain".
        settings.Set("twitch_irc_ports", std::to_string(ClosedPort()) + "/plain", Settings::Source::Flag);
        Settings::InstallActive(&settings);
    }
    // The settings are a member and die before the base class is torn down, so the active pointer
    // is cleared here, while they still exist.
    ~StreamPlayScene() override { Settings::InstallActive(nullptr); }

    static std::vector<TestMode> StreamModes() {
        // The texts include accented letters and a pair that differs only in case, DONKEY and
        // Donkey.
        return {
            {"Classic", {{"pack_a", {"MARIO", "ÉLÉPHANT", "DOG", "CAT", "COW"}}}},
            {"Emojis", {{"pack_faces", {"JOY", "WINK", "SOB", "DONKEY", "Donkey", "SMILE"}}}},
        };
    }

    void BuildStream(Device profile = Device::PC) {
        // Must be set before Build(). Each row is a key and its text between tabs, with numbered
        // places for values: {0}={1} with ANNA and 3 reads ANNA=3. Assertions compare these texts
        // literally, and a key left out, such as one for the Cooldown error, is relied on too.
        extraSheet =
            "|\tStream_ScoresFormat\t{0}={1}\n"
            "|\tStream_PopUpWinner\tWIN {0}\n"
            "|\tStream_PromotedTop\t{0} wins {1}\n"
            "|\tStream_PromoWinner\twin {0} of {1}\n"
            "|\tStream_Promo1\tpromo one\n"
            "|\tStream_Promo2\tpromo two\n"
            "|\tStream_PromoLike\tchat away\n"
            "|\tStream_CommentReceived\t+{0} {1}\n"
            "|\tStream_ScoresLevel\tLEVEL BOARD\n"
            "|\tStream_ScoresSession\tSESSION BOARD\n"
            "|\tStream_ScoresGlobal\tGLOBAL BOARD\n"
            "|\tStream_LoginHeader\tLOGIN\n"
            "|\tStreamError_Unknown\tunknown error\n"
            "|\tStreamError_Timeout\ttimed out\n"
            "|\tStreamError_UnknownPlatform\tno such platform\n"
            "|\tStreamError_Offline\toffline\n"
            "|\tStreamError_NotFound\tnot found\n"
            "|\tStreamError_ConnectionLost\tlost\n"
            "|\tStreamError_InvalidChannel\tnot a channel\n"
            "|\tStream_StatusConnecting\tconnecting {0}\n"
            "|\tStream_StatusConnected\tconnected {0}\n"
            "|\tStream_StatusRecovered\tagain {0}\n"
            "|\tStream_StatusReconnecting\tretry in {0}\n"
            "|\tStream_StatusReconnectingNow\tretrying\n"
            "|\tStream_RowConnecting\t{0} connecting\n"
            "|\tStream_RowConnected\t{0} connected\n"
            "|\tStream_RowRecovered\t{0} again\n"
            "|\tStream_RowReconnecting\t{0} retry in {1}\n"
            "|\tStream_RowReconnectingNow\t{0} retrying\n"
            "|\tStream_RowFailed\t{0} failed\n";
        Build(profile, StreamModes());
        // A hub that already exists is kept, so building twice in one test does not add a second
        // one.
        if (!StreamManager::instance)
            hub = screen->root()->AddChild("Hub")->AddComponent<StreamManager>();
        hub = StreamManager::instance;
        // The registry and the panels pick up a hub that comes after them.
        screen->Step();
        // A failed ASSERT returns from this function only. When that happens during SetUp,
        // GoogleTest skips the test body, so the accessors below are not reached with a null
        // instance.
        ASSERT_NE(StreamMerge::instance, nullptr);
        ASSERT_NE(StreamGameManager::instance, nullptr);
        ASSERT_NE(StreamUI::instance, nullptr);
        ASSERT_NE(StreamAutoplayController::instance, nullptr);
    }

    // The accessors look up the instance on each call, so they stay right after a second build. A
    // reference kept from before it may not.
    StreamMerge& merge() { return *StreamMerge::instance; }
    StreamGameManager& judge() { return *StreamGameManager::instance; }
    StreamUI& panels() { return *StreamUI::instance; }
    StreamAutoplayController& afk() { return *StreamAutoplayController::instance; }

    // A connection report as the hub sends it.
    void Report(ConnectionState state, const std::string& text,
                StreamingPlatform platform = StreamingPlatform::Twitch) {
        // Set before the callback runs, so a listener that asks the hub finds the platform
        // matching the report. States other than Connected leave it at None.
        hub->currentStreamingPlatform =
            state == ConnectionState::Connected ? platform : StreamingPlatform::None;
        hub->callbackOnConnected.Invoke(platform, state, text);
    }
    void Connect() { Report(ConnectionState::Connected, "channel"); }

    void Chat(const std::string& viewer, const std::string& text, const std::string& color = "#FFFFFF",
              StreamingPlatform platform = StreamingPlatform::Twitch) {
        // The viewer's name is passed twice, for both name arguments. The listeners run inside
        // this call, so a score can be read right after it.
        hub->callbackOnMessage.Invoke(platform, viewer, viewer, text, color, ViewerRank::Viewer, 0);
    }

    void OpenLevel(const std::string& where) {
        // A level that does not open ends this helper alone; the calling test continues with the
        // failure recorded.
        ASSERT_TRUE(DirectLevel::Open(where)) << where;
        screen->Step();
    }

    std::vector<std::string> LevelBoard() {
        std::vector<std::string> names;
        for (const ViewerInfo* v : judge().GetCurrentLevelGuessersList())
            names.push_back(v->username);
        return names;
    }
    int Score(const std::string& viewer) {
        const ViewerInfo* v = merge().FindViewer(viewer);
        // -1 means the viewer is unknown, which keeps it apart from a known viewer whose score is
        // 0, as after clearing the session board.
        return v ? v->currentScore : -1;
    }
    int ShownPopUps() {
        int n = 0;
        for (StreamPopUpBoxTimer* box : panels().streamPopUpBoxTimers)
            n += box->IsShown();
        return n;
    }
    std::vector<std::string> PopUpTexts() {
        std::vector<std::string> texts;
        Node* parent = panels().popUpsParent;
        // Walks the children of the column, not the list of boxes, so the texts come in display
        // order, oldest winner first. The loop ends at the first null child, and children without
        // a box are passed over.
        for (std::size_t i = 0; Node* child = parent->GetChild(i); ++i) {
            auto* box = child->GetComponent<StreamPopUpBoxTimer>();
            if (box && box->IsShown())
                texts.push_back(Visible(box->text->text()));
        }
        return texts;
    }
    // What a reader sees of rich text (the zero-width spaces that keep names literal left out).
    static std::string Visible(const std::string& markup) {
        std::u32string shown;
        for (char32_t c : RichText::VisibleText(markup))
            if (c != U'\u200B')
                shown.push_back(c);
        return EncodeUtf8(shown);
    }
    // A row's platform mark, as markup.
    static std::string Mark(StreamingPlatform platform = StreamingPlatform::Twitch) {
        return StreamChatText::PlatformMark(platform);
    }
    std::vector<std::string> RowTexts() {
        std::vector<std::string> texts;
        // Returns the raw markup with its colour tags; pass a row through Visible() to compare
        // just what is read.
        for (StreamSingleScoreUI* row : panels().ShownRows())
            texts.push_back(row->nameTag->text());
        return texts;
    }

    Settings settings;
    // Not owned: the hub is a component in the scene tree, and BuildStream() refreshes this
    // pointer.
    StreamManager* hub = nullptr;
};

}  // namespace halvory::test
