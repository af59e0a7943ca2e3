#pragma once

#include <cstdint>

#include "content/Picture.h"
#include "platform/runtime/Behaviour.h"

namespace halvory {

class Image;
class Node;
class Text;

// One level on the levels screen: its picture, grey until solved, with the star once solved.
// In a single-pack game mode the levels beyond the revealed ones are blocked and show their
// number. Made from the levels screen's template; the layout sets the references.
class LevelButton : public Behaviour {
public:
    static constexpr Color kBlockedBorder{0.5f, 0.5f, 0.5f, 1.0f};

    bool initialized = false;
    // Authored.
    Image* borderFrame = nullptr;
    Image* imgPreview = nullptr;
    Text* numPreview = nullptr;
    Node* star = nullptr;

    int32_t packIndex = -1;
    int32_t levelIndex = -1;
    Picture levelSpr;
    bool isBlockedLevel = false;

    // Takes the level and names the button after its picture.
    void SetLevel(int32_t pack, int32_t level, const Picture& picture);
    void UpdateState();
    void PressButton();
};

}  // namespace halvory
