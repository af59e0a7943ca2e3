// The hint stock and its refill on the internet clock: a local web server is the time source,
// its clock follows the test's game clock, and the game runs headless on a manual clock.

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "content/PrefNames.h"
#include "content/Settings.h"
#include "hints/HintManager.h"
#include "hints/TopHintDisplayer.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/BootClock.h"
#include "platform/runtime/Time.h"
#include "platform/text/DateTimeFormat.h"
#include "support/LocalHttpServer.h"
#include "ui/screens/ScreensFixture.h"

namespace halvory::test {
namespace {

using namespace std::chrono_literals;

// Runs the hint refill against a time source the test controls. Each frame steps the game and
// copies its time into an atomic; the local server's handler adds that to the start date and a
// settable offset, and sends the sum as the HTTP Date header. The game's clock syncs from that
// header, ticks on by itself between requests, and its ticks grant the hints. Tests prepare the
// store first, then build and settle, then move game time in small frames. Each helper waits out a
// pending request in real time before going on, so answers land at repeatable game times.
constexpr const char* kPattern = "yyyy/MM/dd - HH:mm:ss";
// Christmas 2026, midday: the time source's clock when the game starts.
const int64_t kStart = ToUnixSeconds(DateTime{2026, 12, 25, 12, 0, 0});

// The day table starts at Thursday because day 0, 1 January 1970, was one. The start date is day
// 20812, and 20812 % 7 = 1 gives "Fri".
std::string HttpDate(int64_t unix) {
    static const char* days[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const DateTime d = FromUnixSeconds(unix);
    // Rounds down for times before 1970 too, where plain division would round towards zero: -1
    // gives day -1, not 0. The double modulo below then turns -1 into 6, "Wed".
    const int64_t day = unix >= 0 ? unix / 86400 : (unix - 86399) / 86400;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[((day % 7) + 7) % 7], d.day,
                  months[d.month - 1], d.year, d.hour, d.minute, d.second);
    return text;
}

// Writes a time as the store holds it, to the whole second, so tests can compare period starts as
// plain strings.
std::string Stored(int64_t unix) {
    return FormatDate(FromUnixSeconds(unix), kPattern);
}

class RefillScene : public ScreensScene {
protected:
    RefillScene() {
        server.Server().Get("/", [this](const httplib::Request&, httplib::Response& res) {
            ++served;
            if (sendDate)
                res.set_header("Date", HttpDate(kStart + offset + static_cast<int64_t>(gameSeconds.load())));
            res.set_content("ok", "text/plain");
        });
        EXPECT_TRUE(server.Start());
        settings.Set("time_source_url", server.Url("/"), Settings::Source::Flag);
        Settings::InstallActive(&settings);
        // The boot clock is the game's clock plus the time the machine slept.
        BootClock::Install([this] { return Time::timeAsDouble + slept.load(); });
        device.reachable = true;
        warnings_ =
            Log::OnMessage().Subscribe([this](LogType type, const std::string& message, const std::string&) {
                if (type == LogType::Warning)
                    warnings.push_back(message);
            });
    }
    ~RefillScene() override {
        // The game first, so its open connection does not hold the server's stop.
        screen.reset();
        server.Stop();
        Log::OnMessage().Unsubscribe(warnings_);
        Settings::InstallActive(nullptr);
        BootClock::Install({});
    }

    // A player who last played with `stock` hints and whose period began `agoSeconds` before
    // the game starts.
    void Returning(int stock, int64_t agoSeconds) {
        store.SetInt(PrefNames::currentHintsLeft, stock);
        store.SetString(PrefNames::lastHintReceivedDT, Stored(kStart - agoSeconds));
    }
    void Start(Device profile = Device::PC) {
        gameSeconds = 0;  // a new run's clock starts at 0
        slept = 0;
        Build(profile);
        Settle();
    }
    TopHintDisplayer& clock() { return *TopHintDisplayer::instance; }
    HintManager& hints() { return *HintManager::instance; }

