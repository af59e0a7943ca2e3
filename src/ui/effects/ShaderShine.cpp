/*
 * Makes a picture appear to tilt and catch the light. Each update picks a target inclination, from
 * the device attitude or from a circling path, moves the current inclination towards it and hands
 * the result to the drawing step. That step turns it into picture angles, overlay alphas, sparkle
 * glints and a glare position, but only once the look has changed enough. A level load draws a new
 * random pattern and recentres the gyro, and both steps read that state.
 */
#include "ui/effects/ShaderShine.h"

#include <algorithm>
#include <cmath>

#include "kit/Motion.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Time.h"
#include "platform/scene/Image.h"
#include "ui/UIManager.h"

namespace halvory {
namespace {

float Fract(float v) {
    return v - std::floor(v);
}

}  // namespace

void ShaderShine::Start() {
    if (UIManager::instance)
        levelLoad_ = Subscription(UIManager::instance->OnLevelLoadCallback, [this] { OnLevelLoad(); });
    // Chosen before the level-load call below, which reads usingGyro to decide whether to take a
    // centre.
    if (gyroAttitude && gyroAttitude()) {
        usingGyro = true;
        androidIntensity = kAndroidIntensity;
    }
    OnLevelLoad();
}

void ShaderShine::OnLevelLoad() {
    triangleOffset = {Random::Value(), Random::Value(), Random::Value(), 0};
    isFirstFrame = true;
    if (usingGyro) {
        // Without a reading the previous centre stays in force.
        if (const std::optional<Vec3> attitude = gyroAttitude())
            gyroCenter = *attitude;
    }
    for (std::size_t k = 0; k < sparkles.size(); ++k) {
        const Vec3 place = SparklePlace(triangleOffset, static_cast<int>(k));
        RectTransform& rt = sparkles[k]->node()->rect();
        rt.anchorMin = rt.anchorMax = {place.x, place.y};
        const float size = 26 + 44 * place.z;
        rt.sizeDelta = {size, size};
        rt.localEulerAngles.z = 90 * place.z;
    }
    // Far from any real narrowing, so the next Apply gets past its threshold and draws the new
    // pattern even if the tilt has not moved.
    shownNarrow_ = {1e9f, 1e9f};
}

// Takes the shortest way round the circle, then scales it to -1..1. Current 350 and centre 10 give
// 340, 700 and -20; -20 wins, and a maxOffset of 40 makes it -0.5.
float ShaderShine::GyroAxis(float current, float centre, float maxOffset) {
    float best = current - centre;
    for (const float candidate : {current + 360 - centre, current - 360 - centre}) {
        if (std::abs(candidate) < std::abs(best))
            best = candidate;
    }
    if (maxOffset <= 0)
        return 0;
    return std::clamp(best, -maxOffset, maxOffset) / maxOffset;
}

Vec2 ShaderShine::MoveTowards(Vec2 from, Vec2 to, float maxStep) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float distance = std::hypot(dx, dy);
    if (distance <= maxStep || distance == 0)
        return to;
    return {from.x + dx / distance * maxStep, from.y + dy / distance * maxStep};
}

// Zero up to y = 0.5, then rising to its cap of 0.15 at y = 0.65.
float ShaderShine::WhiteAlpha(float y) {
    return std::clamp(y - 0.5f, 0.0f, 0.15f);
}

// Zero from y = -0.1 upwards; y = -0.4 gives 0.3, and the cap of 0.5 is reached at -0.6.
float ShaderShine::BlackAlpha(float y) {
    return std::abs(std::clamp(y + 0.1f, -0.5f, 0.0f));
}

Vec3 ShaderShine::SparklePlace(const std::array<float, 4>& pattern, int k) {
    // Counts from 1 so that the random terms still count for the first sparkle.
    const float i = static_cast<float>(k + 1);
    const float x = 0.1f + 0.8f * Fract(pattern[0] * 7.31f * i + pattern[1] * 3.17f + 0.37f * i);
    const float y = 0.1f + 0.8f * Fract(pattern[1] * 5.13f * i + pattern[2] * 2.71f + 0.61f * i);
    const float size = Fract(pattern[2] * 4.47f * i + pattern[0] * 1.93f);
    return {x, y, size};
}

