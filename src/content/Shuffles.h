#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/log/Log.h"
#include "platform/runtime/Random.h"

namespace halvory {

// The shuffles that order levels, keyboard letters and hint choices.
namespace ExtensionMethods {

// 32-bit hash over the UTF-16 code units, two interleaved djb2 lanes; stops at a 0 unit.
// Fixed forever: the level order of a device is derived from it.
int32_t SeedHash(std::string_view seed);

// A fixed permutation for each (seed, length); lists of 0 or 1 elements are unchanged.
template <typename T>
void ShuffleWithSeed(std::vector<T>& list, std::string_view seed);

// Fisher-Yates on the global generator.
template <typename T>
void Shuffle(std::vector<T>& list);

// An element at a random index. An empty list has none: logged, and T{} comes back.
template <typename T>
T GetRandomItem(const std::vector<T>& list);

namespace detail {
// One step of the seeded shuffle: the swap partner of `index`.
std::size_t SeedSwapIndex(float step, int index, float last);
float SeedStep(std::string_view seed);
}  // namespace detail

}  // namespace ExtensionMethods

template <typename T>
void ExtensionMethods::ShuffleWithSeed(std::vector<T>& list, std::string_view seed) {
    if (list.size() < 2)
        return;
    const float step = detail::SeedStep(seed);
    const int count = static_cast<int>(std::min<std::size_t>(list.size(), std::numeric_limits<int>::max()));
    const float last = static_cast<float>(count - 1);
    for (int index = count - 1; index >= 1; --index) {
        using std::swap;
        swap(list[detail::SeedSwapIndex(step, index, last)], list[static_cast<std::size_t>(index)]);
    }
}

template <typename T>
void ExtensionMethods::Shuffle(std::vector<T>& list) {
    const int count = static_cast<int>(std::min<std::size_t>(list.size(), std::numeric_limits<int>::max()));
    for (int n = count; n > 1; --n) {
        using std::swap;
        const int r = Random::Range(0, n);
        swap(list[static_cast<std::size_t>(r)], list[static_cast<std::size_t>(n - 1)]);
    }
}

template <typename T>
T ExtensionMethods::GetRandomItem(const std::vector<T>& list) {
    if (list.empty()) {
        Log::Error("GetRandomItem: the list is empty");
        return T{};
    }
    const int count = static_cast<int>(std::min<std::size_t>(list.size(), std::numeric_limits<int>::max()));
    return list[static_cast<std::size_t>(Random::Range(0, count))];
}

}  // namespace halvory