    void Frame(double dt) {
        screen->Step(dt);
        gameSeconds = Time::timeAsDouble;
    }
    // Lets a request to the time source come back without game time passing.
    void Settle() {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        Frame(0);
        while (clock().IsSyncing() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
            Frame(0);
        }
        ASSERT_FALSE(clock().IsSyncing()) << "the time source did not answer";
    }
    // Game time in small frames, each request answered in the frame it was sent.
    void Advance(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.05) {
            Frame(0.05);
            Settle();
        }
    }
    // Runs to the next tick of the local timer, seen by the game clock moving on.
    void Tick() {
        const int64_t before = ToUnixSeconds(clock().currentDateTime);
        for (int i = 0; i < 60 && ToUnixSeconds(clock().currentDateTime) == before; ++i) {
            Frame(0.05);
            Settle();
        }
        ASSERT_NE(ToUnixSeconds(clock().currentDateTime), before) << "no tick";
    }
    // Runs to the next answer of the time source and lets it land.
    void AwaitSync() {
        const int before = served.load();
        for (int i = 0; i < 20 * 300 && served.load() == before; ++i) {
            Frame(0.05);
            Settle();
        }
        ASSERT_GT(served.load(), before) << "no request";
        Settle();
    }
    // The machine sleeps with the game open: no frames, but the time source's clock and the
    // boot clock move on.
    void Sleep(double seconds) {
        slept = slept.load() + seconds;
        offset = offset.load() + static_cast<int64_t>(seconds);
    }
    int64_t GameClock() { return ToUnixSeconds(clock().currentDateTime); }
    std::string StoredPeriodStart() { return store.GetString(PrefNames::lastHintReceivedDT, ""); }
    std::string Timer() { return clock().hintTimerTxt ? clock().hintTimerTxt->text() : "<none>"; }
    std::string CountText() { return clock().hintsLeftTxt ? clock().hintsLeftTxt->text() : "<none>"; }
    // The counts the top bar shows over `seconds`, each change once.
    std::vector<std::string> CountsShown(double seconds) {
        std::vector<std::string> shown{CountText()};
        for (double t = 0; t < seconds; t += 0.02) {
            Frame(0.02);
            Settle();
            if (CountText() != shown.back())
                shown.push_back(CountText());
        }
        return shown;
    }

