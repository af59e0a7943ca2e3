/*
 * Runs the overlay page in a headless browser against a real OverlayServer and checks what a
 * viewer would see. A test broadcasts a JSON state, waits until the page reports that state's
 * sequence number in its body's dataset, and only then reads the document through script
 * expressions. The server is shared between the test's thread and a polling thread, so calls to it
 * go through one mutex. The cases cover markup in names, bad colours, several connections,
 * translated words with plurals, and a page that stays open while its server stops and returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "GameBinary.h"
#include "HeadlessBrowser.h"
#include "platform/net/OverlayServer.h"

namespace halvory::test {
namespace {

// The overlay page in a real browser, fed by the game's overlay server in this process
// (polled on a thread of its own here, as the frame loop would).
class ServedOverlay {
public:
    // With port 0 the system picks a free port, which Port() then tells. After Stop it may be
    // called again, but not while the poller runs: assigning to a joinable std::thread ends the
    // program.
    bool Start(std::uint16_t port = 0) {
        std::lock_guard lock(mutex_);
        std::string error;
        if (!server_.Start({.root = std::filesystem::path(HALVORY_ASSETS_DIR) / "overlay", .port = port},
                           &error)) {
            // ASSERT macros return void and cannot be used in a function returning bool, so the
            // failure is recorded here and the caller stops on false.
            ADD_FAILURE() << error;
            return false;
        }
        // Set before the thread starts, or its loop could see false and end at once.
        running_ = true;
        poller_ = std::thread([this] {
            while (running_) {
                {
                    // The inner block frees the mutex before the sleep, so Broadcast and Port get
                    // their turn between polls.
                    std::lock_guard polling(mutex_);
                    server_.Poll();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        return true;
    }
    // The poller is joined before the mutex is taken; joining with it held would deadlock, as the
    // poller needs it to finish its round. A second call, such as the destructor's after an
    // explicit Stop, finds nothing to join.
    void Stop() {
        running_ = false;
        if (poller_.joinable())
            poller_.join();
        std::lock_guard lock(mutex_);
        server_.Stop();
    }
    // Also covers a test that returns early from an ASSERT: destroying a thread that is still
    // joinable would end the program.
    ~ServedOverlay() { Stop(); }
    void Broadcast(std::string state) {
        std::lock_guard lock(mutex_);
        server_.Broadcast(std::move(state));
    }
    std::uint16_t Port() {
        std::lock_guard lock(mutex_);
        return server_.Port();
    }

private:
    // Guards server_. The flag running_ is atomic instead, because the loop reads it outside the
    // lock.
    std::mutex mutex_;
    OverlayServer server_;
    std::atomic<bool> running_{false};
    std::thread poller_;
};

TEST(OverlayPageTest, ShowsTheBoardsAsTextAndComesBackAfterARestart) {
    if (HeadlessBrowser::Find().empty())
        GTEST_SKIP()
            << "no chromium on PATH: install it with `scripts/install-deps --overlay` to run this test";
    ServedOverlay overlay;
    ASSERT_TRUE(overlay.Start());
    // Kept for the restart below, which must use the port in the open page's address.
    const std::uint16_t port = overlay.Port();
    // Sent before any page is connected, so the server has to hand its latest state to a newcomer.
    // Twitch stands in both "connection" and "connections" yet must give one line. The mark colour
    // #53FC18 comes back as rgb(83, 252, 24), while "x" must give none, which leaves two spaces
    // before the second ALICE.
    overlay.Broadcast(R"json({"sequence":1,
        "levelBoard":[{"name":"<img src=x onerror=alert(1)>","color":"#FF0000","score":1},
                      {"name":"BOB","color":"red;background:url(x)","score":1}],
        "sessionBoard":[{"name":"ALICE","color":"#00FF00","score":7,"platform":"Kick","mark":"KI","markColor":"#53FC18"},
                        {"name":"ALICE","color":"#00FF00","score":2,"platform":"Twitch","mark":"<b>TW","markColor":"x"}],
        "winners":[{"name":"ALICE","color":"#00FF00"}],
        "hintBar":{"active":true,"fill":0.5},
        "connection":{"platform":"Twitch","state":"Connected","channel":"halvorytest"},
        "connections":[{"platform":"Twitch","state":"Connected","channel":"halvorytest"},
                       {"platform":"Kick","state":"Reconnecting","channel":"streamer","reason":"Offline"},
                       {"platform":"YouTube","state":"Disconnected","channel":"x","reason":"NotFound"}]})json");

    HeadlessBrowser browser;
    std::string error;
    ASSERT_TRUE(browser.Open(
        "http://127.0.0.1:" + std::to_string(port) + "/?view=level,session,hintbar,connection", &error))
        << error;
    ASSERT_TRUE(browser.WaitFor("document.body.dataset.updated === '1'", 30))
        << "the page never got the state";
    const std::string text = browser.Evaluate("document.body.innerText").value_or("");
    EXPECT_NE(text.find("<img src=x onerror=alert(1)>"), std::string::npos)
        << "markup shown as typed: " << text;
    // The text alone could match by chance of layout; no img element proves the name was never
    // parsed as markup.
    EXPECT_EQ(browser.Evaluate("document.querySelectorAll('img').length"), "0");
    EXPECT_NE(text.find("ALICE"), std::string::npos) << text;
    EXPECT_EQ(
        browser.Evaluate("Array.from(document.querySelectorAll('.connection')).map((e) => e.innerText + "
                         "'/' + e.querySelector('.dot').className).join('|')"),
        "Twitch: halvorytest/dot Connected|Kick: Reconnecting…/dot Reconnecting|"
        "YouTube: Disconnected (NotFound)/dot Disconnected")
        << "every connection a line";
    EXPECT_EQ(text.find("Latest winners"), std::string::npos) << "only the views asked for: " << text;
    // The browser gives the colour back in its own form, so #FF0000 reads as rgb(255, 0, 0).
    EXPECT_EQ(browser.Evaluate("document.querySelector('[data-view=level] li .name').style.color"),
              "rgb(255, 0, 0)");
    // Index 1 is BOB. The whole value is dropped, not just the part after the semicolon, so not
    // even red is applied.
    EXPECT_EQ(browser.Evaluate("document.querySelectorAll('[data-view=level] li .name')[1].style.cssText"),
              "")
        << "a colour that is not #RRGGBB is not used";
    // Each row's platform mark comes before the name, as text in its colour.
    EXPECT_EQ(
        browser.Evaluate("Array.from(document.querySelectorAll('[data-view=session] li')).map((e) => "
                         "e.querySelector('.mark').textContent + ' ' + "
                         "e.querySelector('.mark').style.color + ' ' + e.querySelector('.name').textContent)"
                         ".join('|')"),
        "KI rgb(83, 252, 24) ALICE|<b>TW  ALICE");
    EXPECT_EQ(browser.Evaluate("document.querySelectorAll('[data-view=level] li .mark').length"), "0")
        << "a row without a platform has no mark";
    EXPECT_EQ(browser.Evaluate("document.querySelector('.fill').style.width"), "50%");
    // A fully transparent body lets the picture behind the overlay show through.
    EXPECT_EQ(browser.Evaluate("getComputedStyle(document.body).backgroundColor"), "rgba(0, 0, 0, 0)");
    browser.Screenshot(std::filesystem::path(HALVORY_TEST_BINARY_DIR) / "overlay-page.png");

    // Within a moment of a change in the game.
    overlay.Broadcast(R"({"sequence":2,"levelBoard":[{"name":"CAROL","color":"#FFFFFF","score":1}]})");
    // One second instead of the usual 30, as this checks that an open page is updated promptly.
    EXPECT_TRUE(browser.WaitFor("document.body.dataset.updated === '2'", 1.0));

    // The game quits and starts again on the same port: the page finds it by itself.
    overlay.Stop();
    // The page must have noticed the loss before the server returns, or the rest would not prove
    // that it reconnects.
    ASSERT_TRUE(browser.WaitFor("document.body.dataset.connected === 'no'", 30));
    ASSERT_TRUE(overlay.Start(port));
    overlay.Broadcast(R"({"sequence":3,"levelBoard":[{"name":"DAVE","color":"#FFFFFF","score":1}]})");
    ASSERT_TRUE(browser.WaitFor("document.body.dataset.updated === '3'", 30));
    EXPECT_NE(browser.Evaluate("document.body.innerText").value_or("").find("DAVE"), std::string::npos);
}

TEST(OverlayPageTest, ShowsItsWordsAndCountsInTheGamesLanguage) {
    if (HeadlessBrowser::Find().empty())
        GTEST_SKIP()
            << "no chromium on PATH: install it with `scripts/install-deps --overlay` to run this test";
    ServedOverlay overlay;
    ASSERT_TRUE(overlay.Start());
    // The empty level board calls for the "no winners" text. The score picks the plural form and
    // replaces {0}: 7 takes "#other" and gives "7 pts", 1 takes "#one" and gives "1 pt". The
    // channel holds markup that must end up as text inside the translated sentence.
    overlay.Broadcast(R"json({"sequence":1,"lang":"es",
        "texts":{"Overlay_Level":"Este nivel","Overlay_Session":"Este directo","Overlay_NoWinner":"Aún no hay ganadores",
                 "Overlay_Points#one":"{0} pt","Overlay_Points#other":"{0} pts",
                 "Overlay_Connecting":"Conectando con {0}…","pluralZeroIsOne":false},
        "levelBoard":[],
        "sessionBoard":[{"name":"ALICE","color":"#00FF00","score":7},{"name":"BOB","color":"#00FF00","score":1}],
        "connection":{"platform":"Twitch","state":"Connecting","channel":"<b>x</b>"}})json");
    HeadlessBrowser browser;
    std::string error;
    ASSERT_TRUE(browser.Open(
        "http://127.0.0.1:" + std::to_string(overlay.Port()) + "/?view=level,session,connection", &error))
        << error;
    ASSERT_TRUE(browser.WaitFor("document.body.dataset.updated === '1'", 30))
        << "the page never got the state";
    const std::string text = browser.Evaluate("document.body.innerText").value_or("");
    for (const char* shown : {"Aún no hay ganadores", "Conectando con <b>x</b>…"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << " in " << text;
    // textContent is the heading as stored in the document, whatever letter case the styles may
    // draw it in.
    EXPECT_EQ(browser.Evaluate("document.querySelector('[data-view=level] h2').textContent"), "Este nivel");
    EXPECT_EQ(browser.Evaluate("document.querySelector('[data-view=session] h2').textContent"),
              "Este directo");
    EXPECT_EQ(browser.Evaluate("Array.from(document.querySelectorAll('[data-view=session] .score'))"
                               ".map((e) => e.textContent).join('|')"),
              "7 pts|1 pt");
    EXPECT_EQ(browser.Evaluate("document.documentElement.lang"), "es");
    EXPECT_EQ(browser.Evaluate("document.querySelectorAll('b').length"), "0");
}

}  // namespace
}  // namespace halvory::test
