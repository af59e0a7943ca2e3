// libFuzzer entry for date text: the stored dates of the preferences store and the "date"
// header of the internet clock.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "platform/text/DateTimeFormat.h"

namespace {

using halvory::DateTime;

constexpr std::array<std::string_view, 2> kGamePatterns = {"yyyy/MM/dd", "yyyy/MM/dd - HH:mm:ss"};

// Whatever the pattern, a date that parses writes back as the very same text.
void CheckParse(std::string_view text, std::string_view pattern) {
    if (const auto parsed = halvory::ParseDate(text, pattern)) {
        FUZZ_CHECK(halvory::IsValid(*parsed));
        FUZZ_CHECK(halvory::FormatDate(*parsed, pattern) == text);
    }
}

std::string HttpDate(const DateTime& d) {
    static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return "Thu, " + halvory::FormatDate(d, "dd ") + kMonths[static_cast<std::size_t>(d.month - 1)] +
           halvory::FormatDate(d, " yyyy HH:mm:ss") + " GMT";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvory;
    const auto pieces = fuzz::Pieces(fuzz::AsText(data, size), 3);
    const std::string_view text = pieces[0];

    for (std::string_view pattern : kGamePatterns)
        CheckParse(text, pattern);
    CheckParse(text, fuzz::PieceOr(pieces, 1));

    if (const auto header = ParseHttpDate(text)) {
        FUZZ_CHECK(IsValid(*header));
        FUZZ_CHECK(ParseHttpDate(HttpDate(*header)) == header);
    }

    // A valid date built from the bytes: written in each game pattern it reads back whole,
    // and it survives the trip through Unix seconds.
    const std::string_view bits = fuzz::PieceOr(pieces, 2);
    DateTime d;
    d.year = 1 + static_cast<int>(fuzz::Bits(bits, 2) % 9999);
    d.month = 1 + static_cast<int>(fuzz::Bits(bits.substr(std::min<std::size_t>(2, bits.size())), 1) % 12);
    d.day = 1 + static_cast<int>(fuzz::Bits(bits.substr(std::min<std::size_t>(3, bits.size())), 1) %
                                 static_cast<unsigned>(DaysInMonth(d.year, d.month)));
    const uint64_t clock = fuzz::Bits(bits.substr(std::min<std::size_t>(4, bits.size())), 3) % 86400;
    d.hour = static_cast<int>(clock / 3600);
    d.minute = static_cast<int>(clock / 60 % 60);
    d.second = static_cast<int>(clock % 60);
    FUZZ_CHECK(IsValid(d));
    FUZZ_CHECK(ParseDate(FormatDate(d, kGamePatterns[1]), kGamePatterns[1]) == d);
    DateTime dayOnly = d;
    dayOnly.hour = dayOnly.minute = dayOnly.second = 0;
    FUZZ_CHECK(ParseDate(FormatDate(d, kGamePatterns[0]), kGamePatterns[0]) == dayOnly);
    FUZZ_CHECK(FromUnixSeconds(ToUnixSeconds(d)) == d);
    FUZZ_CHECK(ParseHttpDate(HttpDate(d)) == d);

    // Seconds from a store may be anything; a stored year past 9999 must not break formatting.
    const auto seconds = static_cast<int64_t>(fuzz::Bits(text, 8));
    const DateTime any = FromUnixSeconds(seconds);
    if (IsValid(any))
        FUZZ_CHECK(ToUnixSeconds(any) == seconds);
    FUZZ_CHECK(!FormatDate(any, kGamePatterns[1]).empty());
    DateTime raw;
    raw.year = static_cast<int>(fuzz::Bits(text, 4));
    raw.month = static_cast<int>(fuzz::Bits(bits, 4));
    raw.second = static_cast<int>(fuzz::Bits(fuzz::PieceOr(pieces, 1), 4));
    FUZZ_CHECK(!FormatDate(raw, kGamePatterns[1]).empty());
    return 0;
}
