/*
 * Runs the unattended mode, in which chat plays random levels. EnableAutoplayMode resets the run
 * and hands the screen over; then OnChatAutosolve records a win, redraws the slots and schedules
 * the next level, while AccumulateChatOrLikes feeds the hint bar and the latest-chatter line. The
 * players list is shared: wins add to it, chat refreshes its times, and idle entries are pruned
 * after a win. Delayed calls go by name, so that a skip or leaving the mode can cancel them.
 * InitializeSlots must run before the slots are used, as the slot vectors share one index.
 */
#include "stream/play/StreamAutoplayController.h"

#include <algorithm>

#include "content/ScreenFlow.h"
#include "content/TextLookup.h"
#include "device/AudioManager.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/Time.h"
#include "platform/scene/CanvasGroup.h"
#include "platform/scene/Text.h"
#include "platform/text/CaseMap.h"
#include "platform/text/Format.h"
#include "platform/text/RichText.h"
#include "platform/text/Utf8.h"
#include "platform/tween/Animator.h"
#include "solving/GamePanelManager.h"
#include "stream/play/StreamChatText.h"
#include "stream/play/StreamHintBar.h"
#include "stream/play/StreamMerge.h"
#include "stream/play/StreamUI.h"
#include "stream/play/ViewerInfo.h"

