#pragma once

#include <string>
#include <vector>

namespace halvory {

class Node;

// What the player sees instead of empty screens and unlabelled buttons when the content
// cannot be played: a screen over everything saying what is missing and where the game
// looked. Node: ContentProblem (and ContentProblem/Title, ContentProblem/Message).
class ContentProblemScreen {
public:
    static constexpr const char* kNode = "ContentProblem";

    static Node* Build(Node* screensRoot, const std::vector<std::string>& problems);
};

}  // namespace halvory
