#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Vec.h"

namespace halvory {

class Text;

enum class TextEmotion : int32_t { Idle = 0, Wiggle = 1, SoftShake = 2, Shake = 3, Impact = 4 };

// Animated text: late in every frame, after the text is laid out, each visible character
// moves by an offset that depends on the emotion. The amounts are in text units (one unit
// is `unitScale` canvas units, the font size when 0) with y up, as the formulas are written.
class WobblyText : public Behaviour {
public:
    TextEmotion textEmotion = TextEmotion::Idle;
    float wiggleRangeY = 0.02f;
    float wiggleSpeed = 10.0f;
    float waveOffset = 2.0f;
    float softShakeSpeed = 3.0f;
    float softShakeMagnitude = 0.005f;
    float shakeMagnitude = 0.005f;
    float impactSize = 0.75f;
    float impactTime = 0.05f;
    float unitScale = 0.0f;
    // The text moved; the node's own Text when not set.
    Text* text = nullptr;

    // Impact: how many characters are shown now. A new count is recorded; 1 starts the pops
    // again from the first character; characters newly shown get the current time.
    void ImpactUpdateShownCharacters(int shown);
    const std::vector<float>& impactSpawnTimes() const { return spawnTimes_; }

    // One character's offset for Wiggle, SoftShake and Shake (Idle and Impact: none), in
    // units, y up. `index` is the character's index, `previousX` the x (in units) of the
    // previous visible character's last corner.
    Vec2 CharacterOffset(int index, float previousX, float t) const;
    // Impact: the swell of a character spawned at `spawn` (< 0: none), a triangle rising
    // from 0 to impactTime / 2 and back within impactTime.
    float ImpactAmount(float t, float spawn) const;
    // The outward direction of corner k (the renderer's order: clockwise from top-left),
    // in units, y up.
    Vec2 ImpactCorner(int corner) const;

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    std::vector<float> spawnTimes_;
    int shownCount_ = -1;
};

}  // namespace halvory