namespace halvory {

namespace {

// The run keeps viewers by key; a slot shows the name with its platform's mark, in the
// viewer's colour, and the promotion line in its own colour.
std::string ShownName(const std::string& key, bool viewerColor = true) {
    // Each branch escapes the name, because the result goes into rich text.
    if (const StreamMerge* merge = StreamMerge::instance) {
        if (const ViewerInfo* viewer = merge->FindViewerByKey(key))
            return viewerColor
                       ? StreamChatText::MarkedName(viewer->platform, viewer->username, viewer->hexColor)
                       : StreamChatText::PlatformMark(viewer->platform) +
                             StreamChatText::EscapeMarkup(viewer->username);
    }
    // Unknown to the registry: the name alone.
    return StreamChatText::EscapeMarkup(ViewerKey::Read(key, StreamingPlatform::None).name);
}

}  // namespace
namespace {

void Show(Node* node, bool show) {
    if (node)
        node->SetActive(show);
}

std::string Localised(std::string_view id) {
    return TextLookup::GetText(id);
}

}  // namespace

void StreamAutoplayController::Awake() {
    PublishInstance(instance, this);
    Show(autoplayPanel, false);
    InitializeSlots();
}

void StreamAutoplayController::OnDestroy() {
    RetractInstance(instance, this);
}

void StreamAutoplayController::InitializeSlots() {
    // The loop below appends, so a second run would double the entries and break the shared index.
    if (initialized)
        return;
    initialized = true;
    for (Node* slot : topPlayersSlots) {
        Node* text = slot ? slot->Find("Text") : nullptr;
        // A missing part is stored as nullptr, not skipped, so that index i means the same slot in
        // every slot vector.
        topPlayersTexts.push_back(text ? text->GetComponent<Text>() : nullptr);
        topPlayersLabels.push_back(slot ? slot->Find("Label") : nullptr);
        topPlayersAnims.push_back(slot ? slot->GetComponent<Animator>() : nullptr);
    }
    if (receivedCommentText && !receivedCommentCanvasGroup)
        receivedCommentCanvasGroup = receivedCommentText->node()->GetComponent<CanvasGroup>();
}

void StreamAutoplayController::Start() {
    ReadTexts();
    // A language change refills the stored texts only; a line already on show keeps its old
    // language until it is next set.
    langChanged_ = TextLookup::OnLanguageChange([this] { ReadTexts(); });
}

void StreamAutoplayController::OnEnable() {
    ResetTextCommentReceived();
}

void StreamAutoplayController::ReadTexts() {
    promotionTexts[0] = Localised("Stream_Promo1");
    promotionTexts[1] = Localised("Stream_Promo2");
    likeRememberText = Localised("Stream_PromoLike");
    promotionWinner = Localised("Stream_PromoWinner");
    topPlayersTextTemplate = Localised("Stream_PromotedTop");
    commentReceivedTemplate = Localised("Stream_CommentReceived");
    likeReceivedTemplate = Localised("Stream_LikeReceived");
}

bool StreamAutoplayController::IsLeavePromptShown() const {
    return leavePrompt && leavePrompt->activeSelf();
}

// The prompt's visibility is the only memory of the first press. With 3 s to confirm, a press at 0
// s shows the prompt and one at 2 s answers true; one at 4 s finds it hidden again and starts
// over. Without a prompt node the first press already answers true.
bool StreamAutoplayController::ConfirmLeave() {
    if (IsLeavePromptShown()) {
        CancelInvoke(kLeavePromptCall);
        Show(leavePrompt, false);
        return true;
    }
    if (!leavePrompt)
        return true;
    Show(leavePrompt, true);
    Invoke(std::string(kLeavePromptCall), kLeaveConfirmSeconds, [this] { Show(leavePrompt, false); });
    return false;
}

void StreamAutoplayController::PressLeave() {
    CancelInvoke(kLeavePromptCall);
    Show(leavePrompt, false);
    if (IScreenFlow* screens = ScreenFlow::Current())
        screens->GoToMainScreen();
    AudioManager::Play(SoundId::Click);
}

void StreamAutoplayController::EnableAutoplayMode(bool enable) {
    isOnAfkStream = enable;
    IScreenFlow* screens = ScreenFlow::Current();
    if (screens)
        screens->AllowPlayerKeys(!enable);
    if (enable) {
        // A flag left over from an earlier solved level would make OnChatAutosolve turn away the
        // first answer.
        if (GamePanelManager::instance)
            GamePanelManager::instance->justSolved = false;
        players.clear();
        for (Node* slot : topPlayersSlots)
            Show(slot, false);
        for (Node* label : topPlayersLabels)
            Show(label, false);
        onWinnersChanged.Invoke();
        // The panel first, so the hint bar in it is shown when the first level loads.
        Show(autoplayPanel, true);
        if (screens)
            screens->GetIntoAutomode();
        StartChangingPromotionText(0.0f);
        Show(gameDefaultKeyboard, false);
        Show(gameButtonArea, false);
    } else {
        // A call still pending would change the level or the promotion line after the mode has
        // ended.
        CancelInvoke(kNextLevelCall);
        CancelInvoke(kPromotionCall);
        CancelInvoke(kLeavePromptCall);
        Show(leavePrompt, false);
        Show(gameDefaultKeyboard, true);
        Show(gameButtonArea, true);
    }
    if (StreamUI::instance)
        StreamUI::instance->EnablePopUpSystem(!enable);
    Show(autoplayPanel, enable);
}

void StreamAutoplayController::OnSomeoneChatted(const std::string& chatterName) {
    // Only a winner of this run has an entry; chat from others leaves no trace here. The newer
    // time keeps the winner from being pruned as idle.
    if (RegisteredChatMessage* player = Player(chatterName))
        player->lastMessageTime = Time::realtimeSinceStartup;
}

// The result points into the vector, so it holds only until players is added to or erased from.
RegisteredChatMessage* StreamAutoplayController::Player(std::string_view name) {
    const auto it = std::find_if(players.begin(), players.end(),
                                 [name](const RegisteredChatMessage& p) { return p.username == name; });
    return it == players.end() ? nullptr : &*it;
}

const RegisteredChatMessage* StreamAutoplayController::FindPlayer(std::string_view name) const {
    return const_cast<StreamAutoplayController*>(this)->Player(name);
}

void StreamAutoplayController::OnChatAutosolve(const std::string& winnerName) {
    GamePanelManager* panel = GamePanelManager::instance;
    // While justSolved is set, further right answers are dropped, so one level gives one winner.
    if (!isOnAfkStream || !panel || panel->justSolved)
        return;
    panel->justSolved = true;
    const float now = Time::realtimeSinceStartup;
    if (RegisteredChatMessage* player = Player(winnerName)) {
        ++player->score;
        player->lastMessageTime = now;
    } else {
        players.push_back({winnerName, 1, now});
    }
    panel->ResetHintText();
    panel->PlayAutocompleteAnimation(true);
    AudioManager::Play(SoundId::Complete);
    Invoke(std::string(kNextLevelCall), kNextLevelDelay, [this] { ChangeToNextRandomLevel(); });
    // The winner's time was just set to now, so pruning cannot remove that entry as long as
    // timeToClearScores is not negative. The lookup below is dereferenced unchecked and relies on
    // this.
    ClearAfkPlayers();
    // The winner's entry may have moved while pruning; look it up again.
    const RegisteredChatMessage winner = *Player(winnerName);
    DisplayTop4Players(winner);
    BounceLastDisplayedPlayer(winnerName);
    if (promotionText)
        promotionText->SetText(Format(promotionWinner, winner.score, ShownName(winnerName, false)));
    // 5.1 s falls just after the level change at 5 s, so the winner's line stays up until then.
    StartChangingPromotionText(kPromotionAfterWin);
    onWinnersChanged.Invoke();
}

bool StreamAutoplayController::SkipLevel() {
    if (!isOnAfkStream)
        return false;
    // A win's pending change would skip a second level.
    CancelInvoke(kNextLevelCall);
    ChangeToNextRandomLevel();
    return true;
}

void StreamAutoplayController::ChangeToNextRandomLevel() {
    if (IScreenFlow* screens = ScreenFlow::Current())
        screens->ChangeToNextRandomLevel();
    AudioManager::Play(SoundId::Whoosh);
}

void StreamAutoplayController::ClearAfkPlayers() {
    // With the default of 1800 s, the cutoff at 2000 s is 200, and a winner last seen at 150 is
    // idle. Before 1800 s it is negative and nobody can be idle yet.
    const float cutoff = Time::realtimeSinceStartup - timeToClearScores;
    if (cutoff < 0)
        return;
    // Names are gathered first because erasing inside the loop over players would invalidate its
    // iterators.
    std::vector<std::string> idle;
    for (const RegisteredChatMessage& p : players) {
        if (p.lastMessageTime < cutoff)
            idle.push_back(p.username);
    }
    for (const std::string& name : idle) {
        // Pruning stops at three winners, however idle: with five entries, three of them idle, the
        // list goes to 4, then 3, and the third idle one stays. The names are in first-win order,
        // so the earliest winners go first.
        if (players.size() < 4)
            break;
        std::erase_if(players, [&name](const RegisteredChatMessage& p) { return p.username == name; });
    }
}

void StreamAutoplayController::DisplayTop4Players(const RegisteredChatMessage& winner) {
    std::vector<const RegisteredChatMessage*> order;
    for (const RegisteredChatMessage& p : players)
        order.push_back(&p);
    // The sort is stable, so among equal scores the one who won first stays ahead.
    std::stable_sort(
        order.begin(), order.end(),
        [](const RegisteredChatMessage* a, const RegisteredChatMessage* b) { return a->score > b->score; });
    if (order.size() > 3)
        order.resize(3);
    const bool listed = std::any_of(order.begin(), order.end(), [&winner](const RegisteredChatMessage* p) {
        return p->username == winner.username;
    });
    // The latest winner is shown even outside the top three, in the fourth place: with scores 5,
    // 4, 3, 2 and a winner on 1, the slots read 5, 4, 3, 1.
    if (!listed)
        order.push_back(&winner);
    for (std::size_t i = 0; i < topPlayersSlots.size(); ++i) {
        const bool shown = i < order.size();
        Show(topPlayersSlots[i], shown);
        if (shown && i < topPlayersTexts.size() && topPlayersTexts[i])
            topPlayersTexts[i]->SetText(
                Format(topPlayersTextTemplate, order[i]->score, ShownName(order[i]->username)));
    }
}

void StreamAutoplayController::BounceLastDisplayedPlayer(const std::string& name) {
    // The slot is found by its text, not by rank, so the template has to end in a space and the
    // name, and the name must be built just as DisplayTop4Players builds it. The space keeps a
    // plain "ana" from matching the end of "Juana".
    const std::string ending = " " + ShownName(name);
    int found = -1;
    for (std::size_t i = 0; i < topPlayersTexts.size() && found < 0; ++i) {
        const Text* text = topPlayersTexts[i];
        if (text && topPlayersSlots[i]->activeSelf() && EndsWith(text->text(), ending))
            found = static_cast<int>(i);
    }
    // When no slot matched, found is -1, which equals no index, so every label is hidden.
    for (std::size_t i = 0; i < topPlayersLabels.size(); ++i)
        Show(topPlayersLabels[i], static_cast<int>(i) == found);
    if (found >= 0 && topPlayersAnims[static_cast<std::size_t>(found)])
        topPlayersAnims[static_cast<std::size_t>(found)]->SetTrigger("PopUp");
}

std::vector<std::string> StreamAutoplayController::ShownSlots() const {
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < topPlayersSlots.size(); ++i) {
        const bool visible = topPlayersSlots[i] && topPlayersSlots[i]->activeSelf();
        std::u32string text;
        if (visible && topPlayersTexts[i]) {
            // EscapeMarkup puts U+200B after a '<'; it has no width on screen, so it is left out
            // here to give the name as read.
            for (char32_t c : RichText::VisibleText(topPlayersTexts[i]->text()))
                if (c != U'\u200B')
                    text.push_back(c);
        }
        shown.push_back(EncodeUtf8(text));
    }
    return shown;
}

