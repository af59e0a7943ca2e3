#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "online/HighscoreEntry.h"
#include "platform/runtime/Event.h"
#include "ui/popups/PopUp.h"

namespace halvory {

class HighScores;
class Node;
class ScrollRect;
class Text;

// The online high scores and the player's own play time.
class ScoresPopUp final : public PopUp {
public:
    Node* scoreParent = nullptr;
    // Every text under scoreParent, in order, taken when initialised.
    std::vector<Text*> scoreSlot;
    Text* localScore = nullptr;
    ScrollRect* scrollRect = nullptr;
    // Shown while the board cannot be fetched.
    Node* retryButton = nullptr;
    // Turns beside the loading line while the board is on its way.
    Node* spinner = nullptr;
    std::string entryFormat;
    std::string yourScoreFormat;

    ScoresPopUp() : PopUp(PopUpPanels::Scores) {}

    void EnablePopUp(bool enable) override;
    // Lines from the board; without entries one line says why (loading, unavailable, empty).
    void ShowEntries(const std::vector<HighscoreEntry>& entries);
    // Asks for the board again.
    void PressRetry();

    // 125 minutes: "2:05h".
    static std::string FormatPlayTime(int32_t minutes);

protected:
    void Initialise() override;

private:
    void ShowLine(const std::string& textId);
    void ShowNoEntries();
    void Follow(HighScores* scores);

    HighScores* followed_ = nullptr;
    Subscription downloads_;
    Subscription failures_;
};

}  // namespace halvory