void ShaderShine::Update() {
    Vec2 target;
    if (usingGyro) {
        const std::optional<Vec3> attitude = gyroAttitude ? gyroAttitude() : std::nullopt;
        // A missing reading counts as the centre, so the picture eases back to level.
        const Vec3 now = attitude.value_or(gyroCenter);
        target = {GyroAxis(now.x, gyroCenter.x, maxGiroOffset.x),
                  GyroAxis(now.y, gyroCenter.y, maxGiroOffset.y)};
    } else {
        target = CircleTarget(Time::time);
    }
    target = {std::clamp(target.x, -1.0f, 1.0f), std::clamp(target.y, -1.0f, 1.0f)};
    // Reduced motion: the picture lies flat and the sparkle stands still.
    const bool still = MotionReduced();
    if (still)
        target = {0, 0};
    inclinationInputDest = target;
    // A new level starts at its target instead of sliding from the old inclination.
    if (isFirstFrame || still) {
        inclinationInputActual = target;
        isFirstFrame = false;
    } else {
        inclinationInputActual = MoveTowards(inclinationInputActual, target, inputSpeed * Time::deltaTime);
    }
    inclinationInput = {inclinationInputActual.x, inclinationInputActual.y, 0, 0};
    Apply();
}

void ShaderShine::Apply() {
    const Vec2 actual = inclinationInputActual;
    const float white = WhiteAlpha(actual.y), black = BlackAlpha(actual.y);
    imgRot = usingGyro ? Vec2{0, 0} : Vec2{actual.x * kMaxTiltDegrees, actual.y * kMaxTiltDegrees};
    // A tilt shows as the picture narrowing by the cosine of its angle: the look moves on when
    // that changes by a pixel or an overlay by two alpha steps, so an idle game screen is drawn
    // a few times a second rather than every frame.
    constexpr float kDegrees = 3.14159265f / 180;
    const float narrowX = pictureSize * (1 - std::cos(imgRot.y * kDegrees));
    const float narrowY = pictureSize * (1 - std::cos(imgRot.x * kDegrees));
    // Compared with the values last drawn, not the last frame's, so a slow drift adds up until it
    // shows.
    const bool still = std::abs(narrowX - shownNarrow_.x) < 1 && std::abs(narrowY - shownNarrow_.y) < 1 &&
                       std::abs(white - shownWhite_) < kAlphaStep &&
                       std::abs(black - shownBlack_) < kAlphaStep;
    if (still)
        return;
    shownNarrow_ = {narrowX, narrowY};
    shownWhite_ = white;
    shownBlack_ = black;
    if (image) {
        Vec3& angles = image->node()->rect().localEulerAngles;
        angles.x = imgRot.y;
        angles.y = -imgRot.x;
    }
    if (whiteShadow)
        whiteShadow->color =
            Color{whiteShadowGradient.r, whiteShadowGradient.g, whiteShadowGradient.b, white};
    if (blackShadow)
        blackShadow->color =
            Color{blackShadowGradient.r, blackShadowGradient.g, blackShadowGradient.b, black};
    // The sparkles catch the light in turn as the picture tilts.
    for (std::size_t k = 0; k < sparkles.size(); ++k) {
        // Sparkles three apart share a random value; the 1.7 step per index keeps their phases
        // apart.
        const float phase = 6.2832f * triangleOffset[k % 3] + static_cast<float>(k) * 1.7f;
        // The negative half of the sine is cut, leaving a sparkle at its 0.08 base alpha; a full
        // glint reaches 0.63.
        const float glint = std::max(0.0f, std::sin(phase + 2.5f * actual.x + 1.5f * actual.y));
        sparkles[k]->color.a = 0.08f + 0.55f * glint * glint;
    }
    if (glare) {
        RectTransform& rt = glare->rect();
        const float across = 0.5f + 0.45f * actual.x + 0.2f * (triangleOffset[0] - 0.5f);
        rt.anchorMin.x = rt.anchorMax.x = across;
        rt.localEulerAngles.z = 25 + 30 * triangleOffset[1];
        if (Image* band = glare->GetComponent<Image>())
            band->color.a = 0.05f + 0.07f * std::abs(actual.y);
    }
}

}  // namespace halvory
