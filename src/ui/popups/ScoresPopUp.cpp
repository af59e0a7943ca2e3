/*
 * Fills a fixed set of text slots with the online board, one entry a slot. Entries arrive from
 * what HighScores already holds, on opening or retry, and later from its download event; both ways
 * end in ShowEntries, which passes an empty list to ShowNoEntries for a line on the state of the
 * download. The subscriptions made by Follow have to be in place before a download is asked for,
 * or its answer could be missed.
 */
#include "ui/popups/ScoresPopUp.h"

#include <algorithm>

#include "content/PrefNames.h"
#include "content/TextLookup.h"
#include "device/AudioManager.h"
#include "online/HighScores.h"
#include "online/PlayerAnalytics.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Node.h"
#include "platform/scene/ScrollRect.h"
#include "platform/scene/Text.h"
#include "platform/text/Format.h"
#include "platform/text/RichText.h"

namespace halvory {
namespace {

// Walks depth first, a child's own text before those below it, so the slots keep the order of the
// tree. Text on the starting node itself is not taken.
void CollectTexts(Node* node, std::vector<Text*>& out) {
    for (const auto& child : node->children()) {
        if (Text* text = child->GetComponent<Text>())
            out.push_back(text);
        CollectTexts(child.get(), out);
    }
}

int32_t PlayedMinutes() {
    if (PlayerAnalytics::instance)
        return PlayerAnalytics::instance->playedMinutes;
    return Prefs::GetInt(PrefNames::totalPlaytime, 0);
}

}  // namespace

std::string ScoresPopUp::FormatPlayTime(int32_t minutes) {
    // Without this floor a negative count would break the format: -5 would give "0:0-5h" instead
    // of "0:00h".
    minutes = std::max(minutes, 0);
    const int32_t rest = minutes % 60;
    return std::to_string(minutes / 60) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest) + "h";
}

void ScoresPopUp::Initialise() {
    scoreSlot.clear();
    if (scoreParent)
        CollectTexts(scoreParent, scoreSlot);
    entryFormat = TextLookup::GetText("Scores_EntryFormat");
    yourScoreFormat = TextLookup::GetText("Scores_YourScoreFormat");
    Follow(HighScores::instance);
}

// Following the same object again changes nothing, so each opening may call this; null keeps the
// present subscriptions.
void ScoresPopUp::Follow(HighScores* scores) {
    if (!scores || scores == followed_)
        return;
    followed_ = scores;
    downloads_ = Subscription(scores->onDownloadScores,
                              [this](const std::vector<HighscoreEntry>& entries) { ShowEntries(entries); });
    failures_ = Subscription(scores->onDownloadFailed, [this] {
        // A failed download leaves the lines alone when there are scores to show, and only
        // otherwise puts the reason in their place.
        if (HighScores::instance && !HighScores::instance->HasAnyHighscore())
            ShowNoEntries();
    });
}

void ScoresPopUp::ShowLine(const std::string& textId) {
    for (std::size_t i = 0; i < scoreSlot.size(); ++i) {
        scoreSlot[i]->node()->SetActive(i == 0);
        if (i == 0)
            scoreSlot[i]->SetText(TextLookup::GetText(textId));
    }
}

// A running download outranks the last outcome: on a retry after a failure the outcome may still
// be Failed, yet the line says loading and the retry button hides. Without a HighScores object the
// outcome counts as Failed, so the unavailable line and the retry button show.
void ScoresPopUp::ShowNoEntries() {
    using Outcome = HighScores::DownloadOutcome;
    const HighScores* scores = HighScores::instance;
    const bool downloading = scores && scores->downloadState == HighScores::DownloadState::Downloading;
    const Outcome outcome = scores ? scores->lastOutcome : Outcome::Failed;
    const bool failed = !downloading && outcome == Outcome::Failed;
    const bool loading = downloading || outcome == Outcome::NotYet;
    if (spinner)
        spinner->SetActive(loading);
    ShowLine(loading ? "Main_Loading" : failed ? "Scores_Unavailable" : "Scores_Empty");
    if (retryButton)
        retryButton->SetActive(failed);
}

void ScoresPopUp::PressRetry() {
    if (HighScores* scores = HighScores::instance)
        scores->DownloadHighscoresAgain();
    // Run after the request, so that an empty board is described by the new download state.
    ShowEntries(HighScores::instance ? HighScores::instance->GetScores() : std::vector<HighscoreEntry>{});
    AudioManager::Play(SoundId::Click);
}

void ScoresPopUp::ShowEntries(const std::vector<HighscoreEntry>& entries) {
    // This can be called before the window was first opened, and the slots and formats below exist
    // only after initialisation.
    EnsureInitialised();
    if (entries.empty()) {
        ShowNoEntries();
        return;
    }
    if (retryButton)
        retryButton->SetActive(false);
    if (spinner)
        spinner->SetActive(false);
    // With 3 entries and 10 slots, slots 0 to 2 show ranks 1 to 3 and the rest are hidden; entries
    // beyond the last slot are left out. The username goes through RichText::Literal because it is
    // player-typed text, not markup.
    for (std::size_t i = 0; i < scoreSlot.size(); ++i) {
        const bool shown = i < entries.size();
        scoreSlot[i]->node()->SetActive(shown);
        if (shown)
            scoreSlot[i]->SetText(
                Format(entryFormat, i + 1, RichText::Literal(entries[i].username), entries[i].formatedScore));
    }
}

void ScoresPopUp::EnablePopUp(bool enable) {
    EnsureInitialised();
    if (enable) {
        HighScores* scores = HighScores::instance;
        // The board's owner may come after the window was built.
        Follow(scores);
        if (scores)
            scores->DownloadHighscoresOnce();
        ShowEntries(scores ? scores->GetScores() : std::vector<HighscoreEntry>{});
        HighScores::UploadCurrentScore();
        if (scrollRect)
            scrollRect->SetNormalizedPosition(1.0f);
        if (localScore)
            localScore->SetText(Format(yourScoreFormat, FormatPlayTime(PlayedMinutes())));
    }
    // Comes last, so the window appears already filled.
    Show(enable);
}

}  // namespace halvory
