/*
 * Drives the stream panels: login, score boards and winner pop-ups. ChangePanel decides which one
 * is visible and records it in currentStreamingPanel, which the other methods test before they
 * draw or play sounds. The hub's reports arrive in OnConnection, through a subscription that Start
 * tries first and Update keeps trying; RefreshStatus then redraws the status, and does so again as
 * each quarter second builds up, for the retry countdown. Score rows are filled on request by
 * UpdateScoreList and reused between the boards.
 */
#include "stream/play/StreamUI.h"

#include <algorithm>
#include <cmath>

#include "connectors/StreamManager.h"
#include "content/ExtensionMethods.h"
#include "content/GameData.h"
#include "content/Level.h"
#include "content/PrefNames.h"
#include "content/ScreenFlow.h"
#include "content/Settings.h"
#include "content/TextLookup.h"
#include "device/AudioManager.h"
#include "device/SteamBridge.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/Time.h"
#include "platform/scene/CanvasGroup.h"
#include "platform/scene/InputField.h"
#include "platform/scene/Text.h"
#include "platform/text/CaseMap.h"
#include "platform/text/Format.h"
#include "platform/text/Utf8.h"
#include "stream/play/StreamChatText.h"
#include "stream/play/StreamGameManager.h"
#include "stream/play/StreamMerge.h"
#include "stream/play/StreamWidgets.h"
#include "stream/play/ViewerInfo.h"

