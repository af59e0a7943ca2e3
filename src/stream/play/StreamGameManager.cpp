/*
 * Judges chat lines against the answer of the level on screen and keeps the level, session and
 * stored boards in step. Lines come from StreamMerge already trimmed and upper-cased; a right one
 * scores the viewer on all three boards, raises onBoardsChanged and leaves the global board to be
 * written shortly after. OnLevelLoad opens the answer window and moves the answer shown until then
 * into the slot that ScoreLateAnswer reads. The viewer pointers in the level lists belong to
 * StreamMerge::viewers, so a viewer must stay there as long as a list names it.
 */
#include "stream/play/StreamGameManager.h"

#include <algorithm>

#include "content/GameData.h"
#include "content/Level.h"
#include "content/PrefNames.h"
#include "content/ScreenFlow.h"
#include "content/Settings.h"
#include "online/PlayerAnalytics.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/Time.h"
#include "solving/GamePanelManager.h"
#include "stream/play/StreamAutoplayController.h"
#include "stream/play/StreamChatText.h"
#include "stream/play/StreamMerge.h"
#include "stream/play/StreamUI.h"
#include "stream/play/ViewerInfo.h"

namespace halvory {

void StreamGameManager::Awake() {
    PublishInstance(instance, this);
    const Settings& settings = Settings::Active();
    admitingExtraResponsesTime = static_cast<float>(settings.GetInt("stream_extra_answers_ms")) / 1000.0f;
    answerGraceSeconds = settings.GetInt("stream_answer_grace_ms") / 1000.0;
    globalSaveDelay = static_cast<float>(settings.GetInt("stream_board_save_delay_ms")) / 1000.0f;
    streamMerge = node()->GetComponent<StreamMerge>();
    streamUI = node()->GetComponent<StreamUI>();
    // Must be set before LoadGlobalValues, which reads the stored keys relative to this platform.
    boardPlatform = ViewerKey::BoardPlatform();
    LoadGlobalValues();
}

void StreamGameManager::OnDestroy() {
    // Quitting ends here: whatever is not written yet goes now.
    if (IsInvoking(kSaveCall))
        SaveGlobalValues();
    RetractInstance(instance, this);
}

void StreamGameManager::Start() {
    Subscribe();
}

void StreamGameManager::OnEnable() {
    Subscribe();
}

// Only the chat is let go. The level subscription stays, so the shown and previous answers keep up
// with the screen while this is disabled.
void StreamGameManager::OnDisable() {
    chatInput_.Reset();
    chatSubscribed_ = false;
}

void StreamGameManager::Update() {
    // The screens (and with them the level load) may come after this manager.
    if (!levelSubscribed_ || !chatSubscribed_)
        Subscribe();
}

// Called from Start, OnEnable and Update: the two flags keep a repeat from subscribing twice, and
// each half is tried again until its source exists.
void StreamGameManager::Subscribe() {
    if (!streamMerge)
        streamMerge = StreamMerge::instance;
    if (!streamUI)
        streamUI = StreamUI::instance;
    // Without the enabled check, a call on a disabled manager would take back the chat that
    // OnDisable released.
    if (streamMerge && !chatSubscribed_ && IsActiveAndEnabled()) {
        chatInput_ =
            Subscription(streamMerge->callbackOnChatInput,
                         [this](ViewerInfo& viewer, const std::string& text) { OnChatInput(viewer, text); });
        chatSubscribed_ = true;
    }
    if (ScreenFlow::Current() && !levelSubscribed_) {
        levelLoad_ = ScreenFlow::OnLevelLoad([this] { OnLevelLoad(); });
        levelSubscribed_ = true;
    }
}

void StreamGameManager::OnChatInput(ViewerInfo& currentViewer, const std::string& message) {
    GamePanelManager* panel = GamePanelManager::instance;
    // Lines that come while the window is closed, off the game screen or after the solve are
    // dropped whole: they are neither tried as late answers nor passed to the autoplay controller.
    if (!acceptNewAnswers || !panel || !ScreenFlow::OnGameScreen() || panel->justSolved)
        return;
    StreamAutoplayController* afk = StreamAutoplayController::instance;
    // This list lasts for one level load, while viewersWhoGuessedByLevel outlives it. A viewer who
    // answers a replayed level again therefore gets the pop-up, but
    // HasPlayerAlreadyGuessedThisLevel withholds the points.
    const bool alreadyGuessed = std::find(playersWhoJustGuessed.begin(), playersWhoJustGuessed.end(),
                                          currentViewer.key) != playersWhoJustGuessed.end();
    if (!alreadyGuessed) {
        if (afk)
            afk->OnSomeoneChatted(currentViewer.key);
        const std::string& solution = panel->currentCompactedSolution();
        if (!solution.empty() && StreamChatText::Prepared(answer_, solution).Matches(message)) {
            const std::string levelId = panel->currentLevelId();
            // Only the first right answer starts the timer. With 3 seconds and a first answer at
            // 10, one at 12 still counts, and the window closes at 13, not 15.
            if (!IsInvoking(kIgnoreCall))
                Invoke(std::string(kIgnoreCall), admitingExtraResponsesTime, [this] {
                    acceptNewAnswers = false;
                    windowClosedAt_ = Time::realtimeAsDouble;
                });
            if (!HasPlayerAlreadyGuessedThisLevel(currentViewer, levelId)) {
                currentViewer.AddScore(1);
                AddToGuessersLists(currentViewer, levelId);
                AddToGlobalScores(currentViewer, 1);
                Log::Info(">>> Chat winner: " + currentViewer.username + " (" +
                          std::string(Name(currentViewer.platform)) + ")");
            }
            if (streamUI) {
                streamUI->NewPopUp(currentViewer);
                streamUI->UpdateScoreList(StreamingScorePanel::Default);
            }
            playersWhoJustGuessed.push_back(currentViewer.key);
            playersWhoGuessedSomethingToday.insert(currentViewer.key);
            // The set holds distinct keys and is not emptied on a level load, so from the third
            // winner on each newly accepted answer reports again.
            if (playersWhoGuessedSomethingToday.size() > 2) {
                // The report limits how often it sends.
                if (PlayerAnalytics::instance)
                    PlayerAnalytics::instance->SendStreamInfo();
                onStreamInfoDue.Invoke();
            }
            onBoardsChanged.Invoke();
            if (afk)
                afk->OnChatAutosolve(currentViewer.key);
            return;
        }
        // Tried only after the line has failed against the current answer. The viewer is not put
        // into playersWhoJustGuessed, so they can still answer the level on screen.
        if (answerGraceSeconds > 0.0 && ScoreLateAnswer(currentViewer, message))
            return;
    }
    // Wrong guesses, small talk and further lines from someone who has already answered count as
    // one comment each; an accepted answer has returned before this.
    if (afk)
        afk->AccumulateChatOrLikes(currentViewer, 1, 0);
}

std::vector<ViewerInfo*> StreamGameManager::GetCurrentLevelGuessersList() const {
    const Level* level = GameData::instance ? GameData::instance->GetLevel(-1) : nullptr;
    if (!level || level->id.empty())
        return {};
    const auto it = viewersWhoGuessedByLevel.find(level->id);
    return it == viewersWhoGuessedByLevel.end() ? std::vector<ViewerInfo*>{} : it->second;
}

std::vector<ViewerInfo*> StreamGameManager::GetSessionScores() const {
    std::vector<ViewerInfo*> list;
    if (!streamMerge)
        return list;
    for (const auto& [name, viewer] : streamMerge->viewers) {
        if (viewer->currentScore > 0)
            list.push_back(viewer.get());
    }
    // Stable, so equal scores keep the order of the viewers map: 2, 5, 2 becomes 5, 2, 2 with the
    // first 2 still ahead of the other.
    std::stable_sort(list.begin(), list.end(), [](const ViewerInfo* a, const ViewerInfo* b) {
        return a->currentScore > b->currentScore;
    });
    return list;
}

// Compares addresses, not names; this works because StreamMerge hands out the same ViewerInfo for
// the same key.
bool StreamGameManager::HasPlayerAlreadyGuessedThisLevel(const ViewerInfo& viewer,
                                                         std::string_view levelId) const {
    const auto it = viewersWhoGuessedByLevel.find(levelId);
    return it != viewersWhoGuessedByLevel.end() &&
           std::find(it->second.begin(), it->second.end(), &viewer) != it->second.end();
}

void StreamGameManager::AddToGuessersLists(ViewerInfo& viewer, const std::string& levelId) {
    std::vector<ViewerInfo*>& list = viewersWhoGuessedByLevel[levelId];
    if (std::find(list.begin(), list.end(), &viewer) == list.end())
        list.push_back(&viewer);
}

// This also forgets who has scored on a level, so a replay of it can give points again.
void StreamGameManager::RemoveLevelScores() {
    viewersWhoGuessedByLevel.clear();
    onBoardsChanged.Invoke();
}

void StreamGameManager::RemoveSessionScores() {
    if (streamMerge) {
        for (auto& [name, viewer] : streamMerge->viewers)
            viewer->ResetScore();
    }
    onBoardsChanged.Invoke();
}

// Session scores go too. The empty board is written at once, not scheduled, so a crash during the
// save delay cannot bring the old totals back.
void StreamGameManager::RemoveGlobalScores() {
    if (streamMerge) {
        for (auto& [name, viewer] : streamMerge->viewers)
            viewer->ResetScore();
    }
    globalScores.clear();
    SaveGlobalValues();
    onBoardsChanged.Invoke();
}

void StreamGameManager::AddToGlobalScores(const ViewerInfo& guesser, int32_t newPoints) {
    AddToGlobalScores(guesser.key, newPoints);
}

// Raises no event: the judging methods invoke onBoardsChanged themselves once all the boards are
// up to date.
void StreamGameManager::AddToGlobalScores(const std::string& guesserKey, int32_t newPoints) {
    auto it = globalScores.find(guesserKey);
    if (it == globalScores.end()) {
        globalScores.emplace(guesserKey, newPoints);
    } else {
        // A plain + on int32_t would be undefined behaviour once a total passed the limit.
        it->second = StreamScoreText::SaturatingAdd(it->second, newPoints);
    }
    ScheduleGlobalSave();
}

// A pending save is left to run, not pushed back, so steady scoring cannot postpone it for ever.
// With a delay of 1 second, changes at 0, 0.4 and 0.9 share one write at 1.
void StreamGameManager::ScheduleGlobalSave() {
    if (!IsInvoking(kSaveCall))
        Invoke(std::string(kSaveCall), globalSaveDelay, [this] { SaveGlobalValues(); });
}

// Adds the stored points to what the board already holds, so it belongs at wake-up: a second call
// would count them twice.
void StreamGameManager::LoadGlobalValues() {
    const std::string stored = Prefs::GetString(PrefNames::StreamSavedScoreValues);
    for (const auto& [name, points] : StreamScoreText::Parse(stored, boardPlatform)) {
        auto it = globalScores.find(name);
        if (it == globalScores.end()) {
            globalScores.emplace(name, points);
        } else {
            it->second = StreamScoreText::SaturatingAdd(it->second, points);
        }
    }
}

void StreamGameManager::SaveGlobalValues() {
    // A direct save covers whatever the pending one would have written, so that one is dropped.
    CancelInvoke(kSaveCall);
    Prefs::SetString(PrefNames::StreamSavedScoreValues, StreamScoreText::Format(globalScores, boardPlatform));
    Prefs::Save();
}

// Returns true when the line was the previous answer, even if the viewer had already scored on
// that level, so the caller does not count it as ordinary chat.
bool StreamGameManager::ScoreLateAnswer(ViewerInfo& viewer, const std::string& message) {
    // The unattended mode scores only a level's first answer, which a late one never is.
    if (previousSolution_.empty() || ScreenFlow::UnattendedModeOn())
        return false;
    // The moment the viewer is taken to have seen. With a grace of 4, a level change at 100 and a
    // window closed at 98, a line at 101 maps to 97 and counts, while one at 103 maps to 99 and
    // does not. Had the window stayed open, lines before 104 would count.
    const double seenAt = Time::realtimeAsDouble - answerGraceSeconds;
    if (seenAt >= levelChangedAt_ || (previousClosedAt_ >= 0.0 && seenAt >= previousClosedAt_))
        return false;
    // Has its own prepared answer, since sharing answer_ would rebuild it twice for each wrong
    // line.
    if (!StreamChatText::Prepared(lateAnswer_, previousSolution_).Matches(message))
        return false;
    if (!HasPlayerAlreadyGuessedThisLevel(viewer, previousLevelId_)) {
        viewer.AddScore(1);
        AddToGuessersLists(viewer, previousLevelId_);
        AddToGlobalScores(viewer, 1);
        Log::Info(">>> Chat winner of the level before (stream delay): " + viewer.username + " (" +
                  std::string(Name(viewer.platform)) + ")");
        if (streamUI)
            streamUI->UpdateScoreList(StreamingScorePanel::Default);
        onBoardsChanged.Invoke();
    }
    return true;
}

void StreamGameManager::OnLevelLoad() {
    if (GamePanelManager* panel = GamePanelManager::instance) {
        // The shown values move to the previous slot before the panel's new ones overwrite them,
        // so the panel must already hold the new level when this runs.
        previousLevelId_ = std::move(shownLevelId_);
        previousSolution_ = std::move(shownSolution_);
        // Taken before windowClosedAt_ is reset below; it stays -1 if the level changed with its
        // window still open.
        previousClosedAt_ = windowClosedAt_;
        shownLevelId_ = panel->currentLevelId();
        shownSolution_ = panel->currentCompactedSolution();
    }
    levelChangedAt_ = Time::realtimeAsDouble;
    windowClosedAt_ = -1.0;
    // A timer left from the old level would close the new level's window early.
    CancelInvoke(kIgnoreCall);
    acceptNewAnswers = true;
    playersWhoJustGuessed.clear();
}

}  // namespace halvory
