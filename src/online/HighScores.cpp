/*
 * Sends the player's result to an online board and keeps the downloaded board for display.
 * UploadCurrentScore checks the conditions and picks the mobile or PC form, and Upload posts it.
 * Once the server confirms, Upload stores the star count, which blocks a repeat, and asks for a
 * fresh board. A download fills highscoresList, sets downloadState and lastOutcome, and only then
 * raises one of the two events. uploading_ and downloadState track the two kinds of request
 * separately, so an upload and a download may overlap.
 */
#include "online/HighScores.h"

#include <algorithm>

#include "content/GameData.h"
#include "content/PrefNames.h"
#include "content/ProjectConfig.h"
#include "content/TextLookup.h"
#include "content/URLs.h"
#include "online/LocalTime.h"
#include "online/OnlineServices.h"
#include "online/PlayerAnalytics.h"
#include "online/ReportForm.h"
#include "platform/device/DeviceInfo.h"
#include "platform/log/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/prefs/Prefs.h"
#include "platform/runtime/Scene.h"
#include "platform/text/Numbers.h"
#include "platform/text/PercentEncode.h"

namespace halvory {
namespace {

std::string CurrentLanguageName() {
    return std::string(LanguageName(TextLookup::CurrentLanguage()));
}

// The stored code after its first "_", without blanks.
std::string FirstCode() {
    // The default yields "SinCodigo". Only the first "_" cuts: "x_A B_C" gives "AB_C", and a value
    // without one is kept whole apart from its blanks.
    const std::string stored = Prefs::GetString(PrefNames::firstUsedCode, "_SinCodigo");
    const std::size_t bar = stored.find('_');
    std::string code = bar == std::string::npos ? stored : stored.substr(bar + 1);
    std::erase(code, ' ');
    return code;
}

// The board ranks the default game mode: its stars, whichever mode is on screen (at start
// none is, and the current mode's count would read 0).
int32_t BoardStars() {
    const GameData* data = GameData::instance;
    if (!data || data->gamemodes.empty())
        return 0;
    return data->gamemodes.front()->CurrentStars();
}

}  // namespace

void HighScores::Awake() {
    PublishInstance(instance, this);
}

void HighScores::Start() {
    DownloadHighscoresOnce();
    // A score whose upload failed last run (no network, the server down) goes now.
    UploadCurrentScore();
}

void HighScores::OnDestroy() {
    RetractInstance(instance, this);
}

// Static, so callers need no instance: if the board, the player or the game data is missing, the
// call does nothing and a later trigger can try again.
void HighScores::UploadCurrentScore() {
    HighScores* self = instance;
    PlayerAnalytics* player = PlayerAnalytics::instance;
    GameData* data = GameData::instance;
    if (!self || !player || !data)
        return;
    if (!player->IsNameSetted() || !data->IsGameCompleteForHighscores())
        return;
    // One upload at a time: a second trigger before the answer would send the same result twice.
    if (self->uploading_)
        return;
    // The default of -1 lies below a count of 0, so a result that was never published passes. With
    // 40 published, 40 stars stop here and 41 go on.
    if (Prefs::GetInt(PrefNames::publishedHighscore, -1) >= BoardStars())
        return;
    Log::Info("SUBIMOS SCORE");
    // Fewer minutes give a higher number: 125 played minutes are sent as 99875.
    const int32_t score = 100000 - player->playedMinutes;
    if (ProjectConfig::currentDevice == Device::Mobile) {
        self->UploadMobileScore(player->nickname, score);
    } else {
        self->UploadPcScore(player->nickname, score);
    }
}

void HighScores::UploadMobileScore(const std::string& username, int32_t score) {
    ReportForm form;
    // The end date is the moment of this attempt, so a score sent again on a later run carries the
    // later date. Counters that were never stored go out as 1 day and 0 ads or hints.
    form.Add(&URLs::usernamePost, PercentEncode(username))
        .Add(&URLs::deviceLangPost, CurrentLanguageName())
        .Add(&URLs::minutesPost, score)
        .Add(&URLs::startDatePost, Prefs::GetString(PrefNames::firstPlayedDay, ""))
        .Add(&URLs::endDatePost, FormatDate(LocalTime::Now(), "yyyy/MM/dd - HH:mm"))
        .Add(&URLs::daysPost, Prefs::GetInt(PrefNames::totalPlayedDays, 1))
        .Add(&URLs::adsPost, Prefs::GetInt(PrefNames::totalWatchedAds, 0))
        .Add(&URLs::firstCodePost, FirstCode())
        .Add(&URLs::hintsPost, Prefs::GetInt(PrefNames::totalUsedHints, 0))
        .Add(&URLs::platformPost, DeviceInfo::Current().PlatformName());
    StartRoutine(Upload(URLs::urlUploadMobileScore(), form.fields()));
}

void HighScores::UploadPcScore(const std::string& username, int32_t score) {
    // Without a store account the device id stands in, so the board still keeps one entry
    // per computer.
    ReportForm form;
    form.Add(&URLs::steamId, ProjectConfig::GetSpecificDeviceId())
        .Add(&URLs::usernamePost, PercentEncode(username))
        .Add(&URLs::deviceLangPost, CurrentLanguageName())
        .Add(&URLs::minutesPost, score)
        .Add(&URLs::hintsPost, Prefs::GetInt(PrefNames::totalUsedHints, 0));
    StartRoutine(Upload(URLs::urlUploadPcScore(), form.fields()));
}

// The address and fields are taken by value because the routine outlives the caller's local form
// while it waits for the answer.
Routine HighScores::Upload(std::string url, HttpFormFields fields) {
    auto request = OnlineServices::Post(url, fields);
    if (!request)
        co_return;
    uploading_ = true;
    co_await request->Wait();
    // Lowered before the result is examined, so none of the exits below can leave uploads blocked.
    uploading_ = false;
    if (!request->Succeeded()) {
        Log::Info(">>> Error uploading score. " +
                  (request->error.empty() ? "HTTP " + FormatInt(request->status) : request->error));
        co_return;
    }
    // A successful HTTP status is not enough; the body must confirm the score too. On both failure
    // paths publishedHighscore stays as it was, so the next trigger sends the score again.
    if (!IsScoreConfirmed(request->body)) {
        Log::Info(">>> Error uploading score. No database response.");
        co_return;
    }
    Log::Info(">>> Uploaded score properly.");
    Prefs::SetInt(PrefNames::publishedHighscore, BoardStars());
    Prefs::Save();
    // DownloadHighscoresOnce would do nothing here once a board has been loaded, and the new score
    // would not show.
    DownloadHighscoresAgain();
}

void HighScores::DownloadHighscoresOnce() {
    // A failed first download or an empty board leaves the state at DidntDownload, so a later call
    // tries again.
    if (downloadState == DownloadState::DidntDownload)
        StartRoutine(DownloadHighscoreFromDatabase());
}

void HighScores::DownloadHighscoresAgain() {
    if (downloadState != DownloadState::Downloading)
        StartRoutine(DownloadHighscoreFromDatabase());
}

void HighScores::FormatHightscores(const std::string& text) {
    int malformed = 0;
    highscoresList = ParseHighscoreBoard(text, &malformed);
    if (malformed > 0)
        Log::Warning("high scores: " + FormatInt(malformed) + " malformed entries of the board skipped");
}

Routine HighScores::DownloadHighscoreFromDatabase() {
    const bool mobile = ProjectConfig::currentDevice == Device::Mobile;
    ReportForm form;
    form.Add(&URLs::tableNamePost, DeviceName(ProjectConfig::currentDevice))
        .Add(&URLs::steamId, ProjectConfig::GetSpecificDeviceId());
    auto request =
        OnlineServices::Post(mobile ? URLs::urlDownloadScore() : URLs::urlDownloadPcScore(), form.fields());
    // downloadState is not touched on this path, so later calls may still start a download, and a
    // board loaded earlier stays in the list.
    if (!request) {
        // Online services are off: the board will not come, and the window must not wait for it.
        lastOutcome = DownloadOutcome::Failed;
        onDownloadFailed.Invoke();
        co_return;
    }
    // From here until the state is set again below, neither download method starts another
    // request.
    downloadState = DownloadState::Downloading;
    co_await request->Wait();
    const bool ok = request->Succeeded();
    if (ok) {
        FormatHightscores(request->body);
        // The count and the player's own place; the names are the server's, not for the log.
        std::string place = "not on it";
        const std::string shown =
            PlayerAnalytics::instance ? PlayerAnalytics::instance->nickname : std::string();
        // Without a nickname the loop does not run and the place stays "not on it". Index 0 is
        // reported as place 1, and the first matching name wins.
        for (std::size_t i = 0; i < highscoresList.size() && !shown.empty(); ++i) {
            if (highscoresList[i].username == shown) {
                place = "in place " + FormatInt(i + 1);
                break;
            }
        }
        Log::Info(">>> Scores board: " + FormatInt(highscoresList.size()) + " entries, your name " + place);
    } else {
        Log::Info(">>> Error downloading scores. " +
                  (request->error.empty() ? "HTTP " + FormatInt(request->status) : request->error));
    }
    // Judged by the list, not by ok: after a failed refresh the earlier board is still there and
    // the state returns to AlreadyDownloaded, while lastOutcome says Failed. An empty board counts
    // as not downloaded.
    downloadState = highscoresList.empty() ? DownloadState::DidntDownload : DownloadState::AlreadyDownloaded;
    if (ok) {
        // Set before the event so that handlers can read it. An empty board is still a success and
        // raises onDownloadScores with an empty list.
        lastOutcome = highscoresList.empty() ? DownloadOutcome::Empty : DownloadOutcome::Board;
        onDownloadScores.Invoke(highscoresList);
    } else {
        lastOutcome = DownloadOutcome::Failed;
        onDownloadFailed.Invoke();
    }
}

}  // namespace halvory
