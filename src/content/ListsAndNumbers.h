#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace halvory {

// Small list, number and time-text helpers.
namespace ExtensionMethods {

// "01:02:05", or "02:05" under an hour. Negative times show as "00:00".
std::string FormatSecondsTo0_00_00(int seconds);
// Rounds up to the next whole second first.
std::string FormatSecondsTo0_00_00(float seconds);

// An empty `lastSeparator` means none was given and `separator` goes between the last two too.
std::string ConvertListToString(const std::vector<std::string>& list, std::string_view separator,
                                std::string_view lastSeparator = {});

// Keys by ascending value (unstable: equal values come in no promised order); NaN values last.
template <typename Map>
std::vector<std::string> SortDictionaryByAscValue(const Map& dictionary);
// The ascending list reversed.
template <typename Map>
std::vector<std::string> SortDictionaryByDescValue(const Map& dictionary);

// The element of least magnitude (the first on ties, sign kept); +infinity for an empty list.
float GetMinAbsValue(const std::vector<float>& list);

inline bool IsNullOrEmpty(const char* text) {
    return text == nullptr || *text == '\0';
}
inline bool IsNullOrEmpty(std::string_view text) {
    return text.empty();
}
template <typename T>
bool IsNullOrEmpty(const std::vector<T>& list) {
    return list.empty();
}
template <typename T>
bool IsNullOrEmpty(const std::vector<T>* list) {
    return list == nullptr || list->empty();
}

inline bool IsOnRange(int value, int minInclusive, int maxInclusive) {
    return minInclusive <= value && value <= maxInclusive;
}
inline bool IsOnRange(float value, float minInclusive, float maxInclusive) {
    return minInclusive <= value && value <= maxInclusive;
}

template <typename T, std::size_t N>
std::vector<T> ToList(const std::array<T, N>& array) {
    return std::vector<T>(array.begin(), array.end());
}
template <typename T>
std::vector<T> ToList(const std::vector<T>* array) {
    return array ? *array : std::vector<T>{};
}
template <typename T>
std::vector<T> ToList(const std::vector<T>& array) {
    return array;
}

namespace detail {
template <typename T>
bool ValueLess(T a, T b);
}  // namespace detail

}  // namespace ExtensionMethods

template <typename T>
bool ExtensionMethods::detail::ValueLess(T a, T b) {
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
              [](const auto& a, const auto& b) { return detail::ValueLess<Value>(a.second, b.second); });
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
