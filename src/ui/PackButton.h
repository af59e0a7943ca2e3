#pragma once

#include <cstdint>

#include "platform/runtime/Behaviour.h"

namespace halvory {

class Image;
class NuevoPack;
class Node;
class Text;
class TextSizer;

enum class PackButtonStatus : int32_t { Hidden = 0, SecretCovered = 1, Locked = 2, Enabled = 3 };

// One pack on the packs screen: its icon and colour, and either its progress or the stars
// it still wants. Made from the packs screen's template; the layout sets the references.
class PackButton : public Behaviour {
public:
    bool initialized = false;
    PackButtonStatus currentStatus = PackButtonStatus::Hidden;
    NuevoPack* pack = nullptr;
    int32_t packIndex = -1;

    // Authored.
    Image* iconFrameImg = nullptr;
    Image* iconImg = nullptr;
    Image* fillBar = nullptr;
    Image* starsReqFill = nullptr;
    Text* titleTxt = nullptr;
    Text* starsReqTxt = nullptr;
    Text* progressTxt = nullptr;  // "completed / levels" beside the fill bar
    Node* lockFrameIcon = nullptr;
    Node* secretCover = nullptr;
    Node* lockedContainer = nullptr;
    Node* unlockedContainer = nullptr;
    // Says how many stars a locked pack still wants, for a while after a press that opens
    // nothing (its panel fits the text and hides itself when its timer bar is full).
    Text* needsStarsTxt = nullptr;
    TextSizer* needsStarsSizer = nullptr;
    static constexpr float kNeedsStarsSeconds = 2.5f;

    // Binds the button to the pack of that index and draws it. Done once when the packs
    // screen is built; again only when another game mode's packs are shown.
    void Initialize(NuevoPack& newPack, int32_t index);
    PackButtonStatus GetStatus() const;
    void UpdateVisuals();
    void PressButton();
    // Bound to the button that unlocks the secret pack.
    static void UnlockSecretPack();
    void ReducePackCost(int32_t amount);

private:
    void ShowNeedsStars();
};

}  // namespace halvory
