#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"
#include "stream/play/StreamChatText.h"
#include "stream/play/StreamScoreText.h"

namespace halvory {

class StreamMerge;
class StreamUI;
class ViewerInfo;

// The judge and score keeper of chat play: each chat line is a guess at the level on
// screen; a right one scores on the level board, the session board (each viewer's
// currentScore) and the all-time global board, which is stored between runs.
//
// The answer window of a level opens when the level loads; the first right answer closes
// it admitingExtraResponsesTime seconds later, so near-simultaneous answers still score.
class StreamGameManager : public Behaviour {
public:
    static inline StreamGameManager* instance = nullptr;

    float admitingExtraResponsesTime = 3.0f;
    // Stream delay: a right answer for the level before that arrives this long after the
    // change still counts for it, when the viewer saw that level with its window open.
    double answerGraceSeconds = 0.0;
    // The global board is written this long after a change, so a crash loses at most this
    // much; changes in between are written together.
    float globalSaveDelay = 1.0f;

    StreamMerge* streamMerge = nullptr;
    StreamUI* streamUI = nullptr;
    bool acceptNewAnswers = true;
    // Level id -> who answered it right, in the order of their answers.
    std::map<std::string, std::vector<ViewerInfo*>, std::less<>> viewersWhoGuessedByLevel;
    // Keyed by ViewerKey, as are the two lists below.
    StreamScoreText::Board globalScores;
    std::set<std::string, std::less<>> playersWhoGuessedSomethingToday;
    std::vector<std::string> playersWhoJustGuessed;
    // The platform the board keys without a mark (ViewerKey::BoardPlatform), read at wake-up.
    StreamingPlatform boardPlatform = StreamingPlatform::Twitch;

    // Raised whenever a board changes (a right answer, a clearing, a load): for the panels
    // and the overlay.
    Event<> onBoardsChanged;
    // Raised when the stream is worth reporting (from the third distinct winner of the run).
    Event<> onStreamInfoDue;

    void OnChatInput(ViewerInfo& currentViewer, const std::string& message);

    const StreamScoreText::Board& GetGlobalScores() const { return globalScores; }
    // The level board of the level on screen; empty when there is none.
    std::vector<ViewerInfo*> GetCurrentLevelGuessersList() const;
    // The session board: viewers above 0 points, highest first, ties by name.
    std::vector<ViewerInfo*> GetSessionScores() const;

    void RemoveLevelScores();
    void RemoveSessionScores();
    void RemoveGlobalScores();
    void AddToGlobalScores(const ViewerInfo& guesser, int32_t newPoints);
    // Under a viewer key.
    void AddToGlobalScores(const std::string& guesserKey, int32_t newPoints);

    void LoadGlobalValues();
    // Writes the global board now (and the store to disk).
    void SaveGlobalValues();
    bool IsGlobalSavePending() const { return IsInvoking(kSaveCall); }

    static constexpr std::string_view kIgnoreCall = "IgnoreNewAnswers";
    static constexpr std::string_view kSaveCall = "SaveGlobalValues";

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void OnLevelLoad();
    bool HasPlayerAlreadyGuessedThisLevel(const ViewerInfo& viewer, std::string_view levelId) const;
    void AddToGuessersLists(ViewerInfo& viewer, const std::string& levelId);
    void ScheduleGlobalSave();
    bool ScoreLateAnswer(ViewerInfo& viewer, const std::string& message);
    void Subscribe();

    // The level on screen and the one before, for late answers (realtime clock; -1: open).
    std::string shownLevelId_, shownSolution_, previousLevelId_, previousSolution_;
    double levelChangedAt_ = 0.0, windowClosedAt_ = -1.0, previousClosedAt_ = -1.0;
    // The answers as last judged against, kept ready between chat lines.
    StreamChatText::ChatAnswer answer_, lateAnswer_;

    Subscription chatInput_;
    Subscription levelLoad_;
    bool chatSubscribed_ = false;
    bool levelSubscribed_ = false;
};

}  // namespace halvory
