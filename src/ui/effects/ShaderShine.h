#pragma once

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "platform/render/Color.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/Vec.h"

namespace halvory {

class Image;
class Node;

// The shine on the level's picture. The renderer runs no picture shaders, so the look is
// drawn with what it has: the picture tilts (about x and y, up to 10 degrees), a sparkle
// overlay (small stars and a glare band) takes a new pattern from the level's three random
// values and twinkles with the tilt, and a white and a black overlay darken or light the
// picture with the tilt's y. The inputs a shader would take are kept under their names.
class ShaderShine : public Behaviour {
public:
    static constexpr float kAndroidIntensity = 1.33f;
    static constexpr float kMaxTiltDegrees = 10.0f;
    static constexpr int kSparkles = 6;
    static constexpr float kAlphaStep = 2.0f / 255;

    bool usingGyro = false;
    // The device attitude's Euler angles in degrees (0..360); empty: no gyroscope.
    std::function<std::optional<Vec3>()> gyroAttitude;
    Image* image = nullptr;
    // Its side in canvas units, for telling when a tilt shows.
    float pictureSize = 640.0f;
    Vec2 inclinationInputActual{0, 0};
    Vec2 inclinationInputDest{0, 0};
    Vec2 imgRot{0, 0};
    float inputSpeed = 5.0f;
    bool isFirstFrame = true;
    Vec3 gyroCenter{0, 0, 0};
    Vec2 maxGiroOffset{40, 60};
    Color whiteShadowGradient = Color::White();
    Color blackShadowGradient = Color::Black();
    Image* whiteShadow = nullptr;
    Image* blackShadow = nullptr;
    // Sparkle overlay: the stars and the glare band, children of the picture.
    std::vector<Image*> sparkles;
    Node* glare = nullptr;

    // The shader inputs: "_TriangleOffset", "_InclinationInput", "_AndroidIntensity".
    std::array<float, 4> triangleOffset{};
    std::array<float, 4> inclinationInput{};
    float androidIntensity = 1.0f;

    // A new sparkle pattern (three random values), the next frame jumps to its tilt.
    void OnLevelLoad();

    // The shortest signed angle from `centre` to `current` (degrees), clamped to
    // +-maxOffset and divided by it.
    static float GyroAxis(float current, float centre, float maxOffset);
    // Without gyroscope the target circles slowly.
    static Vec2 CircleTarget(float t) { return {std::cos(0.25f * t), std::sin(0.25f * t)}; }
    // A straight move of at most `maxStep`, no overshoot.
    static Vec2 MoveTowards(Vec2 from, Vec2 to, float maxStep);
    static float WhiteAlpha(float y);
    static float BlackAlpha(float y);
    // Where sparkle k sits (0..1 of the picture) and how big it is (0..1), from the pattern.
    static Vec3 SparklePlace(const std::array<float, 4>& pattern, int k);

protected:
    void Start() override;
    void Update() override;

private:
    void Apply();

    Subscription levelLoad_;
    // The look last drawn, so an idle picture is not redrawn for changes nobody can see.
    Vec2 shownNarrow_{1e9f, 1e9f};
    float shownWhite_ = -1, shownBlack_ = -1;
};

}  // namespace halvory
