#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "online/HighscoreEntry.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

// The online board of the fastest complete games, one per device class. Uploads the player's
// result once per star count (confirmed by the server) and downloads the board.
class HighScores : public Behaviour {
public:
    enum class DownloadState { DidntDownload, Downloading, AlreadyDownloaded };
    // How the last download that ended went.
    enum class DownloadOutcome { NotYet, Failed, Empty, Board };

    static inline HighScores* instance = nullptr;

    // The nickname is set and the main game is complete, and no upload was confirmed yet for
    // this star count: uploads 100000 - played minutes. Safe to call often: it runs at start,
    // when the game is completed, when a name is given and when the board is opened.
    static void UploadCurrentScore();

    void UploadMobileScore(const std::string& username, int32_t score);
    void UploadPcScore(const std::string& username, int32_t score);

    // Starts a download only while nothing was downloaded yet.
    void DownloadHighscoresOnce();
    // Starts a download unless one is running.
    void DownloadHighscoresAgain();

    const std::vector<HighscoreEntry>& GetScores() const { return highscoresList; }
    bool HasAnyHighscore() const { return !highscoresList.empty(); }
    bool IsUploading() const { return uploading_; }

    // Replaces the list with the board in `text` (entries in the server's order).
    void FormatHightscores(const std::string& text);

    std::vector<HighscoreEntry> highscoresList;
    DownloadState downloadState = DownloadState::DidntDownload;
    DownloadOutcome lastOutcome = DownloadOutcome::NotYet;
    // Raised after every successful download with the new board (downloadState already set).
    Event<const std::vector<HighscoreEntry>&> onDownloadScores;
    // Raised when a download brought no board: no network, the server down or online services off.
    Event<> onDownloadFailed;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Routine Upload(std::string url, HttpFormFields fields);
    Routine DownloadHighscoreFromDatabase();

    bool uploading_ = false;
};

}  // namespace halvory
