#pragma once

#include <vector>

#include "platform/render/Color.h"
#include "platform/render/DrawList.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Vec.h"

namespace halvory {

class Button;
class Canvas;
class InputField;

// Keyboard reach for every button and field of its canvas that the pointer could press now:
// Tab shows the focus and steps through them in reading order (Shift+Tab back); once it shows,
// the arrows go to the nearest one that way and Enter presses it (a field starts its edit). The focus shows
// as a ring over everything and hides when the pointer moves. "Could press now" means a press at its centre
// would land on it, so a pop-up's dimmer keeps the focus inside the pop-up as it keeps the
// pointer. Put it on the canvas's node, after the Canvas.
class KeyboardFocus final : public Behaviour {
public:
    // While a ring shows, the arrows and Enter belong to it: screens that use them ask.
    static bool Showing();

    Node* focused() const { return showing_ ? focused_ : nullptr; }

    Color ringColor{1.0f, 0.80f, 0.0f, 1.0f};
    float ringWidth = 6.0f;

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Target {
        Node* node = nullptr;
        Button* button = nullptr;
        InputField* field = nullptr;
        RectF bounds;
        Vec2 Centre() const { return {bounds.x + bounds.w / 2, bounds.y + bounds.h / 2}; }
    };
    std::vector<Target> Targets() const;
    void Collect(Node& node, Canvas& canvas, std::vector<Target>& out) const;
    const Target* Find(const std::vector<Target>& targets, const Node* node) const;
    void Step(const std::vector<Target>& targets, int direction);
    void Go(const std::vector<Target>& targets, Vec2 way);
    void Focus(const Target& target);
    void Press(const Target& target);
    void Hide();
    void PlaceRing(const RectF& bounds);

    Node* focused_ = nullptr;  // compared with live targets only, never followed blindly
    bool showing_ = false;
    Node* ring_ = nullptr;
    Node* edges_[4] = {};
};

}  // namespace halvory
