#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace halvory {

// A calendar date and time of day, no zone attached (the caller knows whether it is UTC or
// local). Proleptic Gregorian calendar; a valid value has a year in 1..9999.
struct DateTime {
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const DateTime&, const DateTime&) = default;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);  // 0 for a month outside 1..12
bool IsValid(const DateTime& value);

// Seconds since 1970-01-01 00:00:00, reading the value as UTC. No C library time functions:
// they consult the time zone and the locale.
int64_t ToUnixSeconds(const DateTime& value);
// A moment whose year does not fit an int gives a date IsValid refuses.
DateTime FromUnixSeconds(int64_t seconds);

// Explicit patterns: "yyyy" (four digits), "MM", "dd", "HH", "mm", "ss" (two digits); every
// other character is literal text. "yyyy/MM/dd" and "yyyy/MM/dd - HH:mm:ss" are the stored forms.
std::string FormatDate(const DateTime& value, std::string_view pattern);
// Strict: each field takes exactly its digits, literal text must match, nothing may follow,
// and the result must be a real date (no 30 February). Fields the pattern lacks keep the
// defaults of DateTime.
std::optional<DateTime> ParseDate(std::string_view text, std::string_view pattern);

// An HTTP "date" header in the RFC 1123 form, "Wed, 23 Dec 2026 05:32:40 GMT", read as UTC.
std::optional<DateTime> ParseHttpDate(std::string_view text);

}  // namespace halvory
