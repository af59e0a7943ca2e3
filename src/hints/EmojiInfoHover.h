#pragma once

#include <map>
#include <string>
#include <vector>

#include "content/EmojiInfo.h"
#include "platform/render/Color.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

class Button;
class Image;
class Level;
class Node;
class Text;

// The hint icon of levels of a special kind (the answer is a logo, a riddle, ...) and its
// explanation bubble. The bubble opens by itself on a level of a kind the player has not
// solved yet; desktop players open it by pointing at the icon, phone players by tapping it.
// In the unattended mode it opens only after the level has been on screen a while.
class EmojiInfoHover : public Behaviour {
public:
    static constexpr const char* kSeenPrefix = "SeenInfo_";

    float timeToDisplayInAfkMode = 60.0f;
    Color transparent{1, 1, 1, 0.5f};  // the icon at rest
    bool isEnabledForThisLevel = false;
    bool isShowingUp = false;
    // Authored (the game screen's builder sets them).
    Node* icon = nullptr;            // the pressable icon, shown only on levels with a category
    Image* background = nullptr;     // the bubble
    Text* iconImg = nullptr;         // the category's icon, drawn as an emoji glyph
    Text* desc = nullptr;            // the bubble's text
    std::vector<std::string> icons;  // one per category, in enum order from Gameplay
    std::map<EmojiInfo, bool> extraInfoAlreadySeen;

    // Each time a level is loaded.
    void SetNewLevel(const Level& level);
    // When a level is solved: its category's bubble no longer opens by itself.
    void SetExtraInfoAsSeen(const Level& level);
    bool IsExtraInfoSeen(EmojiInfo info);

    // Pointer events of the icon.
    void OnHover();
    void OnUnhover();
    void OnClick();

    void OpenBubble();
    void CloseBubble();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Bind();
    std::vector<Subscription> pointer_;
};

}  // namespace halvory
