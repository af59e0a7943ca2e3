/*
 * Turns chat activity into a bar that reveals a letter when it is full. Each batch of comments and
 * likes first updates the per-minute averages, which set what one comment or like is worth, and
 * then adds to the progress. Progress only sets a target; Update slides the drawn fill towards it,
 * and the fill reaching the full mark starts HintBarGoal. That routine shows the letter, waits and
 * empties the bar, while a level load or enabling resets it sooner.
 */
#include "stream/play/StreamHintBar.h"

#include <algorithm>
#include <chrono>
#include <numeric>

#include "content/ScreenFlow.h"
#include "content/Settings.h"
#include "platform/log/Log.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/RectTransform.h"
#include "platform/runtime/Time.h"
#include "solving/GamePanelManager.h"

namespace halvory {
namespace {

int32_t WallClockMinute() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::minutes>(now).count() % 60);
}

}  // namespace

void StreamHintBar::Awake() {
    const int32_t seconds = Settings::Active().GetInt("afk_seconds_per_hint");
    // Zero or a negative setting keeps the authored value.
    if (seconds > 0)
        estimatedSecondsPerChatHint = seconds;
    if (!currentMinute)
        currentMinute = &WallClockMinute;
}

void StreamHintBar::Start() {
    if (ScreenFlow::Current() && !levelSubscribed_) {
        levelLoad_ = ScreenFlow::OnLevelLoad([this] { ResetBar(); });
        levelSubscribed_ = true;
    }
}

void StreamHintBar::OnEnable() {
    ResetBar();
}

bool StreamHintBar::LevelSolved() const {
    return GamePanelManager::instance && GamePanelManager::instance->justSolved;
}

float StreamHintBar::FillOffset() const {
    return hintBar ? hintBar->offsetMax.x : -barFillMinLimit;
}

void StreamHintBar::AddCommentAndLikeToAverage(int32_t comments, int32_t likes) {
    const int32_t minute = currentMinute();
    // Both lists grow and shrink together, with the running minute last. A minute without a call
    // gets no bucket, so the averages cover active minutes only.
    if (averageComments.empty() || minute != lastMinuteAverageCommentsAndLikes) {
        lastMinuteAverageCommentsAndLikes = minute;
        averageComments.push_back(0);
        averageLikes.push_back(0);
        if (averageComments.size() > kMaxBuckets)
            averageComments.erase(averageComments.begin());
        if (averageLikes.size() > kMaxBuckets)
            averageLikes.erase(averageLikes.begin());
    }
    averageComments.back() += comments;
    averageLikes.back() += likes;
    CalculateCommentAndLikeMultipliers();
}

void StreamHintBar::CalculateCommentAndLikeMultipliers() {
    auto average = [](const std::vector<int32_t>& buckets) {
        // Counts from the oldest bucket, so with six of them the unfinished minute is left out:
        // 12, 20, 8, 10, 30, 2 averages 80 / 5 = 16. With five or fewer, the running minute is
        // included.
        const std::size_t n = std::min<std::size_t>(kAveragedBuckets, buckets.size());
        const double sum =
            std::accumulate(buckets.begin(), buckets.begin() + static_cast<std::ptrdiff_t>(n), 0.0);
        return static_cast<float>(sum / static_cast<double>(std::max<std::size_t>(1, n)));
    };
    const float perMinute = 60.0f / static_cast<float>(std::max(1, estimatedSecondsPerChatHint));
    // Comments and likes each aim at half a bar per hint. At 10 seconds per hint perMinute is 6,
    // so an average of 16 makes a comment worth 0.5 / 16 * 6 = 0.1875, and 16 of them a minute
    // fill three bars. The minimum of 10 caps a comment at 0.3, so a quiet chat still needs four.
    commentHintMultiplier = 0.5f / std::max(minCommentsToGetHint, average(averageComments)) * perMinute;
    likeHintMultiplier = 0.5f / std::max(minLikesToGetHint, average(averageLikes)) * perMinute;
}

void StreamHintBar::ReceiveCommentAndLikeToRevealHint(int32_t newComments, int32_t newLikes) {
    if (!node()->activeInHierarchy())
        return;
    // Runs even while the bar is full or the level solved, so the averages keep following the
    // chat's pace.
    AddCommentAndLikeToAverage(newComments, newLikes);
    if (hintBarComplete || LevelSolved())
        return;
    currentHintProgress += commentHintMultiplier * static_cast<float>(newComments) +
                           likeHintMultiplier * static_cast<float>(newLikes);
    if (currentHintProgress < 1.0f) {
        const float p = std::clamp(currentHintProgress, 0.0f, 1.0f);
        // With limits of 256 and 16, half progress gives -(256 - 120) = -136, and full progress
        // would give -16.
        destValue = -(barFillMinLimit + p * (barFillMaxLimit - barFillMinLimit));
    } else {
        // Beyond the full mark, so the fill keeps moving until it passes it.
        destValue = 0.0f;
    }
    onBarChanged.Invoke();
}

void StreamHintBar::Update() {
    UpdateBarVisuals();
}

void StreamHintBar::UpdateBarVisuals() {
    if (!hintBar)
        return;
    float& x = hintBar->offsetMax.x;
    if (x == destValue)
        return;
    // Backward moves jump at once; forward ones slide. At 20 units a second the 240 units from
    // empty to full take 12 seconds, so the letter can come well after the progress reaches 1.
    if (x > destValue) {
        x = destValue;
    } else if (!hintBarComplete) {
        x = std::min(destValue, x + fillSpeed * Time::deltaTime);
    } else {
        return;
    }
    // HintBarGoal sets hintBarComplete first, which keeps later frames from starting it again.
    if (x >= -barFillMaxLimit && !hintBarComplete)
        goal_ = StartRoutine(HintBarGoal());
}

bool StreamHintBar::DisplayHint() {
    if (!ScreenFlow::OnGameScreen() || LevelSolved())
        return false;
    if (displayNewHint)
        return displayNewHint();
    return GamePanelManager::instance && GamePanelManager::instance->DisplayNewHint();
}

bool StreamHintBar::RevealLetter() {
    if (!DisplayHint())
        return false;
    Log::Info(">>> Chat hint: a letter is shown on request");
    return true;
}

Routine StreamHintBar::HintBarGoal() {
    hintBarComplete = true;
    if (goalCircle)
        goalCircle->SetActive(true);
    onBarChanged.Invoke();
    // With no letter to show, the bar stays full and takes no more progress until ResetBar.
    if (!DisplayHint())
        co_return;
    // One line a hint, so a stream's log tells how the chat earned its letters.
    Log::Info(">>> Chat hint: a letter is shown");
    co_await Seconds(resetDelayAfterHint);
    // Not ResetBar: that stops this very routine.
    if (CanReset())
        EmptyBar();
}

bool StreamHintBar::CanReset() const {
    return GamePanelManager::instance && node()->activeInHierarchy() && !LevelSolved();
}

void StreamHintBar::ResetBar() {
    if (!CanReset())
        return;
    // A routine still waiting from the last hint would otherwise empty the bar again after new
    // progress had been made.
    StopRoutine(goal_);
    EmptyBar();
}

void StreamHintBar::EmptyBar() {
    currentHintProgress = 0.0f;
    hintBarComplete = false;
    if (goalCircle)
        goalCircle->SetActive(false);
    // Target and fill are set together, so the bar is empty at once and Update has nothing to
    // move.
    destValue = -barFillMinLimit;
    if (hintBar)
        hintBar->offsetMax.x = destValue;
    onBarChanged.Invoke();
}

}  // namespace halvory
