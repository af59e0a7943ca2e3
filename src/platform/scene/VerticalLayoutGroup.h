#pragma once

#include "platform/scene/HorizontalOrVerticalLayoutGroup.h"

namespace halvory {

// Children top to bottom.
class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

}  // namespace halvory
