#pragma once

#include "platform/runtime/Behaviour.h"

namespace halvory {

class Image;

// A bar that fills over `totalFillTime` seconds each time it is shown, then hides itself.
class Autofill : public Behaviour {
public:
    Image* fillImg = nullptr;
    float totalFillTime = 1.0f;

    float fill() const { return fill_; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    float fill_ = 0.0f;
};

}  // namespace halvory
