// libFuzzer entry for number text: settings, stored values and server replies are read with it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzInput.h"
#include "platform/text/Numbers.h"

namespace {

template <typename T>
bool SameValue(T a, T b) {
    return a == b && std::signbit(a) == std::signbit(b);
}

// A finite value writes as text that reads back to exactly that value.
template <typename T, typename Parse>
void CheckRoundTrip(T value, Parse parse) {
    const std::string text = halvory::FormatFloat(value);
    const auto back = parse(text);
    if (std::isfinite(value)) {
        FUZZ_CHECK(back.has_value());
        FUZZ_CHECK(SameValue(*back, value));
    } else {
        FUZZ_CHECK(!back.has_value());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvory;
    const std::string_view text = fuzz::AsText(data, size);

    // A parsed number formats back to a text that parses to the same number.
    const auto i32 = ParseInt(text);
    const auto i64 = ParseInt64(text);
    const auto f64 = ParseDouble(text);
    const auto f32 = ParseFloat(text);
    if (i32) {
        FUZZ_CHECK(ParseInt(FormatInt(*i32)) == i32);
        FUZZ_CHECK(i64 == int64_t{*i32});  // every int text is an int64 text
    }
    if (i64) {
        FUZZ_CHECK(ParseInt64(FormatInt(*i64)) == i64);
        FUZZ_CHECK(f64.has_value());  // and a double text
    }
    if (f64) {
        FUZZ_CHECK(std::isfinite(*f64));
        CheckRoundTrip(*f64, ParseDouble);
    }
    if (f32) {
        FUZZ_CHECK(std::isfinite(*f32));
        CheckRoundTrip(*f32, ParseFloat);
    }

    // Values straight from the bytes, NaNs and infinities included.
    if (size >= 8) {
        double d = 0;
        std::memcpy(&d, data, sizeof d);
        CheckRoundTrip(d, ParseDouble);
        const int decimals = data[0] % 18;
        const std::string fixed = FormatFixed(d, decimals);
        if (std::isfinite(d)) {
            const auto back = ParseDouble(fixed);
            FUZZ_CHECK(back.has_value());
            // Off by the rounding to `decimals` places at most, plus the double's own step.
            const double allowed =
                0.5 * std::pow(10.0, -decimals) + 2 * std::fabs(std::nextafter(d, 0.0) - d);
            FUZZ_CHECK(std::fabs(*back - d) <= allowed * (1 + 1e-9));
        }
        const auto whole = static_cast<int64_t>(fuzz::Bits(text, 8));
        FUZZ_CHECK(ParseInt64(FormatInt(whole)) == whole);
        FUZZ_CHECK(ParseInt(FormatInt(static_cast<int32_t>(whole))) == static_cast<int32_t>(whole));
    }
    if (size >= 4) {
        float f = 0;
        std::memcpy(&f, data, sizeof f);
        CheckRoundTrip(f, ParseFloat);
    }
    return 0;
}
