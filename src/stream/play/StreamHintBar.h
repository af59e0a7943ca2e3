#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/Routine.h"

namespace halvory {

class Node;
class RectTransform;

// The unattended mode's hint bar: chat activity fills it, and each time it is full one
// letter of the answer is revealed. Activity is counted in one-minute buckets (six at
// most); a comment or like is worth more while the chat is quiet, so a hint comes about
// every estimatedSecondsPerChatHint seconds at the chat's own average pace.
class StreamHintBar : public Behaviour {
public:
    // Authored.
    RectTransform* hintBar = nullptr;  // the fill: its right offset runs -min (empty) .. -max (full)
    Node* goalCircle = nullptr;
    float barFillMinLimit = 256.0f;
    float barFillMaxLimit = 16.0f;
    float minCommentsToGetHint = 10.0f;
    float minLikesToGetHint = 100.0f;
    int32_t estimatedSecondsPerChatHint = 10;
    // Layout units per second the fill moves forward.
    float fillSpeed = 20.0f;
    float resetDelayAfterHint = 3.0f;

    bool hintBarComplete = false;
    float currentHintProgress = 0.0f;
    int32_t lastMinuteAverageCommentsAndLikes = -1;
    std::vector<int32_t> averageComments;
    std::vector<int32_t> averageLikes;
    float commentHintMultiplier = 0.0f;
    float likeHintMultiplier = 0.0f;
    float destValue = 0.0f;

    // The wall-clock minute (0-59); tests set their own.
    std::function<int32_t()> currentMinute;
    // Reveals one letter; true when it did. Unset: the answer panel's hint, which keeps the
    // last hidden letter for the chat.
    std::function<bool()> displayNewHint;

    // Raised when the fill's target or the bar's state changes: for the overlay.
    Event<> onBarChanged;

    void ReceiveCommentAndLikeToRevealHint(int32_t newComments, int32_t newLikes);
    void ResetBar();
    // One letter now, as a full bar gives (a moderator's !hint, the control endpoint); true
    // when one was shown.
    bool RevealLetter();
    // The fill's right offset now.
    float FillOffset() const;

    static constexpr int kMaxBuckets = 6;
    static constexpr int kAveragedBuckets = 5;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;

private:
    void AddCommentAndLikeToAverage(int32_t comments, int32_t likes);
    void CalculateCommentAndLikeMultipliers();
    void UpdateBarVisuals();
    Routine HintBarGoal();
    bool DisplayHint();
    bool LevelSolved() const;
    bool CanReset() const;
    void EmptyBar();

    RoutineHandle goal_;
    Subscription levelLoad_;
    bool levelSubscribed_ = false;
};

}  // namespace halvory
