/*
 * Formats times, joins texts and picks the value nearest zero. The float overload only makes its
 * input fit an int, then hands over to the int one, so both share one layout.
 */
#include "content/ListsAndNumbers.h"

#include <cmath>
#include <limits>

#include "platform/text/Numbers.h"

namespace halvory {
namespace {

// Two digits at least, as the "00" pattern writes them.
std::string TwoDigits(int value) {
    std::string text = FormatInt(value);
    return text.size() < 2 ? std::string(2 - text.size(), '0') + text : text;
}

}  // namespace

std::string ExtensionMethods::FormatSecondsTo0_00_00(int seconds) {
    seconds = std::max(seconds, 0);
    const int secondsPart = seconds % 60;
    // 3725 seconds give 62 whole minutes, which split into 1 hour and 2 minutes: "01:02:05".
    const int totalMinutes = seconds / 60;
    const int minutesPart = totalMinutes % 60;
    const int hours = totalMinutes / 60;
    std::string text;
    if (hours > 0)
        text = TwoDigits(hours) + ":";
    return text + TwoDigits(minutesPart) + ":" + TwoDigits(secondsPart);
}

std::string ExtensionMethods::FormatSecondsTo0_00_00(float seconds) {
    // NaN passes through ceil and clamp unchanged, and converting it to int is undefined.
    if (std::isnan(seconds))
        return FormatSecondsTo0_00_00(0);
    const float up = std::ceil(seconds);
    constexpr float kMax = 2147483520.0f;  // largest float below 2^31
    // Clamping must come before the cast, since a float outside int's range has no defined
    // conversion.
    return FormatSecondsTo0_00_00(static_cast<int>(std::clamp(up, 0.0f, kMax)));
}

std::string ExtensionMethods::ConvertListToString(const std::vector<std::string>& list,
                                                  std::string_view separator,
                                                  std::string_view lastSeparator) {
    std::string text;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // With ", " and " and ", three items become "a, b and c"; a single item gets no separator.
        if (i > 0)
            text += i + 1 == list.size() && !lastSeparator.empty() ? lastSeparator : separator;
        text += list[i];
    }
    return text;
}

float ExtensionMethods::GetMinAbsValue(const std::vector<float>& list) {
    float best = std::numeric_limits<float>::infinity();
    float bestAbs = best;
    for (float value : list) {
        // The strict comparison keeps the first of {-2, 2} and skips NaN, which compares false.
        if (std::fabs(value) < bestAbs) {
            best = value;
            bestAbs = std::fabs(value);
        }
    }
    return best;
}

}  // namespace halvory
