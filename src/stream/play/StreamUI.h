#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "connectors/StreamManager.h"
#include "connectors/StreamTypes.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

class CanvasGroup;
class InputField;
class Node;
class StreamGameManager;
class StreamMerge;
class StreamPopUpBoxTimer;
class StreamSingleScoreUI;
class Text;
class ViewerInfo;

enum class StreamingPanel : int32_t { None = 0, Login = 1, Scores = 2, PopUps = 3 };
enum class StreamingScorePanel : int32_t { Default = 0, Level = 1, Session = 2, Global = 3 };
enum class LoginButtonState : int32_t { Unpressed = 0, Connecting = 1, Connected = 2, Error = 3 };

// The streamer's panels: the login panel (type the channel, connect), the score panel with
// the level, session and global boards, and the column of winner pop-ups shown during play.
// Login and scores count as pop-ups for the screen driver (one pop-up at a time).
//
// Sections: panels; login; connection reports; score panel; pop-ups.
class StreamUI : public Behaviour {
public:
    static inline StreamUI* instance = nullptr;

    static constexpr int scoresShownLimit = 100;
    static constexpr float secondsInScreen = 3600.0f;
    static constexpr int kLoginLooks = 5;
    static constexpr float kPopUpsFadeSeconds = 0.3f;
    // Just under the top bar (Theme::kTopBarHeight).
    static constexpr float kPopUpsTop = 170.0f;

    StreamMerge* streamMerge = nullptr;
    StreamGameManager* streamGameManager = nullptr;

    // Authored (the layout sets them before the panels wake).
    Node* bgPanel = nullptr;
    // Everything the panels draw; off while no panel is open and no connection was made.
    Node* mainCanvas = nullptr;
    Node* streamAccessBtn = nullptr;
    Text* loginHeader = nullptr;
    Text* loginDesc = nullptr;
    Node* loginPanel = nullptr;
    InputField* usernameInput = nullptr;
    // The connect button's looks: 0 text too short, 1 ready, 2 connecting, 3 connected, 4 error.
    std::array<Node*, kLoginLooks> loginButtons{};
    Text* errorWarning = nullptr;
    // What the connection is doing now ("Reconnecting in 8 s…"), under the connect button.
    Text* statusLine = nullptr;
    // Shown while a connection is made, up or being brought back.
    Node* disconnectButton = nullptr;
    Node* addAnotherButton = nullptr;  // shown while a platform is connected
    // While more than one connection is listed they show here, one a row, instead of on the
    // status line: what each is doing, why it retries or failed, and a button dropping it.
    static constexpr std::size_t kConnectionRows = 4;
    struct ConnectionRow {
        Node* node = nullptr;
        Text* text = nullptr;
        Text* reason = nullptr;
    };
    std::array<ConnectionRow, kConnectionRows> connectionRows{};
    // Places the login panel's parts around the rows on show.
    std::function<void()> fitLogin;
    Node* scoresPanel = nullptr;
    Node* scoresContainer = nullptr;
    std::function<StreamSingleScoreUI*(Node* container)> rowTemplate;
    Text* scoresHeader = nullptr;
    // Shown while the board on show has no rows.
    Node* emptyNote = nullptr;
    std::array<Node*, 3> scoreButtonHighlight{};
    Node* popUpsPanel = nullptr;
    Node* popUpsParent = nullptr;
    Node* popUpsTimer = nullptr;
    // Fades the column out when its level leaves the screen.
    CanvasGroup* popUpsGroup = nullptr;

    StreamingPanel currentStreamingPanel = StreamingPanel::None;
    StreamingScorePanel currentScorePanel = StreamingScorePanel::Level;
    bool hasBeenConnectedAnyTime = false;
    bool popUpSystemEnabled = true;
    std::vector<StreamSingleScoreUI*> scoreMinipanels;
    std::vector<StreamPopUpBoxTimer*> streamPopUpBoxTimers;
    std::string popUpTextTemplate;

    // Buttons.
    void PressOpenStreamingConfig();
    void PressOpenStreamingScores();
    void PressOpenStreamingScoresFromGlobalButton();
    void PressClose();
    void OnInputChange();
    void PressConnect();
    // Ends the connection and any retrying: the one way, besides a new connect, to stop it.
    void PressDisconnect();
    // Connects the typed address beside the platforms already connected.
    void PressAddAnother();
    // Ends (or forgets the failure of) the connection on that row only.
    void PressDropConnection(std::size_t row);
    void PressChangeScorePanel(int scorePanelIndex);
    void PressClearCurrentScoreList();

    // For the other parts.
    void ChangePanel(StreamingPanel newPanel);
    void ClosePopUps();
    void UpdateScoreList(StreamingScorePanel newScorePanel);
    void NewPopUp(const ViewerInfo& currentViewer);
    void EnablePopUpSystem(bool enable);
    void DisableAllPopUps();
    void DisablePopUpsTimer();
    // The pop-up column starts below this canvas height (the health line's bottom), and never
    // over the top bar.
    void KeepPopUpsBelow(float canvasY);
    void OnConnection(StreamingPlatform platform, ConnectionState connectionState,
                      const std::string& extraInfo);
    void UpdateLoginButton(LoginButtonState state);

    // A board row: the name (markup already safe) and the points, in the language's plural form.
    static std::string ScoreLine(const std::string& name, int score);

    // The status line for the connection on show, now (empty when there is none).
    std::string StatusText(double now) const;
    // A connection's row: its line and the reason under it (empty unless retrying or failed).
    static std::pair<std::string, std::string> RowTexts(const StreamManager::ConnectionView& view,
                                                        double now);

    // The look of the connect button on show (0..4), or -1.
    int ShownLoginLook() const;
    // Rows shown now, in order.
    std::vector<StreamSingleScoreUI*> ShownRows() const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

private:
    void SubscribeToHub();
    bool AnyPopUpShown() const;
    void SetUpLoginPanel();
    void ReadTexts();
    void ShowLevelList();
    void ShowSessionList();
    void ShowGlobalList();
    // Makes rows up to `needed` (never more than the limit allows) and hides the rest;
    // returns how many can be filled.
    std::size_t PrepareRows(std::size_t needed);
    void FindCompanions();
    Routine DeactivateInputNextFrame();
    // Shows what the hub is doing already (a --connect made before the panels existed).
    void AdoptHubState();
    void RefreshStatus();
    // The error line and the connect button's look for what is connected now; `lastFailure`
    // shows a lone failed connection's reason instead of a fresh panel.
    void ShowConnectionLook(bool lastFailure);
    bool listed_ = false;
    std::array<StreamingPlatform, kConnectionRows> rowPlatforms_{};
    std::string fitShown_;

    float sinceStatus_ = 0.0f;
    std::string statusShown_;

    Subscription connected_;
    StreamManager* subscribedHub_ = nullptr;
    Subscription langChanged_;
    Subscription levelLoad_;
    // The pop-ups belong to the level they were won on: off the game screen they fade out.
    void FadeOutPopUpsOffTheLevel();
    bool fadingPopUps_ = false;
};

}  // namespace halvory
