// libFuzzer entry for the in-place JSON reader: it must accept exactly the documents
// nlohmann::json accepts and read the same values from them.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "platform/text/JsonReader.h"

namespace {

using Json = nlohmann::json;

// Walks both trees in step, with nlohmann's value choosing which checks run. The root is depth 0;
// a container at depth 33 has its kind checked but not its children, which bounds the recursion.
void Same(const Json& expected, halvory::JsonValue value, int depth) {
    FUZZ_CHECK(value.IsObject() == expected.is_object() && value.IsArray() == expected.is_array());
    FUZZ_CHECK(value.IsString() == expected.is_string() && value.IsNull() == expected.is_null());
    // nlohmann counts unsigned numbers as integers too, so 7 must answer true here and below, -7
    // only here.
    FUZZ_CHECK(value.IsInteger() == expected.is_number_integer());
    FUZZ_CHECK(value.IsUnsigned() == expected.is_number_unsigned());
    if (expected.is_string())
        FUZZ_CHECK(value.String() == expected.get_ref<const std::string&>());
    if (expected.is_boolean())
        FUZZ_CHECK(value.IsBool() && value.Bool() == expected.get<bool>());
    if (expected.is_number_integer()) {
        // Above the signed range this wraps, 18446744073709551615 reading as -1 on both sides; the
        // text check below compares the full digits.
        FUZZ_CHECK(value.Integer() == expected.get<long long>());
        FUZZ_CHECK(value.IntegerText() == expected.dump());
    }
    if (depth > 32 || (!expected.is_object() && !expected.is_array()))
        return;
    if (expected.is_object()) {
        // Looked up by key, so member order is free; for a repeated key nlohmann keeps the last
        // value.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            Same(it.value(), value[it.key()], depth + 1);
        return;
    }
    // Must precede the loop, since it keeps expected[i++] in range.
    FUZZ_CHECK(value.Size() == expected.size());
    std::size_t i = 0;
    for (halvory::JsonValue element : value)
        Same(expected[i++], element, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = halvory::fuzz::AsText(data, size);
    // With exceptions off, bad text yields a discarded value instead of throwing.
    const Json expected = Json::parse(text.begin(), text.end(), nullptr, false);
    halvory::JsonReader reader;
    FUZZ_CHECK(reader.Parse(text) == !expected.is_discarded());
    if (!expected.is_discarded())
        Same(expected, reader.Root(), 0);
    return 0;
}