namespace halvory {
namespace {

// Nodes that are not set are passed over, and SetActive is called only on a change, so this can
// run at each refresh.
void Show(Node* node, bool show) {
    if (node && node->activeSelf() != show)
        node->SetActive(show);
}

std::string Localised(std::string_view id) {
    return TextLookup::GetText(id);
}

bool IsConnected() {
    return StreamManager::instance && StreamManager::instance->IsConnectedToAnyStream();
}

// The connector that is not disconnected, if any (the hub keeps at most one).
const StreamConnector* ActiveConnector() {
    if (!StreamManager::instance)
        return nullptr;
    for (const StreamConnector* c : StreamManager::instance->Connectors()) {
        if (c->currentConnectionState != ConnectionState::Disconnected)
            return c;
    }
    return nullptr;
}

// Takes a plain function pointer, so a lambda passed here cannot capture anything. Without a hub
// the answer is false.
bool AnyConnector(bool (*test)(const StreamConnector&)) {
    if (!StreamManager::instance)
        return false;
    for (const StreamConnector* c : StreamManager::instance->Connectors()) {
        if (test(*c))
            return true;
    }
    return false;
}

bool AnyConnected() {
    return AnyConnector([](const StreamConnector& c) { return c.IsConnected(); });
}

std::vector<StreamManager::ConnectionView> Listed() {
    return StreamManager::instance ? StreamManager::instance->Connections()
                                   : std::vector<StreamManager::ConnectionView>{};
}

// A stream is on while connected and while its link is being brought back: the boards and
// the pop-ups stay within reach.
bool StreamOn() {
    return IsConnected() || AnyConnector([](const StreamConnector& c) { return c.IsRetrying(); });
}

// The reason is part of the text's id: "NoBridge" reads "StreamError_NoBridge". A reason whose
// text comes back empty shows the unknown-error text instead.
std::string ErrorText(const std::string& reason) {
    std::string message = Localised("StreamError_" + reason);
    if (reason == "NoBridge")  // names the address the game tried
        message = Format(message, Settings::Active().GetString("tiktok_bridge_url"));
    return message.empty() ? Localised("StreamError_Unknown") : message;
}

void ReportPopUp(bool opening, PopUpPanels popUp) {
    if (IScreenFlow* screens = ScreenFlow::Current())
        screens->OnPopUpEnableChange(opening, popUp);
}

}  // namespace

// ---- Panels --------------------------------------------------------------------------------

void StreamUI::Awake() {
    PublishInstance(instance, this);
}

void StreamUI::OnDestroy() {
    RetractInstance(instance, this);
}

// Looks up only what is still missing, so a pointer set earlier is kept. The score methods call it
// again because a companion may not have existed yet at Start.
void StreamUI::FindCompanions() {
    if (!streamMerge)
        streamMerge = StreamMerge::instance;
    if (!streamGameManager)
        streamGameManager = StreamGameManager::instance;
}

void StreamUI::Start() {
    FindCompanions();
    // The boxes are gathered before DisableAllPopUps below, which walks this list. The loop ends
    // at the first index that has no child.
    if (popUpsParent) {
        streamPopUpBoxTimers.clear();
        for (std::size_t i = 0; Node* child = popUpsParent->GetChild(i); ++i) {
            if (auto* box = child->GetComponent<StreamPopUpBoxTimer>())
                streamPopUpBoxTimers.push_back(box);
        }
    }
    DisableAllPopUps();
    // Runs before SubscribeToHub, which may adopt a live connection and open the pop-ups; the
    // other way round, the panel would be set twice.
    ChangePanel(StreamingPanel::None);
    SubscribeToHub();
    Show(streamAccessBtn, false);
    langChanged_ = TextLookup::OnLanguageChange([this] {
        ReadTexts();
        if (currentStreamingPanel == StreamingPanel::Login) {
            if (loginHeader)
                loginHeader->SetText(Localised("Stream_LoginHeader"));
            if (loginDesc)
                loginDesc->SetText(Localised("Stream_LoginDesc"));
        }
        // Does nothing unless the score panel is open, and Default keeps the board on show, so
        // this only redraws it in the new language.
        UpdateScoreList(StreamingScorePanel::Default);
    });
    levelLoad_ = ScreenFlow::OnLevelLoad([this] {
        DisableAllPopUps();
        DisablePopUpsTimer();
    });
    Show(popUpsTimer, false);
    ReadTexts();
}

// Cheap enough for each frame: it returns at once while there is no hub or the hub is the one
// already subscribed to. A different hub object replaces the old subscription.
void StreamUI::SubscribeToHub() {
    StreamManager* hub = StreamManager::instance;
    if (!hub || hub == subscribedHub_)
        return;
    subscribedHub_ = hub;
    connected_ = Subscription(hub->callbackOnConnected,
                              [this](StreamingPlatform platform, ConnectionState state, std::string info) {
                                  OnConnection(platform, state, info);
                              });
    // Reports raised before the subscription were not heard here, so the present state is read
    // from the hub.
    AdoptHubState();
}

// Replays the state of each live connector through OnConnection, as if it had just been reported.
// With no live connector it leaves the panels as they are.
void StreamUI::AdoptHubState() {
    if (!ActiveConnector())
        return;
    if (usernameInput && !StreamManager::instance->CurrentAddress().empty())
        usernameInput->SetTextWithoutNotify(StreamManager::instance->CurrentAddress());
    for (const StreamConnector* c : StreamManager::instance->Connectors()) {
        if (c->currentConnectionState == ConnectionState::Disconnected)
            continue;
        // OnConnection turns the text of a Reconnecting report into an error message, so a
        // retrying connector must hand over its reason and not its channel.
        const std::string text =
            c->IsRetrying() ? std::string(Name(c->RetryReason())) : c->requestedChannel();
        OnConnection(c->platform(), c->currentConnectionState, text);
    }
}

void StreamUI::Update() {
    // The hub may come after the panels.
    SubscribeToHub();
    FadeOutPopUpsOffTheLevel();
    // The retry countdown moves on by itself.
    sinceStatus_ += Time::unscaledDeltaTime;
    if (sinceStatus_ >= 0.25f)
        RefreshStatus();
}

// The line for a single connection, taken from the first connector that is not disconnected; empty
// when there is none. now must be on the same clock as NextRetryAt, which is
// Time::realtimeAsDouble in RefreshStatus.
std::string StreamUI::StatusText(double now) const {
    const StreamConnector* c = ActiveConnector();
    if (!c)
        return {};
    const std::string address = StreamManager::instance->CurrentAddress().empty()
                                    ? c->requestedChannel()
                                    : StreamManager::instance->CurrentAddress();
    switch (c->currentConnectionState) {
        case ConnectionState::Connecting:
            return FormatArgs(Localised("Stream_StatusConnecting"), {address});
        case ConnectionState::Connected:
            return FormatArgs(Localised(c->Recovered() ? "Stream_StatusRecovered" : "Stream_StatusConnected"),
                              {address});
        case ConnectionState::Reconnecting: {
            const double left = c->NextRetryAt() - now;
            if (left <= 0.0)
                return Localised("Stream_StatusReconnectingNow");
            // Rounded up, so that 3.2 seconds left reads 4 and 0.4 reads 1; a zero is not shown,
            // as the text above takes over from there.
            return FormatArgs(Localised("Stream_StatusReconnecting"),
                              {std::to_string(static_cast<long long>(std::ceil(left)))});
        }
        case ConnectionState::Disconnected:
            break;
    }
    return {};
}

// Returns the row's line and its reason. An empty reason marks a row without a second line, which
// RefreshStatus counts when it works out the layout. A disconnected entry leaves the switch and
// gets the failure text.
std::pair<std::string, std::string> StreamUI::RowTexts(const StreamManager::ConnectionView& view,
                                                       double now) {
    const std::string& address = view.address;
    switch (view.state) {
        case ConnectionState::Connecting:
            return {FormatArgs(Localised("Stream_RowConnecting"), {address}), {}};
        case ConnectionState::Connected:
            return {FormatArgs(Localised(view.recovered ? "Stream_RowRecovered" : "Stream_RowConnected"),
                               {address}),
                    {}};
        case ConnectionState::Reconnecting: {
            const double left = view.nextRetryAt - now;
            std::string line =
                left <= 0.0 ? FormatArgs(Localised("Stream_RowReconnectingNow"), {address})
                            : FormatArgs(Localised("Stream_RowReconnecting"),
                                         {address, std::to_string(static_cast<long long>(std::ceil(left)))});
            return {std::move(line), ErrorText(view.reason)};
        }
        case ConnectionState::Disconnected:
            break;
    }
    return {FormatArgs(Localised("Stream_RowFailed"), {address}), ErrorText(view.reason)};
}

// Two or more connections are shown as rows, fewer as the single status line. Texts are compared
// before they are set, so a refresh that changes nothing leaves them alone.
void StreamUI::RefreshStatus() {
    sinceStatus_ = 0.0f;
    const double now = Time::realtimeAsDouble;
    const std::vector<StreamManager::ConnectionView> views = Listed();
    const bool listed = views.size() > 1;
    // Crossing between line and rows changes who shows the errors. Passing true lets a failed
    // connection that is left alone in the list show its reason on the error line.
    if (listed != listed_) {
        listed_ = listed;
        ShowConnectionLook(true);
    }
    // Disconnecting is offered from the first attempt on, while retries run too; adding another
    // needs one connection that is up.
    Show(disconnectButton, ActiveConnector() != nullptr);
    Show(addAnotherButton, AnyConnected());
    // The shape of the rows (how many, which with a reason) and of the error line.
    std::string fit(listed ? "rows" : "line");
    for (std::size_t i = 0; i < kConnectionRows; ++i) {
        ConnectionRow& row = connectionRows[i];
        const bool shown = listed && i < views.size();
        Show(row.node, shown);
        if (!shown || !row.text || !row.reason)
            continue;
        // Remembers which platform this row stands for, since PressDropConnection is given only
        // the row's number.
        rowPlatforms_[i] = views[i].platform;
        auto [line, reason] = RowTexts(views[i], now);
        if (row.text->text() != line)
            row.text->SetText(line);
        if (row.reason->text() != reason)
            row.reason->SetText(reason);
        fit += reason.empty() ? '1' : '2';
    }
    fit += errorWarning && !errorWarning->text().empty() ? "e" : "";
    // A ticking countdown changes the words but not the signature, so the login panel is not laid
    // out again for it. While fitLogin is not set, fitShown_ stays as it was, and the first
    // refresh after it is set still lays the panel out.
    if (fit != fitShown_ && fitLogin) {
        fitShown_ = fit;
        fitLogin();
    }
    const std::string text = listed ? std::string() : StatusText(now);
    Show(statusLine ? statusLine->node() : nullptr, !listed);
    // The text is empty while rows are shown, so going back to the single line counts as a change
    // and writes it again.
    if (text == statusShown_)
        return;
    statusShown_ = text;
    if (statusLine)
        statusLine->SetText(text);
}

bool StreamUI::AnyPopUpShown() const {
    for (const StreamPopUpBoxTimer* box : streamPopUpBoxTimers)
        if (box->IsShown())
            return true;
    return false;
}

// Called each frame. A fade starts only off the game screen with a pop-up visible; once begun it
// runs to its end, even if a level comes back meanwhile, unless DisableAllPopUps cuts it short.
// Without popUpsGroup there is nothing to fade and the boxes are hidden at once.
void StreamUI::FadeOutPopUpsOffTheLevel() {
    const bool onLevel = ScreenFlow::OnGameScreen();
    if (!fadingPopUps_) {
        if (onLevel || !popUpsPanel || !popUpsPanel->activeInHierarchy() || !AnyPopUpShown())
            return;
        fadingPopUps_ = true;
    }
    // The fading column lets every click through to the screen beneath.
    if (popUpsGroup) {
        popUpsGroup->blocksRaycasts = false;
        // A full fade takes kPopUpsFadeSeconds of unscaled time. The clamp makes alpha land on
        // exactly 0, which is what lets the check below pass.
        popUpsGroup->alpha =
            std::max(0.0f, popUpsGroup->alpha - Time::unscaledDeltaTime / kPopUpsFadeSeconds);
        if (popUpsGroup->alpha > 0.0f)
            return;
    }
    // Also puts alpha and clicks back for the next pop-up and clears fadingPopUps_.
    DisableAllPopUps();
    DisablePopUpsTimer();
}

// The template is kept so that NewPopUp need not look it up for each winner; it has to be read
// again when the language changes.
void StreamUI::ReadTexts() {
    popUpTextTemplate = Localised("Stream_PopUpWinner");
}

// None and PopUps are the same request, to leave the open panel, and the stream decides the
// result: closing the login panel while connected gives PopUps, and without a stream None.
void StreamUI::ChangePanel(StreamingPanel newPanel) {
    if (newPanel == StreamingPanel::None || newPanel == StreamingPanel::PopUps)
        newPanel = StreamOn() ? StreamingPanel::PopUps : StreamingPanel::None;
    currentStreamingPanel = newPanel;
    // After the first connection the canvas stays on, even with no panel to show.
    Show(mainCanvas, newPanel != StreamingPanel::None || hasBeenConnectedAnyTime);
    Show(bgPanel, newPanel == StreamingPanel::Login || newPanel == StreamingPanel::Scores);
    Show(loginPanel, newPanel == StreamingPanel::Login);
    Show(scoresPanel, newPanel == StreamingPanel::Scores);
    Show(popUpsPanel, newPanel == StreamingPanel::PopUps);
    // Filled after the Show calls above, because UpdateScoreList returns early unless the scores
    // panel is already active and current.
    if (newPanel == StreamingPanel::Login) {
        SetUpLoginPanel();
        ReportPopUp(true, PopUpPanels::StreamLogin);
    } else if (newPanel == StreamingPanel::Scores) {
        UpdateScoreList(StreamingScorePanel::Default);
        ReportPopUp(true, PopUpPanels::StreamScores);
    }
}

void StreamUI::ClosePopUps() {
    if (currentStreamingPanel == StreamingPanel::None)
        return;
    // Closing a panel never touches the connection: a reconnect under way goes on.
    ChangePanel(StreamingPanel::None);
    // The panel that was open is no longer known here, so both are reported as closed.
    ReportPopUp(false, PopUpPanels::StreamLogin);
    ReportPopUp(false, PopUpPanels::StreamScores);
}

void StreamUI::PressOpenStreamingConfig() {
    ChangePanel(StreamingPanel::Login);
    AudioManager::Play(SoundId::Click);
}

void StreamUI::PressOpenStreamingScores() {
    if (!StreamOn()) {
        // Without a stream the login panel opens instead. It plays the click itself, hence the
        // return.
        PressOpenStreamingConfig();
        return;
    }
    ChangePanel(StreamingPanel::Scores);
    AudioManager::Play(SoundId::Click);
}

void StreamUI::PressOpenStreamingScoresFromGlobalButton() {
    if (!StreamOn()) {
        PressOpenStreamingConfig();
        return;
    }
    // Set directly, before the panel opens: UpdateScoreList would drop the request while the panel
    // is closed, and ChangePanel then draws with Default, which keeps this choice.
    currentScorePanel = StreamingScorePanel::Session;
    ChangePanel(StreamingPanel::Scores);
    AudioManager::Play(SoundId::Click);
}

void StreamUI::PressClose() {
    ClosePopUps();
    AudioManager::Play(SoundId::Click);
}

// ---- Login ---------------------------------------------------------------------------------

void StreamUI::SetUpLoginPanel() {
    if (loginHeader)
        loginHeader->SetText(Localised("Stream_LoginHeader"));
    if (loginDesc)
        loginDesc->SetText(Localised("Stream_LoginDesc"));
    // The connection on show keeps its address, state and reason; else the last address.
    const StreamConnector* active = ActiveConnector();
    const std::string current = StreamManager::instance ? StreamManager::instance->CurrentAddress() : "";
    // Filled without a change event: if one reached OnInputChange, it would clear the error line
    // and reset the button.
    if (usernameInput)
        usernameInput->SetTextWithoutNotify(
            active && !current.empty() ? current : Prefs::GetString(PrefNames::LastLoggedStreamUsername));
    // False, so that opening the panel does not bring back the reason of a connection that is
    // over. The look comes before the refresh, because the layout signature takes in the error
    // line.
    ShowConnectionLook(false);
    RefreshStatus();
}

// Sets the error line and the login button from the present connections. lastFailure says whether
// a single listed connection that is down still shows its reason or the button goes back to its
// idle look.
void StreamUI::ShowConnectionLook(bool lastFailure) {
    const std::vector<StreamManager::ConnectionView> views = Listed();
    if (views.size() > 1) {
        // Each row says how its connection is doing; the button sums them up.
        if (errorWarning)
            errorWarning->SetText("");
        auto any = [&](ConnectionState state) {
            return std::any_of(views.begin(), views.end(),
                               [state](const StreamManager::ConnectionView& v) { return v.state == state; });
        };
        // The best state wins: with one connection up and another retrying, the button reads
        // Connected. Error is left for when none is up or connecting.
        if (any(ConnectionState::Connected))
            UpdateLoginButton(LoginButtonState::Connected);
        else if (any(ConnectionState::Connecting))
            UpdateLoginButton(LoginButtonState::Connecting);
        else
            UpdateLoginButton(LoginButtonState::Error);
        return;
    }
    const StreamConnector* active = ActiveConnector();
    if (!active && lastFailure && views.size() == 1) {
        if (errorWarning)
            errorWarning->SetText(ErrorText(views.front().reason));
        UpdateLoginButton(LoginButtonState::Error);
        return;
    }
    if (errorWarning)
        errorWarning->SetText(
            active && active->IsRetrying() ? ErrorText(std::string(Name(active->RetryReason()))) : "");
    // ActiveConnector never returns a disconnected connector, so once connected and retrying are
    // ruled out, the last branch is a first attempt under way.
    if (!active)
        UpdateLoginButton(LoginButtonState::Unpressed);
    else if (active->IsConnected())
        UpdateLoginButton(LoginButtonState::Connected);
    else if (active->IsRetrying())
        UpdateLoginButton(LoginButtonState::Error);
    else
        UpdateLoginButton(LoginButtonState::Connecting);
}

// An edited address makes the old error and look stale. The button goes back to whichever idle
// look the new length allows.
void StreamUI::OnInputChange() {
    if (errorWarning)
        errorWarning->SetText("");
    UpdateLoginButton(LoginButtonState::Unpressed);
}

// Shows exactly one of the looks: 0 for an address too short, 1 ready to connect, 2 connecting, 3
// connected, 4 error.
void StreamUI::UpdateLoginButton(LoginButtonState state) {
    int index = 0;
    switch (state) {
        case LoginButtonState::Unpressed: {
            // Counted in code points and not bytes: "é" takes two bytes in UTF-8 but is one
            // character, so it stays at look 0, while "ab" gives look 1. PressConnect and
            // PressAddAnother use the same limit.
            const std::size_t length = usernameInput ? CodePointLength(usernameInput->text()) : 0;
            index = length > 1 ? 1 : 0;
            break;
        }
        case LoginButtonState::Connecting:
            index = 2;
            break;
        case LoginButtonState::Connected:
            index = 3;
            break;
        case LoginButtonState::Error:
            index = 4;
            break;
    }
    for (int i = 0; i < kLoginLooks; ++i)
        Show(loginButtons[static_cast<std::size_t>(i)], i == index);
    // The field is locked only while connecting; after an error or during retries the address can
    // be edited.
    if (usernameInput)
        usernameInput->interactable = index != 2;
}

// Read from the nodes themselves, as the look is not stored anywhere else here. Returns -1 when no
// look is active.
int StreamUI::ShownLoginLook() const {
    for (int i = 0; i < kLoginLooks; ++i) {
        const Node* look = loginButtons[static_cast<std::size_t>(i)];
        if (look && look->activeSelf())
            return i;
    }
    return -1;
}

void StreamUI::PressConnect() {
    if (!usernameInput || CodePointLength(usernameInput->text()) <= 1)
        return;
    // Without a hub the text stays as typed.
    std::string normalised = usernameInput->text();
    if (StreamManager::instance)
        normalised = StreamManager::instance->ParseUrlToDefaults(normalised);
    usernameInput->SetTextWithoutNotify(normalised);
    // Showing the start of a long address: the field is touched once, then let go.
    usernameInput->ActivateInputField();
    StartRoutine(DeactivateInputNextFrame());
    if (errorWarning)
        errorWarning->SetText("");
    // Set before ConnectToUrl, so that a report raised during that call has the last word on the
    // button.
    UpdateLoginButton(LoginButtonState::Connecting);
    if (StreamManager::instance)
        StreamManager::instance->ConnectToUrl(normalised);
    AudioManager::Play(SoundId::Click);
}

// Like PressConnect, but it goes through AddConnection and leaves the button alone, since that
// look speaks for the connections already there; OnConnection updates it when a report comes.
void StreamUI::PressAddAnother() {
    if (!usernameInput || CodePointLength(usernameInput->text()) <= 1 || !StreamManager::instance)
        return;
    const std::string normalised = StreamManager::instance->ParseUrlToDefaults(usernameInput->text());
    usernameInput->SetTextWithoutNotify(normalised);
    if (errorWarning)
        errorWarning->SetText("");
    StreamManager::instance->AddConnection(normalised);
    AudioManager::Play(SoundId::Click);
}

void StreamUI::PressDropConnection(std::size_t row) {
    if (row >= kConnectionRows || !listed_ || !StreamManager::instance)
        return;
    // A hidden row may still hold the platform of an earlier connection in rowPlatforms_, so only
    // a row on show may be dropped.
    const ConnectionRow& shown = connectionRows[row];
    if (!shown.node || !shown.node->activeSelf())
        return;
    StreamManager::instance->DisconnectFrom(rowPlatforms_[row]);
    // Refreshed at once, without waiting for the next quarter second, so the rows match the list
    // before another press.
    RefreshStatus();
    AudioManager::Play(SoundId::Click);
}

void StreamUI::PressDisconnect() {
    if (StreamManager::instance)
        StreamManager::instance->DisconnectFromAll();
    UpdateLoginButton(LoginButtonState::Unpressed);
    RefreshStatus();
    AudioManager::Play(SoundId::Click);
}

// The field is checked again after the wait, because it is read in a later frame than the one that
// started the routine.
Routine StreamUI::DeactivateInputNextFrame() {
    co_await NextFrame();
    if (usernameInput)
        usernameInput->DeactivateInputField();
}

// ---- Connection reports --------------------------------------------------------------------

void StreamUI::OnConnection(StreamingPlatform, ConnectionState connectionState,
                            const std::string& extraInfo) {
    // The failure and success sounds play only with the login panel open, so a connection that
    // drops or comes up during play makes no noise.
    const bool loginShown = currentStreamingPanel == StreamingPanel::Login;
    switch (connectionState) {
        case ConnectionState::Disconnected: {
            // A disconnect that was asked for is no error: no message and no sound. Case is
            // ignored in the comparison.
            if (ToLower(extraInfo) == "manual") {
                if (errorWarning)
                    errorWarning->SetText("");
                // A panel showing the stream's boards has nothing left to show.
                if (currentStreamingPanel == StreamingPanel::PopUps)
                    ChangePanel(StreamingPanel::None);
                break;
            }
            if (errorWarning)
                errorWarning->SetText(ErrorText(extraInfo));
            if (loginShown)
                AudioManager::Play(SoundId::ConnectionError);
            UpdateLoginButton(LoginButtonState::Error);
            // If another connection is still on, ChangePanel turns None back into PopUps, so the
            // pop-ups close only with the last stream.
            if (currentStreamingPanel == StreamingPanel::PopUps)
                ChangePanel(StreamingPanel::None);
            break;
        }
        case ConnectionState::Connected:
            // Set before ChangePanel below, which reads it to decide whether the canvas stays on.
            hasBeenConnectedAnyTime = true;
            // The address connected to, not the field: it may have been edited (or be empty,
            // with --connect) while the channel took its time to answer.
            if (StreamManager::instance && !StreamManager::instance->CurrentAddress().empty())
                Prefs::SetString(PrefNames::LastLoggedStreamUsername,
                                 StreamManager::instance->CurrentAddress());
            Prefs::Save();
            if (errorWarning)
                errorWarning->SetText("");
            UpdateLoginButton(LoginButtonState::Connected);
            if (loginShown)
                AudioManager::Play(SoundId::ConnectionSuccess);
            Show(streamAccessBtn, true);
            if (SteamBridge::SharedInstance)
                SteamBridge::SharedInstance->SetAchievement("achievement_1stream");
            // Pop-ups show from now on, unless a panel is open.
            if (currentStreamingPanel == StreamingPanel::None)
                ChangePanel(StreamingPanel::PopUps);
            break;
        case ConnectionState::Reconnecting:
            // The reason in words; the countdown is on the status line.
            if (errorWarning)
                errorWarning->SetText(ErrorText(extraInfo));
            UpdateLoginButton(LoginButtonState::Error);
            break;
        case ConnectionState::Connecting:
            if (errorWarning)
                errorWarning->SetText("");
            UpdateLoginButton(LoginButtonState::Connecting);
            break;
    }
    // One connection's report does not speak for the others still on; a typed address that
    // names no channel still says so on the error line.
    const bool addressProblem =
        ToLower(extraInfo) == "invalidchannel" || ToLower(extraInfo) == "unknownplatform";
    // The switch above wrote this report's own text and look. If one channel is up and a bad
    // address is added, the button would read Error; ShowConnectionLook sets it back to Connected.
    if (Listed().size() > 1 || (addressProblem && ActiveConnector())) {
        // Copied first, because ShowConnectionLook overwrites the error line; the address problem
        // is then put back.
        const std::string kept = addressProblem && errorWarning ? errorWarning->text() : std::string();
        ShowConnectionLook(false);
        if (errorWarning && !kept.empty())
            errorWarning->SetText(kept);
    }
    RefreshStatus();
}

// ---- Score panel ---------------------------------------------------------------------------

void StreamUI::PressChangeScorePanel(int scorePanelIndex) {
    // The index is the button's place, in the same order as the highlights in UpdateScoreList. Any
    // other number changes no board, though the sound still plays.
    switch (scorePanelIndex) {
        case 0:
            UpdateScoreList(StreamingScorePanel::Level);
            break;
        case 1:
            UpdateScoreList(StreamingScorePanel::Session);
            break;
        case 2:
            UpdateScoreList(StreamingScorePanel::Global);
            break;
        default:
            break;
    }
    AudioManager::Play(SoundId::Switch);
}

// Clears the board on show, with the same fallback to the level board as UpdateScoreList, and
// redraws it so the rows go at once.
void StreamUI::PressClearCurrentScoreList() {
    FindCompanions();
    if (streamGameManager) {
        switch (currentScorePanel) {
            case StreamingScorePanel::Session:
                streamGameManager->RemoveSessionScores();
                break;
            case StreamingScorePanel::Global:
                streamGameManager->RemoveGlobalScores();
                break;
            default:
                streamGameManager->RemoveLevelScores();
                break;
        }
    }
    AudioManager::Play(SoundId::Erase);
    UpdateScoreList(StreamingScorePanel::Default);
}

// Default means the board chosen last. While the panel is hidden the whole call is dropped, the
// choice of board included; ChangePanel draws the list when it opens.
void StreamUI::UpdateScoreList(StreamingScorePanel newScorePanel) {
    if (!scoresPanel || !scoresPanel->activeInHierarchy() || currentStreamingPanel != StreamingPanel::Scores)
        return;
    FindCompanions();
    if (newScorePanel != StreamingScorePanel::Default)
        currentScorePanel = newScorePanel;
    int highlight = 0;
    switch (currentScorePanel) {
        case StreamingScorePanel::Session:
            ShowSessionList();
            if (scoresHeader)
                scoresHeader->SetText(Localised("Stream_ScoresSession"));
            highlight = 1;
            break;
        case StreamingScorePanel::Global:
            ShowGlobalList();
            if (scoresHeader)
                scoresHeader->SetText(Localised("Stream_ScoresGlobal"));
            highlight = 2;
            break;
        default:
            ShowLevelList();
            if (scoresHeader)
                scoresHeader->SetText(Localised("Stream_ScoresLevel"));
            highlight = 0;
            break;
    }
    for (int i = 0; i < 3; ++i)
        Show(scoreButtonHighlight[static_cast<std::size_t>(i)], i == highlight);
    // Checked after the list is filled, as it counts the rows that are active now.
    Show(emptyNote, ShownRows().empty());
}

// Rows are made as needed and kept for reuse. The pool grows to at most scoresShownLimit + 1,
// which leaves room for the solution row: a limit of 10 and 15 needed give 11 rows. The result can
// be smaller than needed, so callers fill only that many; the rest are disabled.
std::size_t StreamUI::PrepareRows(std::size_t needed) {
    while (scoreMinipanels.size() < needed &&
           scoreMinipanels.size() <= static_cast<std::size_t>(scoresShownLimit) && rowTemplate &&
           scoresContainer) {
        StreamSingleScoreUI* row = rowTemplate(scoresContainer);
        if (!row)
            break;
        scoreMinipanels.push_back(row);
    }
    const std::size_t usable = std::min(needed, scoreMinipanels.size());
    for (std::size_t i = usable; i < scoreMinipanels.size(); ++i)
        scoreMinipanels[i]->Disable();
    return usable;
}

void StreamUI::ShowLevelList() {
    const std::vector<ViewerInfo*> guessers =
        streamGameManager ? streamGameManager->GetCurrentLevelGuessersList() : std::vector<ViewerInfo*>{};
    const Level* level = GameData::instance ? GameData::instance->GetLevel(-1) : nullptr;
    // Without guessers the solution row is left out too, so the list is empty and the empty note
    // shows.
    if (!level || level->id.empty() || guessers.empty()) {
        PrepareRows(0);
        return;
    }
    // Row 0 holds the solution, so guesser i - 1 goes to row i: three guessers need four rows.
    // When rows run short, the last guessers are left out.
    const std::size_t rows = PrepareRows(guessers.size() + 1);
    if (rows == 0)
        return;
    scoreMinipanels[0]->SetValueAsCoveredSolution(level->sprite.Texture(), level->GetLevelTitle());
    for (std::size_t i = 1; i < rows; ++i)
        scoreMinipanels[i]->SetValues(*guessers[i - 1]);
}

void StreamUI::ShowSessionList() {
    const std::vector<ViewerInfo*> list =
        streamGameManager ? streamGameManager->GetSessionScores() : std::vector<ViewerInfo*>{};
    const std::size_t rows = PrepareRows(list.size());
    for (std::size_t i = 0; i < rows; ++i)
        scoreMinipanels[i]->SetValues(*list[i]);
}

void StreamUI::ShowGlobalList() {
    if (!streamGameManager) {
        PrepareRows(0);
        return;
    }
    const auto& scores = streamGameManager->GetGlobalScores();
    // The scores are keyed by viewer, so the order by points comes from this sorted list of keys.
    // Each key is then looked up again for its points and split into platform and name for
    // display.
    const std::vector<std::string> names = ExtensionMethods::SortDictionaryByDescValue(scores);
    const std::size_t rows = PrepareRows(names.size());
    for (std::size_t i = 0; i < rows; ++i) {
        const auto it = scores.find(names[i]);
        const ViewerKey::Parts viewer = ViewerKey::Read(names[i], streamGameManager->boardPlatform);
        scoreMinipanels[i]->SetValuesAsOnlyText(ScoreLine(
            StreamChatText::MarkedName(viewer.platform, viewer.name), it == scores.end() ? 0 : it->second));
    }
}

// The score goes in twice: it selects the counted form of the text and fills {1}. With no text
// lookup, "ANNA" and 3 give "ANNA 3".
std::string StreamUI::ScoreLine(const std::string& name, int score) {
    ITextLookup* texts = TextLookup::Current();
    const std::string format =
        texts ? texts->GetCountedText("Stream_ScoresFormat", score) : std::string("{0} {1}");
    return Format(format, name, score);
}

// Judged by the nodes, since scoreMinipanels also holds disabled rows kept for reuse.
std::vector<StreamSingleScoreUI*> StreamUI::ShownRows() const {
    std::vector<StreamSingleScoreUI*> shown;
    for (StreamSingleScoreUI* row : scoreMinipanels) {
        if (row->node()->activeSelf())
            shown.push_back(row);
    }
    return shown;
}

// ---- Pop-ups -------------------------------------------------------------------------------

void StreamUI::NewPopUp(const ViewerInfo& currentViewer) {
    // Winners are not queued: one that comes while a panel is open or the system is off gets no
    // pop-up.
    if (!popUpSystemEnabled || currentStreamingPanel != StreamingPanel::PopUps)
        return;
    for (StreamPopUpBoxTimer* box : streamPopUpBoxTimers) {
        Node* parent = box->node()->parent();
        // The box used is the one that is first among its parent's children, and the loop stops
        // there, so a winner takes a single box.
        if (parent && parent->GetChild(0) == box->node()) {
            Show(popUpsTimer, true);
            box->DisplayPopUp(Format(popUpTextTemplate, StreamChatText::MarkedName(currentViewer.platform,
                                                                                   currentViewer.username,
                                                                                   currentViewer.hexColor)),
                              secondsInScreen);
            AudioManager::Play(SoundId::Complete);
            break;
        }
    }
}

// Turning the system off also hides what is on screen. Turning it on shows nothing until the next
// winner.
void StreamUI::EnablePopUpSystem(bool enable) {
    popUpSystemEnabled = enable;
    if (!enable)
        DisableAllPopUps();
}

// Ends a running fade as well. Without alpha back at 1, the next pop-up would be shown but
// invisible, and without blocksRaycasts it would let clicks through.
void StreamUI::DisableAllPopUps() {
    for (StreamPopUpBoxTimer* box : streamPopUpBoxTimers)
        box->HidePopUp();
    fadingPopUps_ = false;
    if (popUpsGroup) {
        popUpsGroup->alpha = 1.0f;
        popUpsGroup->blocksRaycasts = true;
    }
}

// Places the column 12 units past canvasY, but not lower than kPopUpsTop: 100 gives 112 as long as
// kPopUpsTop is no greater than that.
void StreamUI::KeepPopUpsBelow(float canvasY) {
    if (popUpsPanel)
        popUpsPanel->rect().anchoredPosition.y = std::max(kPopUpsTop, canvasY + 12.0f);
}

void StreamUI::DisablePopUpsTimer() {
    Show(popUpsTimer, false);
}

}  // namespace halvory
