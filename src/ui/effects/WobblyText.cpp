/*
 * Moves the corners of laid-out glyphs each frame to animate a text. LateUpdate chooses the path:
 * Impact swells each glyph about its place by its own spawn time, while the other moving emotions
 * shift the whole quad by CharacterOffset. The spawn times come from ImpactUpdateShownCharacters,
 * which must be told the shown count for Impact to do anything.
 */
#include "ui/effects/WobblyText.h"

#include <algorithm>
#include <cmath>

#include "kit/Motion.h"
#include "platform/render/TextLayout.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Time.h"
#include "platform/scene/Text.h"

namespace halvory {

void WobblyText::Awake() {
    if (!text)
        text = node()->GetComponent<Text>();
}

void WobblyText::ImpactUpdateShownCharacters(int shown) {
    if (shown == shownCount_)
        return;
    shownCount_ = shown;
    if (shown == 1)
        spawnTimes_.clear();
    // Only missing entries are added: going from 1 to 4 shown gives three characters the same
    // time. A smaller count other than 1 keeps the old times.
    while (static_cast<int>(spawnTimes_.size()) < shown)
        spawnTimes_.push_back(Time::time);
}

Vec2 WobblyText::CharacterOffset(int index, float previousX, float t) const {
    switch (textEmotion) {
        case TextEmotion::Wiggle:
            // The glyph's x position delays the phase, so the letters ride one travelling wave.
            return {0, wiggleRangeY * std::sin(t * wiggleSpeed - previousX * waveOffset)};
        case TextEmotion::SoftShake: {
            const float i = static_cast<float>(index);
            // Adding the index to the phase keeps neighbours out of step.
            return {softShakeMagnitude * std::sin(t * 11 * softShakeSpeed + i),
                    softShakeMagnitude * std::cos(t * 17 * softShakeSpeed + i)};
        }
        case TextEmotion::Shake:
            return {(Random::Value() * 2 - 1) * shakeMagnitude, (Random::Value() * 2 - 1) * shakeMagnitude};
        case TextEmotion::Idle:
        case TextEmotion::Impact:
            break;
    }
    return {0, 0};
}

float WobblyText::ImpactAmount(float t, float spawn) const {
    if (spawn < 0 || impactTime <= 0)
        return 0;
    // With impactTime 0.05, a character 0.0125 s old gives 0.0125, one 0.025 s old gives the peak
    // of 0.025, and from 0.05 s on it is 0.
    float e = std::min(std::max(t - spawn, 0.0f), impactTime);
    const float h = impactTime / 2;
    e = std::fmod(e, impactTime);
    return h - std::abs(e - h);
}

Vec2 WobblyText::ImpactCorner(int corner) const {
    const float s = impactSize;
    switch (corner & 3) {
        case 0:
            return {-s, s};  // top-left
        case 1:
            return {s, s};  // top-right
        case 2:
            return {s, -s};  // bottom-right
        default:
            return {-s, -s};  // bottom-left
    }
}

void WobblyText::LateUpdate() {
    if (!text || textEmotion == TextEmotion::Idle || !text->node()->activeInHierarchy() || MotionReduced())
        return;
    const float unit = unitScale > 0 ? unitScale : text->style.fontSize;
    if (unit <= 0)
        return;
    const float t = Time::time;
    std::vector<GlyphQuad>& glyphs = text->MutableGlyphs();
    float previousX = 0;
    for (GlyphQuad& g : glyphs) {
        if (!g.visible)
            continue;
        if (textEmotion == TextEmotion::Impact) {
            // A character with no recorded time gets -1, for which ImpactAmount answers 0.
            const std::size_t i = static_cast<std::size_t>(std::max(g.charIndex, 0));
            const float amount = ImpactAmount(t, i < spawnTimes_.size() ? spawnTimes_[i] : -1.0f);
            for (int k = 0; k < 4; ++k) {
                const Vec2 d = ImpactCorner(k);
                g.corners[k].x += amount * d.x * unit;
                // Subtracted because the offsets have y up and the corners have y down.
                g.corners[k].y -= amount * d.y * unit;
            }
            continue;
        }
        const Vec2 offset = CharacterOffset(g.charIndex, previousX, t);
        // Read before the quad moves, for the next visible glyph. Hidden glyphs don't change it.
        previousX = g.corners[2].x / unit;
        for (Vertex& v : g.corners) {
            v.x += offset.x * unit;
            v.y -= offset.y * unit;
        }
    }
}

}  // namespace halvory
