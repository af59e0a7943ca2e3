#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/log/Log.h"
#include "platform/runtime/Random.h"

namespace halvory {

// Stateless helpers shared by the whole game. Text is UTF-8; a "character" is a code point.
class ExtensionMethods {
public:
    // The additive cipher that guards the endpoint table: both texts go to ASCII (every code
    // point above 127 becomes '?'), byte i is shifted by key byte (i mod key length) modulo
    // 255, and the result travels as padded Base64. An empty key, or text that is not Base64,
    // is logged and gives the empty string.
    static std::string Encrypt(std::string_view originalText, std::string_view key);
    static std::string Decrypt(std::string_view encryptedText, std::string_view key);
    // The text as the ASCII encoding sees it: one '?' per code point above 127.
    static std::string ToAscii(std::string_view text);

    // 32-bit hash over the UTF-16 code units, two interleaved djb2 lanes; stops at a 0 unit.
    // Fixed forever: the level order of a device is derived from it.
    static int32_t SeedHash(std::string_view seed);

    // A fixed permutation for each (seed, length); lists of 0 or 1 elements are unchanged.
    template <typename T>
    static void ShuffleWithSeed(std::vector<T>& list, std::string_view seed);

    // Fisher-Yates on the global generator.
    template <typename T>
    static void Shuffle(std::vector<T>& list);

    // An element at a random index. An empty list has none: logged, and T{} comes back.
    template <typename T>
    static T GetRandomItem(const std::vector<T>& list);

    // The cutting family trims the input first; a marker that is not found leaves the whole text.
    static std::string SplitForward(std::string_view originalString, std::string_view startingString);
    static std::string SplitBackwards(std::string_view originalString, std::string_view endingString);
    static std::string SplitBetweenStrings(std::string_view originalString, std::string_view startingString,
                                           std::string_view endingString);
    // Empty when nothing was cut, judged as a result as long as the untrimmed input (UTF-16 units).
    static std::string SplitBetweenStringsOrEmpty(std::string_view originalString,
                                                  std::string_view startingString,
                                                  std::string_view endingString);
    // Pieces between separators, empty pieces dropped before each piece is trimmed.
    static std::vector<std::string> SplitBy(std::string_view originalString, std::string_view separator);
    // Every ASCII digit of the text, in order.
    static std::string ExtractNumbers(std::string_view input);
    static std::string ReplaceTurkishCharacters(std::string_view text);
    // Non-empty and only A-Z / a-z.
    static bool IsOnlyAlphabetic(std::string_view text);

    // "01:02:05", or "02:05" under an hour. Negative times show as "00:00".
    static std::string FormatSecondsTo0_00_00(int seconds);
    // Rounds up to the next whole second first.
    static std::string FormatSecondsTo0_00_00(float seconds);

    // An empty `lastSeparator` means none was given and `separator` goes between the last two too.
    static std::string ConvertListToString(const std::vector<std::string>& list, std::string_view separator,
                                           std::string_view lastSeparator = {});

    // Keys by ascending value (unstable: equal values come in no promised order); NaN values last.
    template <typename Map>
    static std::vector<std::string> SortDictionaryByAscValue(const Map& dictionary);
    // The ascending list reversed.
    template <typename Map>
    static std::vector<std::string> SortDictionaryByDescValue(const Map& dictionary);

    // The element of least magnitude (the first on ties, sign kept); +infinity for an empty list.
    static float GetMinAbsValue(const std::vector<float>& list);

    static bool IsNullOrEmpty(const char* text) { return text == nullptr || *text == '\0'; }
    static bool IsNullOrEmpty(std::string_view text) { return text.empty(); }
    template <typename T>
    static bool IsNullOrEmpty(const std::vector<T>& list) {
        return list.empty();
    }
    template <typename T>
    static bool IsNullOrEmpty(const std::vector<T>* list) {
        return list == nullptr || list->empty();
    }

    static bool IsOnRange(int value, int minInclusive, int maxInclusive) {
        return minInclusive <= value && value <= maxInclusive;
    }
    static bool IsOnRange(float value, float minInclusive, float maxInclusive) {
        return minInclusive <= value && value <= maxInclusive;
    }

    template <typename T, std::size_t N>
    static std::vector<T> ToList(const std::array<T, N>& array) {
        return std::vector<T>(array.begin(), array.end());
    }
    template <typename T>
    static std::vector<T> ToList(const std::vector<T>* array) {
        return array ? *array : std::vector<T>{};
    }
    template <typename T>
    static std::vector<T> ToList(const std::vector<T>& array) {
        return array;
    }

private:
    // One step of the seeded shuffle: the swap partner of `index`.
    static std::size_t SeedSwapIndex(float step, int index, float last);
    static float SeedStep(std::string_view seed);
    template <typename T>
    static bool ValueLess(T a, T b);
};

template <typename T>
void ExtensionMethods::ShuffleWithSeed(std::vector<T>& list, std::string_view seed) {
    if (list.size() < 2)
        return;
    const float step = SeedStep(seed);
    const int count = static_cast<int>(std::min<std::size_t>(list.size(), std::numeric_limits<int>::max()));
    const float last = static_cast<float>(count - 1);
    for (int index = count - 1; index >= 1; --index) {
        using std::swap;
        swap(list[SeedSwapIndex(step, index, last)], list[static_cast<std::size_t>(index)]);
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

template <typename T>
bool ExtensionMethods::ValueLess(T a, T b) {
    if constexpr (std::is_floating_point_v<T>) {
        // NaN would break the strict weak order std::sort relies on.
        if (std::isnan(a))
            return false;
        if (std::isnan(b))
            return true;
    }
    return a < b;
}

template <typename Map>
std::vector<std::string> ExtensionMethods::SortDictionaryByAscValue(const Map& dictionary) {
    using Value = typename Map::mapped_type;
    std::vector<std::pair<std::string, Value>> entries(dictionary.begin(), dictionary.end());
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return ValueLess<Value>(a.second, b.second); });
    std::vector<std::string> keys;
    keys.reserve(entries.size());
    for (auto& entry : entries)
        keys.push_back(std::move(entry.first));
    return keys;
}

template <typename Map>
std::vector<std::string> ExtensionMethods::SortDictionaryByDescValue(const Map& dictionary) {
    std::vector<std::string> keys = SortDictionaryByAscValue(dictionary);
    std::reverse(keys.begin(), keys.end());
    return keys;
}

}  // namespace halvory
