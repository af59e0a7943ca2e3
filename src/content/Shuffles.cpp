#include "content/Shuffles.h"

#include <cmath>

#include "platform/text/Utf8.h"

namespace halvory {

int32_t ExtensionMethods::SeedHash(std::string_view seed) {
    const std::u16string units = ToUtf16(seed);
    uint32_t h1 = 5381, h2 = 5381;
    for (std::size_t i = 0; i < units.size(); i += 2) {
        if (units[i] == 0)
            break;
        h1 = (h1 * 33u) ^ units[i];
        if (i + 1 >= units.size() || units[i + 1] == 0)
            break;
        h2 = (h2 * 33u) ^ units[i + 1];
    }
    return static_cast<int32_t>(h1 + h2 * 1566083941u);
}

float ExtensionMethods::detail::SeedStep(std::string_view seed) {
    const auto sum = static_cast<int32_t>(static_cast<uint32_t>(SeedHash(seed)) + 7u);
    return static_cast<float>(sum) / 17.0f;
}

std::size_t ExtensionMethods::detail::SeedSwapIndex(float step, int index, float last) {
    const float v = step * static_cast<float>(index);
    // Kept out of a fused multiply-add: the same seed must give the same order on every CPU.
    volatile float whole = std::floor(v / last) * last;
    float repeated = v - whole;
    repeated = std::clamp(repeated, 0.0f, last);
    // Round half to even, independent of the floating-point environment.
    float j = std::floor(repeated);
    const float fraction = repeated - j;
    if (fraction > 0.5f || (fraction == 0.5f && std::fmod(j, 2.0f) != 0.0f))
        j += 1.0f;
    return static_cast<std::size_t>(j);
}

}  // namespace halvory
