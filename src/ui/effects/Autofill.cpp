/*
 * Enabling the node restarts a count of frame time, which sets the fill until the node deactivates
 * itself.
 */
#include "ui/effects/Autofill.h"

#include <algorithm>

#include "platform/runtime/Node.h"
#include "platform/runtime/Time.h"
#include "platform/scene/Image.h"

namespace halvory {

void Autofill::OnEnable() {
    fill_ = 0.0f;
    if (fillImg)
        fillImg->fillAmount = 0.0f;
}

void Autofill::Update() {
    fill_ += Time::deltaTime;
    // A zero or negative time shows as full without dividing; 0.5 s of 2 s gives 0.25.
    if (fillImg)
        fillImg->fillAmount = totalFillTime > 0 ? std::clamp(fill_ / totalFillTime, 0.0f, 1.0f) : 1.0f;
    if (fill_ >= totalFillTime)
        node()->SetActive(false);
}

}  // namespace halvory