    LocalHttpServer server;
    Settings settings;
    std::atomic<int> served{0};
    std::atomic<bool> sendDate{true};
    std::atomic<int64_t> offset{0};
    std::atomic<double> gameSeconds{0};
    std::atomic<double> slept{0};
    std::vector<std::string> warnings;

private:
    Event<LogType, const std::string&, const std::string&>::Token warnings_{};
};

TEST_F(RefillScene, TheStockIsClampedStoredAndAnnouncedOnlyWhenItChanges) {
    device.reachable = false;
    Build();
    EXPECT_EQ(hints().CurrentHints(), 40) << "a new player starts full";
    int events = 0;
    Subscription counted(hints().OnCurrentHintsChange, [&] { ++events; });
    hints().SetCurrentHints(40);
    EXPECT_EQ(events, 0);
    EXPECT_FALSE(store.HasKey(PrefNames::currentHintsLeft));
    struct Case {
        int set, stored;
    } cases[] = {{12000, 9999}, {-3, 0}, {17, 17}};
    for (const Case& c : cases) {
        hints().SetCurrentHints(c.set);
        EXPECT_EQ(hints().CurrentHints(), c.stored) << c.set;
        EXPECT_EQ(store.GetInt(PrefNames::currentHintsLeft, -1), c.stored) << c.set;
        // Saved, or marked for the frame's end: a kill a moment later keeps the spend.
        EXPECT_TRUE(Prefs::CommitPending() || !store.HasPendingChanges()) << c.set;
    }
    EXPECT_EQ(events, 3);
    hints().AddNewHints(3);
    EXPECT_EQ(hints().CurrentHints(), 20);

    Build(Device::Mobile);
    EXPECT_EQ(hints().maxHints(), 20);
    EXPECT_EQ(hints().CurrentHints(), 20) << "kept from the desktop run";
}

TEST_F(RefillScene, TimeAwayOnDesktopIsGrantedUpToTheCeiling) {
    // At the first tick 601 s have passed. At 45 s a hint on desktop that makes 13 whole periods.
    Returning(30, 10 * 60);
    Start();
    EXPECT_TRUE(clock().hasInternetConnection);
    EXPECT_EQ(hints().CurrentHints(), 30) << "nothing before the first tick";
    Tick();
    // 13 were due: 10 fit, the rest is dropped and the clock rests at the ceiling.
    EXPECT_EQ(hints().CurrentHints(), 40);
    // The period restarts at the tick itself. Carrying the remainder over would have stored 15 s
    // before the start, 600 - 13 * 45.
    EXPECT_EQ(StoredPeriodStart(), Stored(kStart + 1));
    // The stock is already 40 here, but the top bar begins at 30 and counts up, one hint at a time
    // for a gain of 10.
    const std::vector<std::string> shown = CountsShown(2.0);
    const std::vector<std::string> expected = {"30 / 40", "31 / 40", "32 / 40", "33 / 40",
                                               "34 / 40", "35 / 40", "36 / 40", "37 / 40",
                                               "38 / 40", "39 / 40", "40 / 40"};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(Timer(), "MAX");
    EXPECT_EQ(clock().SecondsToRefillAllHints(), 0);
}

TEST_F(RefillScene, OnAPhoneTheRemainderCarriesIntoTheNextPeriod) {
    // Twelve minutes before the first tick.
    Returning(5, 12 * 60 - 1);
    Start(Device::Mobile);
    Tick();
    EXPECT_EQ(hints().CurrentHints(), 7);
    EXPECT_EQ(StoredPeriodStart(), Stored(kStart + 1 - 120));
    EXPECT_EQ(Timer(), "05:00") << "the tick of the grant shows the full period";
    Tick();
    // 121 s of the 300 have run by now, which leaves 179.
    EXPECT_EQ(Timer(), "02:59");
    // 13 hints are missing up to the phone's ceiling of 20. Each counts as a full period; the 121
    // s already run are not taken off.
    EXPECT_EQ(clock().SecondsToRefillAllHints(), 13 * 300);
    // The next hint three minutes later.
    Advance(178);
    EXPECT_EQ(hints().CurrentHints(), 7);
    Advance(1.5);
    EXPECT_EQ(hints().CurrentHints(), 8);
}

TEST_F(RefillScene, SpendingFromAFullStockStartsThePeriodThen) {
    Start();
    Advance(2);
    EXPECT_EQ(Timer(), "MAX");
    hints().SetCurrentHints(39);
    const int64_t spentAt = GameClock();
    EXPECT_EQ(spentAt, kStart + 2);
    EXPECT_EQ(StoredPeriodStart(), Stored(spentAt));
    EXPECT_EQ(Timer(), "00:45");
    Tick();
    EXPECT_EQ(Timer(), "00:44");
    Advance(44);
    EXPECT_EQ(hints().CurrentHints(), 40);
    EXPECT_EQ(Timer(), "MAX");
}

TEST_F(RefillScene, ABonusAboveTheCeilingShowsMaxAndTheClockRunsOn) {
    Start();
    hints().SetCurrentHints(50);
    Advance(3);
    EXPECT_EQ(Timer(), "MAX");
    // Idle at the ceiling for minutes: spending starts the period then, not at the last sync.
    Advance(207);
    hints().SetCurrentHints(38);
    const int64_t spentAt = GameClock();
    EXPECT_EQ(spentAt, kStart + 210);
    EXPECT_EQ(StoredPeriodStart(), Stored(spentAt));
    EXPECT_EQ(Timer(), "00:45");
    AwaitSync();  // 240 s after the first
    Advance(13);
    EXPECT_EQ(hints().CurrentHints(), 38);
    Advance(3);
    EXPECT_EQ(hints().CurrentHints(), 39) << "one period after the spend";
}

TEST_F(RefillScene, TimeAsleepWithTheGameOpenCounts) {
    Returning(35, 0);
    Start();
    ASSERT_TRUE(clock().hasInternetConnection);
    Advance(20);
    Sleep(600);
    Tick();
    EXPECT_EQ(hints().CurrentHints(), 40) << "the ten minutes asleep are thirteen periods";
    // The source's answers agree with the time that passed, sleep included.
    hints().SetCurrentHints(39);
    Input::Push(FocusEvent{true});
    AwaitSync();
    EXPECT_TRUE(clock().hasInternetConnection);
    Sleep(50);
    Tick();
    EXPECT_EQ(hints().CurrentHints(), 40);
    for (const std::string& line : warnings)
        EXPECT_EQ(line.find("taken as no answer"), std::string::npos) << line;
}

TEST_F(RefillScene, OfflineShowsOfflineAndTheRefillStandsStill) {
    Returning(30, 10 * 60);
    device.reachable = false;
    Start();
    Advance(30);
    EXPECT_EQ(Timer(), "OFFLINE");
    EXPECT_EQ(hints().CurrentHints(), 30);
    EXPECT_EQ(served.load(), 0) << "no request without a network";

    // Reachable, but the answers carry no date: still offline, asked again every 10 s.
    device.reachable = true;
    sendDate = false;
    // The half second past the 10 s retry makes room for exactly one request.
    Advance(10.5);
    EXPECT_EQ(served.load(), 1);
    EXPECT_EQ(Timer(), "OFFLINE");
    EXPECT_EQ(hints().CurrentHints(), 30);
    sendDate = true;
    Advance(10.5);
    EXPECT_EQ(served.load(), 2);
    EXPECT_TRUE(clock().hasInternetConnection);
    // Long enough for one tick. More than 630 s have passed since the stored start by then, so at
    // least 14 hints are due and 10 fit.
    Advance(1.5);
    EXPECT_EQ(hints().CurrentHints(), 40) << "the time away is granted at the first tick after the sync";
}

TEST_F(RefillScene, AnEmptyTimeSourceKeepsTheClockOfflineWithoutAsking) {
    Returning(30, 10 * 60);
    settings.Set("time_source_url", "", Settings::Source::File);
    Start();
    Advance(30);
    EXPECT_EQ(Timer(), "OFFLINE");
    EXPECT_EQ(hints().CurrentHints(), 30);
    EXPECT_EQ(served.load(), 0);
}

TEST_F(RefillScene, AHintSpentBeforeTheFirstSyncStartsItsPeriodAtThatSync) {
    sendDate = false;
    Start();
    EXPECT_EQ(Timer(), "OFFLINE");
    // Falls below the ceiling while no time is known, so there is no moment to store as the
    // period's start yet.
    hints().SetCurrentHints(39);
    EXPECT_FALSE(store.HasKey(PrefNames::lastHintReceivedDT)) << "the zero date is never the period's start";
    sendDate = true;
    AwaitSync();
    ASSERT_TRUE(clock().hasInternetConnection);
    const int64_t syncedAt = GameClock();
    EXPECT_EQ(StoredPeriodStart(), Stored(syncedAt));
    Advance(46);
    EXPECT_EQ(hints().CurrentHints(), 40);
}

TEST_F(RefillScene, AClockThatLeapsOrRunsBackIsTakenAsNoAnswer) {
    struct Case {
        const char* name;
        int64_t jump;
    } cases[] = {{"ten years ahead", 10LL * 365 * 86400}, {"a day back", -86400}, {"ten minutes ahead", 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        offset = 0;
        // The cases share one store; without this the next case would start from the stock and
        // period left by the last.
        store.DeleteAll();
        Returning(30, 0);
        Start();
        ASSERT_TRUE(clock().hasInternetConnection);
        Advance(230);
        const int stock = hints().CurrentHints();
        // 230 s hold five whole periods of 45 s, the fifth ending at 225.
        EXPECT_EQ(stock, 35);
        offset = c.jump;
        AwaitSync();  // 240 s after the first
        EXPECT_FALSE(clock().hasInternetConnection);
        EXPECT_EQ(Timer(), "OFFLINE");
        Advance(5);
        // The refused answer neither grants nor takes hints, and offline the refill waits.
        EXPECT_EQ(hints().CurrentHints(), stock);
        // Asked again 10 s later, the source keeps to its new time: believed, but the jump
        // earns nothing and holds nothing back.
        AwaitSync();
        EXPECT_TRUE(clock().hasInternetConnection);
        EXPECT_EQ(hints().CurrentHints(), stock);
        // The period restarts at the new clock. Counted from the old start, ten minutes ahead
        // alone would have been worth 13 hints.
        EXPECT_EQ(StoredPeriodStart(), Stored(GameClock()));
        Advance(46);
        EXPECT_EQ(hints().CurrentHints(), stock + 1);
        bool logged = false;
        for (const std::string& line : warnings)
            logged = logged || line.find("taken as no answer") != std::string::npos;
        EXPECT_TRUE(logged);
    }
}

TEST_F(RefillScene, AStoredPeriodStartAheadOfTheClockRestartsThePeriod) {
    // The negative age stores a start later than any date the source will send in this test.
    Returning(30, -5 * 365LL * 86400);  // five years ahead
    Start();
    // The first answer is before the stored start: doubted, then believed 10 s later.
    EXPECT_FALSE(clock().hasInternetConnection);
    AwaitSync();
    ASSERT_TRUE(clock().hasInternetConnection);
    EXPECT_EQ(StoredPeriodStart(), Stored(GameClock()));
    Advance(46);
    EXPECT_EQ(hints().CurrentHints(), 31);

    // The store outlives the rebuild below, so the new run reads this text as its period start.
    store.SetString(PrefNames::lastHintReceivedDT, "not a date");
    Start();
    EXPECT_EQ(StoredPeriodStart(), Stored(GameClock())) << "an unreadable start restarts the period";
}

TEST_F(RefillScene, RegainingTheFocusAsksTheTimeSourceAtOnce) {
    Start();
    const int asked = served.load();
    Input::Push(FocusEvent{true});
    // Two frames are enough to see the request, far less than any regular interval.
    Advance(0.1);
    EXPECT_EQ(served.load(), asked + 1);
    EXPECT_TRUE(clock().hasInternetConnection);
    Advance(239);
    EXPECT_EQ(served.load(), asked + 1) << "one clock routine, not two";
    Advance(1.5);
    // The 240 s interval counts anew from the focus request. A routine still running from the
    // start would also have asked by now, making it three.
    EXPECT_EQ(served.load(), asked + 2);
}

class CountUpScene : public RefillScene, public ::testing::WithParamInterface<int> {};

TEST_P(CountUpScene, GainsCountUpInShrinkingSteps) {
    const int gain = GetParam();
    // Keeps refill hints and their counting out of the measured steps.
    device.reachable = false;
    for (Device profile : {Device::PC, Device::Mobile}) {
        SCOPED_TRACE(profile == Device::PC ? "desktop" : "phone");
        Build(profile);
        // 40 on the desktop round; the phone round starts at 2, the value stored at the end of the
        // first round.
        const int start = hints().CurrentHints();
        const int hintSounds = Count(SoundId::Hint);
        hints().AddNewHints(gain);
        EXPECT_TRUE(clock().IsHintDisplayUpdating());
        EXPECT_TRUE(Shown(ui().topPanel)) << "the top bar shows while counting, even on the main screen";
        const std::vector<std::string> shown = CountsShown(4.0);
        std::vector<int> steps;
        int last = start;
        for (std::size_t i = 1; i < shown.size(); ++i) {
            // The number is read up to the first space, so "41 / 40" gives 41.
            const int value = std::stoi(shown[i]);
            steps.push_back(value - last);
            last = value;
        }
        // Each step is a tenth of what is left to count, rounded up: with 100 left 10, with 90
        // left 9, with 81 left 9 again, with 72 left 8. From 10 down every step is 1, so a gain of
        // 10 is ten single steps.
        const std::vector<int> expected = gain == 10
                                              ? std::vector<int>(10, 1)
                                              : std::vector<int>{10, 9, 9, 8, 7, 6, 6, 5, 4, 4, 4, 3, 3, 3,
                                                                 2,  2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        EXPECT_EQ(steps, expected);
        EXPECT_EQ(last, start + gain);
        EXPECT_FALSE(clock().IsHintDisplayUpdating());
        // Phones play one sound per step, 10 or 28 here; on desktop the count is silent.
        EXPECT_EQ(Count(SoundId::Hint) - hintSounds,
                  profile == Device::Mobile ? static_cast<int>(expected.size()) : 0);
        // A fall shows at once.
        hints().SetCurrentHints(2);
        Frame(0.02);
        EXPECT_EQ(CountText(), "2 / " + std::to_string(hints().maxHints()));
    }
}

INSTANTIATE_TEST_SUITE_P(Gains, CountUpScene, ::testing::Values(10, 100));

}  // namespace
}  // namespace halvory::test
