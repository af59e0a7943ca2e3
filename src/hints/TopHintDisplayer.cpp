/*
 * Runs a stock of hints that refills with time, using the date header of an HTTP answer as its
 * calendar, and shows the count and a countdown. Two routines share refill_: SyncInternetDate
 * feeds it dates or marks it offline, and LocalTimer advances it against BootClock about once a
 * second and grants what was earned. Stock changes come in through OnHintsChanged, which stores a
 * new period start and starts the count-up. MirrorClock copies the refill state into the fields
 * the texts read, so it has to run after refill_ changes. Both routines use refill_ directly, so
 * Start must fill it before it starts them.
 */
#include "hints/TopHintDisplayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "content/ExtensionMethods.h"
#include "content/PrefNames.h"
#include "content/ProjectConfig.h"
#include "content/ScreenFlow.h"
#include "content/Settings.h"
#include "content/TextLookup.h"
#include "device/AudioManager.h"
#include "hints/HintManager.h"
#include "platform/device/DeviceInfo.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/BootClock.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/Time.h"
#include "platform/scene/Text.h"
#include "platform/text/Format.h"
#include "platform/tween/Tweens.h"

namespace halvory {
namespace {

int64_t Unix(const DateTime& value) {
    return ToUnixSeconds(value);
}

std::string Shown(const DateTime& value) {
    return FormatDate(value, TopHintDisplayer::kDatePattern);
}

}  // namespace

// ---- Start and the change handler ----------------------------------------------------------

void TopHintDisplayer::Awake() {
    PublishInstance(instance, this);
    // An empty address counts as offline in SyncInternetDate, so no request is sent then.
    timeSourceUrl = Settings::Active().GetString("time_source_url");
    // A time source that does not answer soon is as good as none: the next try is 10 s away.
    http_.SetConnectTimeout(std::chrono::milliseconds(5000));
    http_.SetTotalTimeout(std::chrono::milliseconds(10000));
    http_.SetMaxResponseBytes(1024u * 1024u);
}

void TopHintDisplayer::Start() {
    // Every device other than Mobile gets the 45-second period.
    secondsPerHint = ProjectConfig::currentDevice == Device::Mobile ? secondsPerHintMobile : secondsPerHintPC;
    if (TextLookup::Current())
        hintTextFormat = TextLookup::GetText("Top_DisplayHintFormat");
    // Covers both a missing TextLookup and an empty text. {0} is the count on display and {1} the
    // ceiling, in the order WriteCountText passes them, for example 3 / 10.
    if (hintTextFormat.empty())
        hintTextFormat = "{0} / {1}";
    FindTexts();
    refill_.emplace(secondsPerHint, HintManager::instance ? HintManager::instance->maxHints() : 0);
    syncRoutine_ = StartRoutine(SyncInternetDate());
    StartRoutine(LocalTimer());
    if (HintManager::instance)
        hintsChanged_ =
            Subscription(HintManager::instance->OnCurrentHintsChange, [this] { OnHintsChanged(); });
    // Run once by hand so the first stock is shown without waiting for a change event.
    OnHintsChanged();
}

void TopHintDisplayer::Update() {
    // A launch builds the top bar after this component starts: its texts are filled the frame
    // it exists, not at the timer's first tick seconds later.
    if (!hintsLeftTxt || !hintTimerTxt)
        RefreshTimerText();
    if (Input::FocusGained())
        OnApplicationFocus(true);
}

void TopHintDisplayer::OnDestroy() {
    // The handler captures this, so the subscription has to end before the object does.
    hintsChanged_.Reset();
    http_.CancelAll();
    RetractInstance(instance, this);
}

// Runs on a stock change, after each sync attempt and once from Start. The period start is stored
// only when StockChanged reports true, so an ordinary call does not write to the store.
void TopHintDisplayer::OnHintsChanged() {
    HintManager* hints = HintManager::instance;
    if (!hints || !refill_)
        return;
    MirrorClock();
    if (refill_->StockChanged(hints->CurrentHints(), BootClock::Now()) && refill_->PeriodStart())
        SaveLastHintReceived(FromUnixSeconds(*refill_->PeriodStart()));
    hintsAreMaxed = refill_->Maxed();
    UpdateHintVisuals();
    RefreshTimerText();
}

std::optional<int64_t> TopHintDisplayer::StoredPeriodStart() const {
    const std::string stored = Prefs::GetString(PrefNames::lastHintReceivedDT, "");
    if (stored.empty())
        return std::nullopt;
    // The pattern has to match the one SaveLastHintReceived writes; if it changes, dates already
    // stored stop parsing and count as absent.
    const std::optional<DateTime> parsed = ParseDate(stored, kDatePattern);
    if (!parsed) {
        Log::Warning(">>> lastHintReceivedDateTime \"" + stored + "\" does not parse; the period restarts");
        return std::nullopt;
    }
    return Unix(*parsed);
}

void TopHintDisplayer::SaveLastHintReceived(const DateTime& value) {
    lastHintReceivedDateTime = value;
    // TakeDate reads this value back in a later run, which is how a period carries on across
    // launches.
    Prefs::SetString(PrefNames::lastHintReceivedDT, FormatDate(value, kDatePattern));
    Prefs::Save();
}

void TopHintDisplayer::MirrorClock() {
    // When refill_ has no time to give, currentDateTime keeps its last value while the online flag
    // still changes. The date alone therefore does not tell whether the clock is online.
    if (const std::optional<int64_t> now = refill_ ? refill_->Now(BootClock::Now()) : std::nullopt)
        currentDateTime = FromUnixSeconds(*now);
    hasInternetConnection = refill_ && refill_->Online();
}

// ---- Internet clock ------------------------------------------------------------------------

void TopHintDisplayer::OnApplicationFocus(bool focused) {
    // Within this class only MirrorClock sets currentDateTime, so a year from 2020 on means a date
    // has arrived. Before that the first sync is left to run undisturbed.
    if (focused && currentDateTime.year >= 2020)
        RestartInternetClock();
}

void TopHintDisplayer::RestartInternetClock() {
    // The routine is stopped before its request is cancelled, so the old loop does not carry on
    // from the cancelled wait. The new loop asks at once instead of sitting out a pause of up to
    // 240 s.
    if (syncRoutine_)
        StopRoutine(syncRoutine_);
    if (request_)
        http_.Cancel(request_);
    // The stopped routine no longer reaches its own reset, and IsSyncing would go on reporting a
    // request.
    request_.reset();
    syncRoutine_ = StartRoutine(SyncInternetDate());
}

void TopHintDisplayer::TakeDate(const DateTime& date) {
    HintManager* hints = HintManager::instance;
    const int32_t stock = hints ? hints->CurrentHints() : 0;
    const std::optional<int64_t> stored = StoredPeriodStart();
    const int64_t now = Unix(date);
    // Read before Sync, which may move the clock, so that the warning can show the earlier
    // reading.
    const std::optional<int64_t> before = refill_->Now(BootClock::Now());
    const HintRefill::Verdict verdict = refill_->Sync(now, BootClock::Now(), stock, stored);
    if (verdict == HintRefill::Verdict::Rejected) {
        Log::Warning(">>> The time source says " + Shown(date) +
                     (before ? ", which does not follow from its last answer (the game clock reads " +
                                   Shown(FromUnixSeconds(*before)) + ")"
                             : ", before the running refill period began") +
                     "; taken as no answer");
    } else if (verdict == HintRefill::Verdict::Jumped) {
        Log::Warning(">>> The time source's clock moved to " + Shown(date) +
                     " and keeps to it; the running period restarts there");
    } else if (stored && refill_->PeriodStart() != stored) {
        Log::Warning(">>> lastHintReceivedDateTime " + Shown(FromUnixSeconds(*stored)) +
                     " is ahead of the internet clock (" + Shown(date) + "); the period restarts");
    }
    // A rejected date leaves the stored period start as it was.
    if (verdict != HintRefill::Verdict::Rejected && refill_->PeriodStart())
        SaveLastHintReceived(FromUnixSeconds(*refill_->PeriodStart()));
    MirrorClock();
}

// Loops without end: ask, hand the date to TakeDate or go offline, then pause. A network error, a
// missing header and one that does not parse all end as no date, and so as offline.
Routine TopHintDisplayer::SyncInternetDate() {
    while (true) {
        if (!DeviceInfo::Current().IsReachable() || timeSourceUrl.empty()) {
            refill_->Offline();
        } else {
            auto request = http_.Get(timeSourceUrl);
            request_ = request;
            co_await request->Wait();
            // The local pointer still holds the request for the reads below; clearing request_
            // first lets IsSyncing turn false as soon as the wait ends.
            request_.reset();
            const std::string header = request->IsNetworkError() ? std::string() : request->Header("date");
            const std::optional<DateTime> date = header.empty() ? std::nullopt : ParseHttpDate(header);
            if (request->IsNetworkError())
                Log::Info(">>> Time source unreachable: " + request->error);
            else if (!header.empty() && !date)
                Log::Warning(">>> The time source's date header does not parse: \"" + header.substr(0, 60) +
                             "\"");
            if (date) {
                TakeDate(*date);
            } else {
                refill_->Offline();
            }
        }
        // OnHintsChanged returns early when there is no HintManager, so the online flag is
        // refreshed here too; the length of the pause depends on it.
        MirrorClock();
        OnHintsChanged();
        co_await Seconds(hasInternetConnection ? kSyncPeriodOnline : kSyncPeriodOffline);
    }
}

// ---- Local timer ---------------------------------------------------------------------------

Routine TopHintDisplayer::LocalTimer() {
    // Ticks on a fixed grid of game time, so frames that end a little after a second do not
    // add up to a clock that runs slow.
    double next = Time::timeAsDouble + timeToCheckFarmedHintsOutOfGame;
    while (true) {
        // Waits for what is left until the grid point, less a small margin so that rounding does
        // not cost a whole extra frame.
        co_await Seconds(static_cast<float>(std::max(0.0, next - Time::timeAsDouble - 1e-4)));
        // A tick due at 10.0 that runs at 10.02 sets max(11.0, 10.52) = 11.0, so the delay is not
        // carried on. After a stall until 15.0 it sets max(11.0, 15.5) = 15.5, which skips the
        // missed ticks instead of running them in a burst.
        next = std::max(next + 1.0, Time::timeAsDouble + 0.5);
        HintManager* hints = HintManager::instance;
        MirrorClock();
        // Offline or at the ceiling the elapsed seconds keep their last value, which does no harm
        // to the display because TimerText shows a word in both cases.
        if (hints && hasInternetConnection && !hintsAreMaxed) {
            const std::optional<int64_t> before = refill_->PeriodStart();
            const HintRefill::Tick tick = refill_->Advance(BootClock::Now(), hints->CurrentHints());
            timeSinceReceiveLastHint = tick.elapsed;
            // Written only when the start has moved, not on every tick, and before the hints are
            // granted.
            if (refill_->PeriodStart() && refill_->PeriodStart() != before)
                SaveLastHintReceived(FromUnixSeconds(*refill_->PeriodStart()));
            if (tick.earned > 0)
                hints->AddNewHints(tick.earned);
        }
        RefreshTimerText();
    }
}

// ---- Texts ---------------------------------------------------------------------------------

void TopHintDisplayer::FindTexts() {
    // Cheap to call often: it returns at once when both texts are known and changes nothing while
    // there are no screens.
    if (hintTimerTxt && hintsLeftTxt)
        return;
    IScreenFlow* screens = ScreenFlow::Current();
    if (!screens)
        return;
    if (!hintsLeftTxt) {
        // Assigned before WriteCountText, which calls FindTexts again; with the text in place the
        // inner call skips this block and the recursion ends.
        hintsLeftTxt = screens->HintCountText();
        // The screens come after this component: what it would have shown, it shows now.
        if (hintsLeftTxt && displayingHintsAmount >= 0)
            WriteCountText();
    }
    if (!hintTimerTxt)
        hintTimerTxt = screens->HintTimerText();
}

std::string TopHintDisplayer::TimerText() const {
    if (!hasInternetConnection)
        return "OFFLINE";
    if (hintsAreMaxed)
        return "MAX";
    // With a period of 300 and 120 s elapsed, 180 is shown. At 300 elapsed the rest is 0, and the
    // full 300 of the next period is shown instead.
    int32_t remaining = secondsPerHint - timeSinceReceiveLastHint;
    if (remaining <= 0)
        remaining = secondsPerHint;
    return ExtensionMethods::FormatSecondsTo0_00_00(remaining);
}

void TopHintDisplayer::RefreshTimerText() {
    FindTexts();
    if (hintTimerTxt)
        hintTimerTxt->SetText(TimerText());
}

void TopHintDisplayer::WriteCountText() {
    FindTexts();
    if (hintsLeftTxt) {
        const int32_t ceiling = HintManager::instance ? HintManager::instance->maxHints() : 0;
        hintsLeftTxt->SetText(Format(hintTextFormat, displayingHintsAmount, ceiling));
    }
}

void TopHintDisplayer::PunchCount() {
    FindTexts();
    if (!hintsLeftTxt)
        return;
    Node* target = hintsLeftTxt->node();
    // A punch cut short can leave the text off its normal size, so the scale goes back to 1 before
    // the next one starts.
    Tweens::Kill(target);
    target->rect().localScale = {1, 1, 1};
    Tweens::PunchScale(target, {0.25f, 0.25f, 0.25f}, 0.15f, 10, 1.0f);
}

// ---- Count-up ------------------------------------------------------------------------------

bool TopHintDisplayer::IsHintDisplayUpdating() const {
    return isUpdatingHints && HintManager::instance &&
           displayingHintsAmount != HintManager::instance->CurrentHints();
}

void TopHintDisplayer::UpdateHintVisuals() {
    // One count-up at a time is enough, since the running one reads the stock again on every round
    // and follows later changes itself.
    if (isUpdatingHints)
        return;
    countRoutine_ = StartRoutine(MoveVisualHintsGradually());
}

int32_t TopHintDisplayer::SecondsToRefillAllHints() const {
    HintManager* hints = HintManager::instance;
    if (!hints)
        return 0;
    // With a ceiling of 10, a stock of 7 and 300 s a hint this gives 3 * 300 = 900. Time already
    // elapsed in the running period is not taken off, and a stock above the ceiling gives 0.
    return std::max(0, hints->maxHints() - hints->CurrentHints()) * secondsPerHint;
}

int32_t TopHintDisplayer::CountUpStep(int32_t shown, int32_t stock) {
    if (stock <= shown)
        return 0;
    // A tenth of the gap, rounded up, so a rise moves by at least 1 and does not overshoot. From 0
    // towards 25 the first steps are 3, 3 and 2, for gaps of 25, 22 and 19.
    return static_cast<int32_t>(std::ceil(static_cast<double>(stock - shown) * 0.1));
}

Routine TopHintDisplayer::MoveVisualHintsGradually() {
    isUpdatingHints = true;
    while (HintManager::instance) {
        const int32_t stock = HintManager::instance->CurrentHints();
        if (displayingHintsAmount == stock)
            break;
        // -1 means nothing has been shown yet: the first stock appears at once, without a punch,
        // sound or counting.
        if (displayingHintsAmount == -1) {
            displayingHintsAmount = stock;
            WriteCountText();
            continue;
        }
        // A fall is shown in one jump with a punch; the next round then finds both numbers equal
        // and leaves the loop.
        if (stock < displayingHintsAmount) {
            displayingHintsAmount = stock;
            PunchCount();
            WriteCountText();
            continue;
        }
        displayingHintsAmount += CountUpStep(displayingHintsAmount, stock);
        if (IScreenFlow* screens = ScreenFlow::Current())
            screens->ShowTemporalTopPanel();
        if (ProjectConfig::currentDevice == Device::Mobile)
            AudioManager::Play(SoundId::Hint);
        // The number has already been raised, but the text follows only after this pause. The
        // stock may change meanwhile, and the next round reads it again.
        co_await Seconds(kCountUpStep);
        PunchCount();
        WriteCountText();
    }
    // While this flag is set UpdateHintVisuals starts nothing, so it must be cleared on the way
    // out or later changes would not be shown.
    isUpdatingHints = false;
}

}  // namespace halvory
