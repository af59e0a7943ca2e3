#pragma once

#include "platform/scene/HorizontalOrVerticalLayoutGroup.h"

namespace halvory {

// Children left to right.
class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

}  // namespace halvory
