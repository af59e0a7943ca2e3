/*
 * Adds points in 64 bits, then clamps the sum to the int32_t range: 2147483640 plus 10 stays at
 * 2147483647.
 */
#include "stream/play/ViewerInfo.h"

#include <limits>

namespace halvory {

void ViewerInfo::AddScore(int32_t scoreAmount) {
    const int64_t sum = static_cast<int64_t>(currentScore) + scoreAmount;
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    currentScore = static_cast<int32_t>(sum > kMax ? kMax : (sum < kMin ? kMin : sum));
}

}  // namespace halvory
