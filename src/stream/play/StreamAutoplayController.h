#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/Routine.h"

namespace halvory {

class Animator;
class CanvasGroup;
class Node;
class StreamHintBar;
class Text;
class ViewerInfo;

// One winner of the current unattended run.
struct RegisteredChatMessage {
    // The viewer key (ViewerKey).
    std::string username;
    int32_t score = 1;
    // Real seconds since start-up of the winner's last win or chat line.
    float lastMessageTime = 0.0f;
};

// The unattended stream mode: the game shows random levels by itself and the chat plays.
// Chat that is not a right answer fills the hint bar; the first right answer wins the
// level, and the next random level follows 5 s later. A panel shows the leading winners, a
// rotating promotion line and the latest chatter.
class StreamAutoplayController : public Behaviour {
public:
    static inline StreamAutoplayController* instance = nullptr;

    // Difficulty range (lowest, highest) of the random levels on each device.
    struct DifficultyRange {
        int32_t x = 0;
        int32_t y = 7;
    };
    DifficultyRange pcAfkDifficultyRange;
    DifficultyRange mobileAfkDifficultyRange;

    static constexpr float kNextLevelDelay = 5.0f;
    static constexpr float kPromotionPeriod = 10.0f;
    static constexpr float kPromotionAfterWin = 5.1f;
    static constexpr float kCommentShownSeconds = 3.0f;
    static constexpr std::string_view kNextLevelCall = "ChangeToNextRandomLevel";
    static constexpr std::string_view kPromotionCall = "ChangePromotionText";
    static constexpr float kLeaveConfirmSeconds = 3.0f;
    static constexpr std::string_view kLeavePromptCall = "HideLeavePrompt";

    // Authored (the layout sets them before the controller wakes).
    StreamHintBar* streamHintBar = nullptr;
    Node* autoplayPanel = nullptr;
    std::vector<Node*> topPlayersSlots;
    Text* promotionText = nullptr;
    Text* receivedCommentText = nullptr;
    Node* gameDefaultKeyboard = nullptr;
    Node* gameButtonArea = nullptr;
    // "Escape again or Leave": asked before the mode ends, so one stray key does not end a stream.
    Node* leavePrompt = nullptr;

    bool initialized = false;
    bool isOnAfkStream = false;
    // The winners of this run, in the order they first won.
    std::vector<RegisteredChatMessage> players;
    float timeToClearScores = 1800.0f;
    std::vector<Text*> topPlayersTexts;
    std::vector<Node*> topPlayersLabels;
    std::vector<Animator*> topPlayersAnims;
    CanvasGroup* receivedCommentCanvasGroup = nullptr;
    std::string promotionTexts[2];
    std::string likeRememberText, promotionWinner, topPlayersTextTemplate, commentReceivedTemplate,
        likeReceivedTemplate;
    int32_t currentPromotionTextIndex = -1;

    // Raised when the winners or the slots change: for the overlay.
    Event<> onWinnersChanged;

    // Switches the mode; the keyboard neither types nor moves while it is on.
    void EnableAutoplayMode(bool enable);
    void OnSomeoneChatted(const std::string& chatterName);
    void OnChatAutosolve(const std::string& winnerName);
    void AccumulateChatOrLikes(const ViewerInfo& viewer, int32_t commentAmount, int32_t likeAmount);
    // Escape or the back button while the mode is on: true when the prompt was on show (leave
    // now); otherwise it shows the prompt for kLeaveConfirmSeconds and answers false.
    bool ConfirmLeave();
    // The prompt's "Leave" button: back to the main screen, which ends the mode.
    void PressLeave();
    // The next random level now; false (nothing done) outside the mode.
    bool SkipLevel();
    bool IsLeavePromptShown() const;

    // Whether the mode is on, without a controller in the scene too.
    static bool IsOn() { return instance && instance->isOnAfkStream; }
    // The entry of that winner, or nullptr.
    const RegisteredChatMessage* FindPlayer(std::string_view name) const;
    // The slots' texts as a viewer reads them (hidden slots give an empty text).
    std::vector<std::string> ShownSlots() const;
    // The slot whose label is shown, or -1.
    int MarkedSlot() const;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void ReadTexts();
    void StartChangingPromotionText(float delay);
    void ChangePromotionText();
    void ClearAfkPlayers();
    void DisplayTop4Players(const RegisteredChatMessage& winner);
    void BounceLastDisplayedPlayer(const std::string& name);
    void ResetTextCommentReceived();
    Routine VanishCommentReceivedText();
    void ChangeToNextRandomLevel();
    RegisteredChatMessage* Player(std::string_view name);
    void InitializeSlots();

    RoutineHandle vanishCommentCr_;
    Subscription langChanged_;
};

}  // namespace halvory
