#pragma once

#include <array>
#include <string>

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"

namespace halvory {

class Node;
class Text;

// The toolbar's sound switch. Its icon is drawn by the text engine from the two emoji.
class SoundButtonUI : public Behaviour {
public:
    Text* soundIcon = nullptr;
    // 0 = sound off, 1 = sound on.
    std::array<std::string, 2> soundSprites{"🔇", "🔊"};

    // Toggles the sound; the click is heard only when it was just turned on.
    void PressSoundButton();
    // The icon for the current switch, when the sound player exists.
    void RefreshIcon();

    // On a sized, placed node that carries a Button: adds the icon as child "Icon" (its
    // glyph `iconSize` canvas units) and binds the press. The caller's button keeps its
    // look; only the icon is ours.
    static SoundButtonUI* AttachTo(Node* buttonNode, float iconSize);

protected:
    void Start() override;
    void OnEnable() override;

private:
    Subscription press_;
};

}  // namespace halvory
