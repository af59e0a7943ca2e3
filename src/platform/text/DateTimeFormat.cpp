/*
 * Turns calendar dates into text and back by way of a small pattern language, and into Unix
 * seconds and back by day arithmetic. Formatting and parsing walk the pattern through the same
 * token table, so text written with a pattern follows the same field widths that the parser
 * expects. The fixed HTTP date form has its own parser, built on the same digit reader. Both
 * parsers pass their result through IsValid before handing it out; the conversions to and from
 * seconds make no such check. Nothing here applies a time zone or keeps state between calls.
 */
#include "platform/text/DateTimeFormat.h"

#include <array>
#include <limits>

#include "platform/text/Ascii.h"

namespace halvory {
namespace {

// One pattern field: the letters that name it, the DateTime member it reads or writes, and its
// width in digits.
struct Token {
    std::string_view text;
    int DateTime::*field;
    int digits;
};

// Matching is case-sensitive, which is all that separates "MM" (month) from "mm" (minute). No
// token is a prefix of another, so the order is free.
constexpr std::array<Token, 6> kTokens{{
    {"yyyy", &DateTime::year, 4},
    {"MM", &DateTime::month, 2},
    {"dd", &DateTime::day, 2},
    {"HH", &DateTime::hour, 2},
    {"mm", &DateTime::minute, 2},
    {"ss", &DateTime::second, 2},
}};

// `pos` must not lie past the pattern's end, or substr throws; both callers loop only while it is
// inside.
const Token* TokenAt(std::string_view pattern, std::size_t pos) {
    for (const Token& token : kTokens) {
        if (pattern.substr(pos).starts_with(token.text))
            return &token;
    }
    return nullptr;
}

// The width is a minimum and the sign comes on top of it: 7 at two digits gives "07", -5 at four
// gives "-0005", and 12345 at four stays whole.
void AppendPadded(std::string& out, int value, int digits) {
    // Widened first: a year read from stored seconds may be INT_MIN, whose negation is no int.
    int64_t magnitude = value;
    if (magnitude < 0) {
        out.push_back('-');
        magnitude = -magnitude;
    }
    std::string number = std::to_string(magnitude);
    if (static_cast<int>(number.size()) < digits)
        out.append(digits - number.size(), '0');
    out.append(number);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Stops at `maxDigits` even if more digits follow, which lets "20261223" be split by "yyyyMMdd".
// `pos` stays past the digits read even on failure. Callers ask for at most four digits, so the
// int cannot overflow.
std::optional<int> ReadDigits(std::string_view text, std::size_t& pos, int minDigits, int maxDigits) {
    int value = 0, count = 0;
    while (count < maxDigits && pos < text.size() && IsDigit(text[pos])) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++count;
    }
    if (count < minDigits)
        return std::nullopt;
    return value;
}

// Howard Hinnant's days_from_civil / civil_from_days.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so January and February belong to the year before and a leap
    // day falls at the very end.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year, from 0: 1 March gives 0, 1 January gives 1532 / 5 = 306, 29
    // February gives 337 + 28 = 365.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1970-01-01 has era 4 and doe 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out the leap days before dividing by 365. For day 0, doe 135080 gives
    // (135080 - 92 + 3 - 0) / 365 = 369, hence March-based year 1969.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

// Rounds down where C++ division rounds toward zero, keeping `rest` in 0..b-1 for a positive `b`.
// Second -1 becomes day -1 with rest 86399, which is 1969-12-31 23:59:59.
int64_t FloorDiv(int64_t a, int64_t b, int64_t& rest) {
    int64_t q = a / b;
    rest = a % b;
    if (rest < 0) {
        rest += b;
        --q;
    }
    return q;
}

}  // namespace

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// A month outside 1..12 has 0 days, so no day can pass for it and the table is not read out of
// bounds.
int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Second 60 is refused, so a leap second does not count as a valid time.
bool IsValid(const DateTime& v) {
    return v.year >= 1 && v.year <= 9999 && v.month >= 1 && v.month <= 12 && v.day >= 1 &&
           v.day <= DaysInMonth(v.year, v.month) && v.hour >= 0 && v.hour <= 23 && v.minute >= 0 &&
           v.minute <= 59 && v.second >= 0 && v.second <= 59;
}

int64_t ToUnixSeconds(const DateTime& v) {
    const int64_t days = DaysFromCivil(v.year, static_cast<unsigned>(v.month), static_cast<unsigned>(v.day));
    return days * 86400 + int64_t{v.hour} * 3600 + int64_t{v.minute} * 60 + v.second;
}

DateTime FromUnixSeconds(int64_t seconds) {
    int64_t rest = 0;
    const int64_t days = FloorDiv(seconds, 86400, rest);
    int64_t y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(days, y, m, d);
    DateTime out;
    // A year an int cannot hold would wrap into one that looks real: such a moment is no date.
    if (y < std::numeric_limits<int>::min() || y > std::numeric_limits<int>::max())
        return DateTime{0, 0, 0, 0, 0, 0};
    out.year = static_cast<int>(y);
    out.month = static_cast<int>(m);
    out.day = static_cast<int>(d);
    out.hour = static_cast<int>(rest / 3600);
    out.minute = static_cast<int>(rest / 60 % 60);
    out.second = static_cast<int>(rest % 60);
    return out;
}

// Text that matches no token is copied as it stands, and there is no escape: "comma" comes out as
// "co", the minute, "a".
std::string FormatDate(const DateTime& value, std::string_view pattern) {
    std::string out;
    std::size_t pos = 0;
    while (pos < pattern.size()) {
        if (const Token* token = TokenAt(pattern, pos)) {
            AppendPadded(out, value.*(token->field), token->digits);
            pos += token->text.size();
        } else {
            out.push_back(pattern[pos++]);
        }
    }
    return out;
}

// Each field needs its full width and each other pattern character an exact match. Fields the
// pattern does not name keep DateTime's initial values.
std::optional<DateTime> ParseDate(std::string_view text, std::string_view pattern) {
    DateTime out;
    std::array<bool, kTokens.size()> seen{};
    std::size_t pos = 0, at = 0;
    while (pos < pattern.size()) {
        if (const Token* token = TokenAt(pattern, pos)) {
            const auto value = ReadDigits(text, at, token->digits, token->digits);
            if (!value)
                return std::nullopt;
            // `token` points into kTokens, so its distance from the start is the field's index in
            // `seen`.
            const std::size_t slot = static_cast<std::size_t>(token - kTokens.data());
            // A field named twice must say the same thing both times.
            if (seen[slot] && out.*(token->field) != *value)
                return std::nullopt;
            seen[slot] = true;
            out.*(token->field) = *value;
            pos += token->text.size();
        } else {
            if (at >= text.size() || text[at] != pattern[pos])
                return std::nullopt;
            ++at;
            ++pos;
        }
    }
    // Text left over after the pattern is a failure too.
    if (at != text.size() || !IsValid(out))
        return std::nullopt;
    return out;
}

std::optional<DateTime> ParseHttpDate(std::string_view text) {
    static constexpr std::array<std::string_view, 7> kDays{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);

    // "Wed, 23 Dec 2026 05:32:40 GMT"
    if (text.size() < 5 || text[3] != ',' || text[4] != ' ')
        return std::nullopt;
    // The weekday must be a known name but is not compared with the date itself.
    bool dayName = false;
    for (std::string_view d : kDays)
        dayName = dayName || EqualsIgnoreAsciiCase(text.substr(0, 3), d);
    if (!dayName)
        return std::nullopt;
    std::size_t at = 5;
    DateTime out;
    const auto expect = [&](char c) {
        if (at >= text.size() || text[at] != c)
            return false;
        ++at;
        return true;
    };
    const auto day = ReadDigits(text, at, 1, 2);
    if (!day || !expect(' ') || at + 3 > text.size())
        return std::nullopt;
    out.day = *day;
    // 0 marks "no month name matched"; "Dec" at index 11 becomes 12.
    out.month = 0;
    for (std::size_t i = 0; i < kMonths.size(); ++i) {
        if (EqualsIgnoreAsciiCase(text.substr(at, 3), kMonths[i]))
            out.month = static_cast<int>(i) + 1;
    }
    if (out.month == 0)
        return std::nullopt;
    at += 3;
    if (!expect(' '))
        return std::nullopt;
    const auto year = ReadDigits(text, at, 4, 4);
    if (!year || !expect(' '))
        return std::nullopt;
    const auto hour = ReadDigits(text, at, 2, 2);
    if (!hour || !expect(':'))
        return std::nullopt;
    const auto minute = ReadDigits(text, at, 2, 2);
    if (!minute || !expect(':'))
        return std::nullopt;
    const auto second = ReadDigits(text, at, 2, 2);
    if (!second || !expect(' '))
        return std::nullopt;
    // Takes all that remains, so anything after the zone name fails the comparison.
    const std::string_view zone = text.substr(at);
    if (!EqualsIgnoreAsciiCase(zone, "GMT") && !EqualsIgnoreAsciiCase(zone, "UTC"))
        return std::nullopt;
    out.year = *year;
    out.hour = *hour;
    out.minute = *minute;
    out.second = *second;
    if (!IsValid(out))
        return std::nullopt;
    return out;
}

}  // namespace halvory
