// Every libFuzzer entry over a table of nasty inputs, so builds without a fuzzer (g++) still
// run them and their invariants. The entries are compiled here under their own names.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/log/Log.h"

// Runs each fuzz entry as an ordinary unit test. The list file is expanded twice through this
// macro, first to declare one C function per entry, later to fill the table of names and pointers.
// The parameterised test at the end takes one row per case and feeds that entry the shared inputs,
// then its own seed files, expecting 0 for each. An invariant that breaks inside FUZZ_CHECK aborts
// the process, so it ends the whole run and not just one case.
#define HALVORY_FUZZ_ENTRY(name) extern "C" int HalvoryFuzz_##name(const std::uint8_t*, std::size_t);
#include "FuzzEntries.inc"
#undef HALVORY_FUZZ_ENTRY

namespace halvory {
namespace {

using Entry = int (*)(const std::uint8_t*, std::size_t);

// One row of the table. The name also picks the seed folder and ends the test's name, so renaming
// an entry means renaming its folder.
struct NamedEntry {
    const char* name;
    Entry entry;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// NamedEntry. Without it a failing case would print the struct as raw bytes.
void PrintTo(const NamedEntry& entry, std::ostream* out) {
    *out << entry.name;
}

const std::vector<NamedEntry>& Entries() {
// A list line naming X becomes the row {"X", &HalvoryFuzz_X}. The macro must be undefined before
// this point, because its body differs from the declaring one above.
#define HALVORY_FUZZ_ENTRY(name) {#name, &HalvoryFuzz_##name},
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // Rows keep the order of the list file.
    static const std::vector<NamedEntry> entries = {
#include "FuzzEntries.inc"
    };
#undef HALVORY_FUZZ_ENTRY
    return entries;
}

// The piece is taken by length, so Repeat("\0"s, 64) gives 64 NULs, while a plain "\0" literal
// would arrive as an empty view.
std::string Repeat(std::string_view piece, std::size_t times) {
    std::string out;
    // One allocation up front, since some inputs run to a megabyte.
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Deterministic bytes of every value.
std::string Noise(std::size_t size) {
    std::string out(size, '\0');
    // The state starts afresh on each call, so runs are repeatable and a shorter noise is a prefix
    // of a longer one.
    uint32_t state = 12345;
    for (char& c : out) {
        // Relies on unsigned wrap-around modulo 2^32. The first step gives 3554416254.
        state = state * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the low bits of such a generator repeat after a short
        // period. For the first state that is 0xDC.
        c = static_cast<char>(state >> 16);
    }
    return out;
}

// Inputs are shared by all entries: what is nasty for one parser is noise for another, and
// noise must be survived too. 0xFF separates the pieces of entries that take several texts.
std::vector<std::string> NastyInputs() {
    using namespace std::string_literals;
    // Literals with a NUL inside need the s suffix, or the string would end at the first NUL.
    // Where a letter from a to f follows \xFF the literal is split in two, since the escape would
    // otherwise take that letter as another hex digit.
    std::vector<std::string> inputs = {
        // Empty, NULs, separators alone.
        "",
        "\0"s,
        Repeat("\0"s, 64),
        "\xFF",
        "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF",
        "a\0b\xFF\0\xFF\0"s,
        // Ill-formed UTF-8: overlong, surrogate, beyond U+10FFFF, truncated, stray bytes.
        "\xC0\x80",
        "\xED\xA0\x80",
        "\xF4\x90\x80\x80",
        "\xE2\x82",
        "\x80\xBF\x80",
        "\xFE\xFE\xFF\xFE",
        "caf\xC3",
        "e\xCC\x81 \xE2\x80\xA8 \xC2\xA0 x \xE3\x80\x80",
        "\xEF\xBF\xBD\xEF\xBB\xBF",
        "\xF0\x9F\x98\x80\xF0\x9F\x98",
        // Braces and placeholders.
        "{",
        "}",
        "{0",
        "{0}",
        "{{{",
        "}}}",
        "{0,-}",
        "{0,",
        "{1000000000}",
        "{99999999999999}",
        "{0:x}",
        "{-1}",
        "{ 0 , -5 }",
        "{0}{1}{2}\xFF"
        "a\xFF"
        "b",
        "{0,40}\xFF\xE2\x82\xAC",
        "x{{y}}z\xFF"
        "q",
        // Numbers.
        "99999999999999999999999",
        "-9223372036854775809",
        "9223372036854775807",
        "2147483648",
        "1e400",
        "1e-400",
        "1e-45",
        "4.9e-324",
        "0x10",
        "+-1",
        "-+1",
        "++1",
        "nan",
        "inf",
        "-Infinity",
        "1.",
        ".5",
        "1e",
        "  +7  ",
        "-0",
        "0.1",
        "1E+15",
        "179769313486231570000000000000000000000000000000000000000000",
        "\x01\x00\x00\x00\x00\x00\xF0\x7F"s,
        "\x00\x00\x00\x00\x00\x00\xF8\xFF"s,
        "\x00\x00\x00\x80"s,
        // Dates.
        "2026/02/29",
        "2024/02/29",
        "2024/02/29 - 23:59:59",
        "0000/01/01",
        "9999/12/31 - 23:59:60",
        "2024/2/29",
        "2024/02/29 - 23:59:59 ",
        "Wed, 23 Dec 2026 05:32:40 GMT",
        "wed, 1 jan 2026 00:00:00 utc",
        "Wed, 32 Dec 2026 05:32:40 GMT",
        "Mon, 29 Feb 2023 00:00:00 GMT",
        "Wed, 23 Dec 2026 05:32:40",
        "Wed,",
        "   Wed, 23 Dec 2026 05:32:40 GMT\r",
        "2026/05/06\xFFyyyyyMMMdd\xFF\xFF\xFF\xFF\xFF",
        "2026-05-06 2026\xFFyyyy-MM-dd yyyy",
        // Base64.
        "====",
        "A===",
        "AB==",
        "ABC=",
        "AB=C",
        "A=B=",
        "QUJD\nREVG",
        "QU JD\tRE\r\nVG",
        "////",
        "+/+/",
        "AF==",
        // JSON content.
        "{",
        "[",
        "null",
        "[]",
        "{\"gamemodes\": [",
        "{\"gamemodes\": {}}",
        "{\"gamemodes\": [{\"name\": \"\"}, {\"name\": 7}, {\"name\": \"A\", \"packs\": [1, {\"color\": "
        "\"#zz\"}]}]}",
        R"({"languageSheets": ["../../etc/passwd", "/etc/passwd", "lang/ui.tsv", 3],
            "gamemodes": [{"name": "A", "coinIcon": "a.png\u0000/x", "packs": [{"pictures": ["a.png\u0000",
            "../pictures/a.png", "sub/../a.png", "a.png", "sub/02_B [Df=1].png"], "isSecret": "yes"}]}],
            "pcGamemodes": ["A", "A", "B"], "mobileGamemodes": "A"})",
        "{\"a\": \"\xC3\"}",
        "{\"a\": \"\\ud800\"}",
        Repeat("[", 100000),
        Repeat("{\"a\":", 20000),
        // TOML settings.
        "device = \"MOBILE\"",
        "device = \"tablet\"\nframe_cap = 0",
        "frame_cap = 99999999999",
        "frame_cap = \"60\"",
        "local_encryption_key = \"\"",
        "local_encryption_key = \"Secret-Value-Here\"\n"
        "maker_server = \"Secret-Value-Here\"",
        "[[[",
        "a = " + Repeat("[", 5000),
        "x = {a = {b = {c = 1}}}",
        "device = \"pc\"\ndevice = \"mobile\"",
        "\"frame_cap\" = 30\nlanguage = 'Spanish'\nunknown = 1",
        "language = \"\\u0000\\n\"",
        "device = \"\xC3\"",
        // Language sheets.
        "|\tID\tEnglish\tSpanish\n|\tHello\tHi\tHola\n|\thello\tAgain\tOtra\n|\tx",
        "|||||",
        "|\t\t\t\t",
        "\xEF\xBB\xBF|\tID\tFrench\n|\t k \t\"[red]\\nq[/color]\"\t",
        "|\tNOID\tEnglish",
        "|\tID\tEnglish\n|\tA\xCC\x8A\t\"\"\n|\t\xC3\x85\tx\xFF|\tID\tEnglish\n|\tb\tc",
        // Picture names.
        "07_TITLE [Df=2][Ei=riddle]",
        "[Df=99999999999999999999]",
        "_[Ei=",
        "[Df=",
        "[Ei=]",
        "x [Df=+]",
        "1_A\xCC\x81 [Ei=6][Df=0]",
        "  _  ",
        "12_\xE2\x80\xA8 [Df= 3 ]",
        // Rich text.
        "<size=50%>a<color=#FF0000>b</color><sprite name=\"x\">",
        "<<<<>>>>",
        "<color=#>",
        // Big.
        Repeat("a", 1 << 20),
        Noise(1 << 16),
        Repeat("{", 1 << 16),
        Repeat("|\t", 1 << 15),
        Repeat("\xFF", 4096),
        Repeat("9", 5000),
        Repeat("\xE2\x80\x83", 20000) + "x" + Repeat(" ", 20000),
    };
    // Every short noise length: each entry cuts its input in its own places.
    for (std::size_t n = 1; n <= 40; ++n)
        inputs.push_back(Noise(n));
    return inputs;
}

class FuzzEntry : public ::testing::TestWithParam<NamedEntry> {};

// The entry's seed corpus (seeds/NAME/), which starts the fuzzer deep in the format.
std::vector<std::string> Seeds(const char* name) {
    std::vector<std::string> seeds;
    // With an error code the iterator does not throw when the folder cannot be opened but equals
    // the end, so an entry without seeds just yields an empty list.
    std::error_code ec;
    for (const auto& file :
         std::filesystem::directory_iterator(std::filesystem::path(HALVORY_FUZZ_SEEDS) / name, ec)) {
        // Binary mode keeps line ends and other bytes exactly as the seed has them.
        std::ifstream in(file.path(), std::ios::binary);
        std::ostringstream text;
        // An empty file inserts nothing and sets the fail bit on text, but str() still gives "",
        // so it counts as an empty seed.
        text << in.rdbuf();
        // Calling str() on an rvalue lets the stream hand over its buffer without a copy.
        seeds.push_back(std::move(text).str());
    }
    return seeds;
}

TEST_P(FuzzEntry, SurvivesNastyInputs) {
    // Needed in each case: QuietLog in the entries acts once per process, so it would not silence
    // the echo again after an earlier case has turned it back on.
    Log::SetEchoToStderr(false);
    std::vector<std::string> inputs = NastyInputs();
    for (std::string& seed : Seeds(GetParam().name))
        inputs.push_back(std::move(seed));
    for (const std::string& input : inputs) {
        // EXPECT rather than ASSERT, so a non-zero result does not keep the remaining inputs from
        // running. Data and size go in separately, which carries embedded NULs through.
        EXPECT_EQ(GetParam().entry(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()), 0);
    }
    Log::SetEchoToStderr(true);
}

// The generator names each case after its entry, which lets a filter pick one; by default cases
// would only be numbered.
INSTANTIATE_TEST_SUITE_P(All, FuzzEntry, ::testing::ValuesIn(Entries()),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace halvory