int StreamAutoplayController::MarkedSlot() const {
    for (std::size_t i = 0; i < topPlayersLabels.size(); ++i) {
        if (topPlayersLabels[i] && topPlayersLabels[i]->activeSelf())
            return static_cast<int>(i);
    }
    return -1;
}

void StreamAutoplayController::StartChangingPromotionText(float delay) {
    // ChangePromotionText counts up before it reads, so -1 makes promotionTexts[0] the first line,
    // then 1, then 0 again.
    currentPromotionTextIndex = -1;
    CancelInvoke(kPromotionCall);
    InvokeRepeating(std::string(kPromotionCall), delay, kPromotionPeriod, [this] { ChangePromotionText(); });
}

void StreamAutoplayController::ChangePromotionText() {
    // A tick while the level is solved is skipped without counting, which leaves the winner's line
    // in place.
    if (GamePanelManager::instance && GamePanelManager::instance->justSolved)
        return;
    ++currentPromotionTextIndex;
    if (promotionText)
        promotionText->SetText(promotionTexts[currentPromotionTextIndex % 2]);
}

void StreamAutoplayController::AccumulateChatOrLikes(const ViewerInfo& viewer, int32_t commentAmount,
                                                     int32_t likeAmount) {
    GamePanelManager* panel = GamePanelManager::instance;
    if (!isOnAfkStream || !panel || !ScreenFlow::OnGameScreen())
        return;
    // Chat after the win no longer fills the hint bar, though it still shows as the latest
    // chatter.
    if (!panel->justSolved && streamHintBar)
        streamHintBar->ReceiveCommentAndLikeToRevealHint(commentAmount, likeAmount);
    if (receivedCommentText) {
        const std::string name = StreamChatText::PlatformMark(viewer.platform) +
                                 StreamChatText::EscapeMarkup(ToUpper(viewer.username));
        // Comments take precedence when both amounts are positive. When neither is, the old text
        // stays, but its time on show starts again.
        if (commentAmount > 0) {
            receivedCommentText->SetText(Format(commentReceivedTemplate, commentAmount, name));
        } else if (likeAmount > 0) {
            receivedCommentText->SetText(Format(likeReceivedTemplate, likeAmount, name));
        }
    }
    // Two routines would both lower the same alpha; stopping the old one also gives the newest
    // chatter the full time.
    StopRoutine(vanishCommentCr_);
    if (node()->activeInHierarchy())
        vanishCommentCr_ = StartRoutine(VanishCommentReceivedText());
}

Routine StreamAutoplayController::VanishCommentReceivedText() {
    if (receivedCommentCanvasGroup)
        receivedCommentCanvasGroup->alpha = 1.0f;
    co_await Seconds(kCommentShownSeconds);
    // Each 0.1 s takes off 0.05, so the fade needs about 20 steps, or 2 s, after the 3 s at full
    // strength. Without a canvas group there is no fade and the reminder returns at once.
    while (receivedCommentCanvasGroup && receivedCommentCanvasGroup->alpha > 0.0f) {
        co_await Seconds(0.1f);
        receivedCommentCanvasGroup->alpha = std::max(0.0f, receivedCommentCanvasGroup->alpha - 0.05f);
    }
    ResetTextCommentReceived();
}

void StreamAutoplayController::ResetTextCommentReceived() {
    if (receivedCommentText)
        receivedCommentText->SetText(likeRememberText);
    // The fade ends at alpha 0, where the reminder would be invisible.
    if (receivedCommentCanvasGroup)
        receivedCommentCanvasGroup->alpha = 1.0f;
}

}  // namespace halvory
