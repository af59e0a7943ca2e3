#pragma once

#include <string>

namespace halvory {

class UIManager;

// What follows the judging of the answer on screen: the solved border and star, the level and
// pack marked, the high-score upload and the completed-pack, scores and repeated-level pop-ups.
class LevelResults {
public:
    explicit LevelResults(UIManager& ui) : ui_(ui) {}

    void Resolve(bool isCorrect);
    void AnimationJustSolved();
    // -1 hidden, 0 being won, 1 at rest.
    void SetStarState(int state);

private:
    void ManageIfRepeated(const std::string& answerId);

    UIManager& ui_;
};

}  // namespace halvory
