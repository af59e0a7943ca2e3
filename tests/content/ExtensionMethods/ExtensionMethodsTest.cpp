#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "content/ExtensionMethods.h"
#include "platform/log/Log.h"

namespace halvory {
namespace {

namespace EM = ExtensionMethods;

// Collects error lines while alive, keeping them off stderr.
class ErrorLog {
public:
    // The callback holds this, so the object has to stay where it was built until the destructor
    // unsubscribes it.
    ErrorLog() {
        Log::SetEchoToStderr(false);
        token_ =
            Log::OnMessage().Subscribe([this](LogType type, const std::string& message, const std::string&) {
                // Warnings and plain messages are left out, so a test can count the errors
                // exactly.
                if (type == LogType::Error)
                    lines.push_back(message);
            });
    }
    // Unsubscribes while lines still exists; a message logged later would otherwise be pushed into
    // a destroyed vector.
    ~ErrorLog() {
        Log::OnMessage().Unsubscribe(token_);
        Log::SetEchoToStderr(true);
    }
    std::vector<std::string> lines;

private:
    Event<LogType, const std::string&, const std::string&>::Token token_;
};

// Gives 0, 1, ... count - 1. After a shuffle each value is the index the element came from, so the
// list itself is the permutation.
std::vector<int> Iota(int count) {
    std::vector<int> list(static_cast<std::size_t>(count));
    std::iota(list.begin(), list.end(), 0);
    return list;
}

// ---- cipher ----

TEST(Cipher, RoundTripsAsciiTextForEveryKey) {
    // '~' is 126, so the last ++ gives 127, which still fits a signed char and ends the loop.
    std::string printable;
    for (char c = ' '; c <= '~'; ++c)
        printable.push_back(c);
    // The text with a zero byte inside is given a length, or it would end there; 8 is the seven
    // bytes written plus the literal's own closing zero. The 300 letters are longer than each of
    // the keys, so the key has to repeat.
    const std::string texts[] = {"",
                                 "a",
                                 "Hello World",
                                 "http://127.0.0.1:8765/halvory/score/upload_mobile?x=1&y=2",
                                 printable,
                                 std::string("\x01\x1f\x7f\0end", 8),
                                 std::string(300, 'z')};
    const std::string keys[] = {"k",   "HalvoryLocalKey2026", "\x7f",
                                "a b", std::string(1, '\0'),  "0123456789"};
    for (const std::string& key : keys) {
        for (const std::string& text : texts) {
            // PrintToString escapes the control and zero bytes, so a failure names its case
            // legibly.
            SCOPED_TRACE(testing::PrintToString(key) + " / " + testing::PrintToString(text));
            const std::string enciphered = EM::Encrypt(text, key);
            EXPECT_EQ(EM::Decrypt(enciphered, key), text);
            if (!text.empty()) {
                // Holds for the zero key too, which adds nothing to the bytes: Base64 turns n
                // bytes into at least 4n/3 characters, so the result is longer than the text. An
                // empty text has no bytes to change and is left out.
                EXPECT_NE(enciphered, text);
            }
        }
    }
}

// The round trip would also pass if both directions changed in the same way; these fixed results
// would not. The key starts over after its last letter, so the fourth letter of Hello meets k
// again.
TEST(Cipher, KnownBytes) {
    // H+k=179 e+e=202 l+y=229 l+k=215 o+e=212, padded Base64.
    EXPECT_EQ(EM::Encrypt("Hello", "key"), "s8rl19Q=");
    EXPECT_EQ(EM::Encrypt("http://127.0.0.1:8765/a", "HalvoryLocalKey2026"),
              "sNXg5qmhqH2hmo+ceZWnY2pqbX6Wm9c=");
    // The largest sum two ASCII bytes can make is 254: no wrap on the way in.
    EXPECT_EQ(EM::Encrypt("\x7f", "\x7f"), "/g==");
}

// Two ASCII bytes add up to 254 at most, so the tests above pass with 255 or 256 alike. Only bytes
// that Encrypt does not make from ASCII, such as 255 here, tell the two apart.
TEST(Cipher, ModulusIs255) {
    // Byte 255 under key byte 0: (255 - 0 + 255) mod 255 = 0. A mod-256 cipher would give 255,
    // which the ASCII decoding turns into '?'.
    EXPECT_EQ(EM::Decrypt("/w==", std::string(1, '\0')), std::string(1, '\0'));
    // Byte 0 under 'A': (0 - 65 + 255) mod 255 = 190, beyond ASCII, so '?'.
    EXPECT_EQ(EM::Decrypt("AA==", "A"), "?");
    // 'A' + 'a' = 162; minus 'a' gives 'A' back.
    EXPECT_EQ(EM::Decrypt("og==", "a"), "A");
}

TEST(Cipher, NonAsciiBecomesOneQuestionMarkPerCharacter) {
    const std::string key = "HalvoryLocalKey2026";
    // The characters are replaced before enciphering, so the loss is final. The emoji is four
    // bytes in UTF-8 and two units in UTF-16, but still one '?'.
    EXPECT_EQ(EM::Decrypt(EM::Encrypt("\u00F1and\u00FA \U0001F600!", key), key), "?and? ?!");
    EXPECT_EQ(EM::ToAscii("\u00C7a\xFFz"), "?a?z");  // an ill-formed byte is one character too
    // A non-ASCII key acts as its '?' form.
    EXPECT_EQ(EM::Decrypt(EM::Encrypt("text", "\u00F1k"), "?k"), "text");
}

TEST(Cipher, EmptyKeyAndBadBase64AreLoggedNotFatal) {
    ErrorLog log;
    EXPECT_EQ(EM::Encrypt("secret", ""), "");
    EXPECT_EQ(EM::Decrypt("c2VjcmV0", ""), "");
    EXPECT_EQ(log.lines.size(), 2u);
    // In turn: characters outside the Base64 alphabet, a length that is no multiple of 4, padding
    // cut short, and non-ASCII text.
    for (const char* bad : {"not base64!", "abc", "Zg=", "\u00F1\u00F1\u00F1\u00F1"}) {
        SCOPED_TRACE(bad);
        // Taken afresh in each round, so every bad text has to log exactly one error, not only the
        // right total.
        const std::size_t before = log.lines.size();
        EXPECT_EQ(EM::Decrypt(bad, "key"), "");
        EXPECT_EQ(log.lines.size(), before + 1);
    }
    // Empty input gives "" as well, so a caller cannot tell a failure from the result alone.
    EXPECT_EQ(EM::Decrypt("", "key"), "");
}

// ---- seeded shuffle ----

TEST(SeedHash, Utf16CodeUnits) {
    // The seed is a std::string so that it can carry a zero byte. The hash is signed, and the last
    // case is negative, so code that derives an index from it has to cope with that.
    struct Case {
        std::string seed;
        int32_t hash;
    };
    // Values re-computed independently from the UTF-16 code units.
    const Case cases[] = {
        {"", 371857150},
        {"a", 372029373},
        {"ab", 1093630535},
        {"abc", 1099313834},
        {std::string("a\0b", 3), 372029373},  // stops at the 0 unit
        {"\u00F1and\u00FA", 949561504},
        {"\U0001F600x", 1131360249},  // surrogate pair D83D DE00, then 'x'
        {"x\U0001F600", 923825269},
        {"\xFF", 372001873},  // an ill-formed byte hashes as U+FFFD
        {"HalvoryDevice01", -1815982924},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.seed));
        EXPECT_EQ(EM::SeedHash(c.seed), c.hash);
    }
}

TEST(ShuffleWithSeed, FixedPermutations) {
    // The length of order is also the length of the list shuffled. One seed gives unrelated orders
    // for different lengths: the first, second and fifth cases share a seed with 10, 7 and 2
    // elements.
    struct Case {
        std::string seed;
        std::vector<int> order;
    };
    // Expected orders re-computed outside this code with IEEE single-precision steps. The
    // first seeds have small hashes (step 17.06, 16.59, 17.0), so the repeat and rounding
    // work on fractions; the others have the usual large steps.
    const Case cases[] = {
        {"\uC5A8\uF353", {0, 9, 2, 3, 4, 5, 6, 7, 8, 1}},
        {"\uC5A8\uF353", {6, 1, 2, 3, 4, 5, 0}},
        {"\uC5A0\uF353", {0, 8, 1, 2, 3, 4, 9, 7, 6, 5}},
        {"\uC5A9\uF353", {5, 3, 4, 1, 2, 0}},
        {"\uC5A8\uF353", {1, 0}},
        {"abc", {2, 5, 3, 4, 1, 6, 7, 8, 9, 0}},
        {"\U0001F600x", {1, 2, 3, 4, 5, 6, 8, 0, 9, 10, 11, 7}},
        {"HalvoryDevice01", {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}},
        {"a1b2c3d4e5f6", {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                          20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 34, 0,  35, 36, 33}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.seed) + " x" + std::to_string(c.order.size()));
        std::vector<int> list = Iota(static_cast<int>(c.order.size()));
        EM::ShuffleWithSeed(list, c.seed);
        EXPECT_EQ(list, c.order);
        // A fresh list, as the shuffle works in place and a second run on the first list would
        // permute it further. Equal results show that no state is kept between calls.
        std::vector<int> again = Iota(static_cast<int>(c.order.size()));
        EM::ShuffleWithSeed(again, c.seed);
        EXPECT_EQ(again, list);
    }
}

TEST(ShuffleWithSeed, ShortListsAndOtherTypes) {
    // With no element or one there is nothing to swap, and the list comes back as it was.
    std::vector<int> none;
    EM::ShuffleWithSeed(none, "abc");
    EXPECT_TRUE(none.empty());
    std::vector<int> one{42};
    EM::ShuffleWithSeed(one, "abc");
    EXPECT_EQ(one, std::vector<int>{42});
    // The order for "abc" with ten elements above begins 2, 5, 3, so here c, f and d come first:
    // the permutation depends on seed and length, not on the element type.
    std::vector<std::string> words{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    EM::ShuffleWithSeed(words, "abc");
    EXPECT_EQ(words, (std::vector<std::string>{"c", "f", "d", "e", "b", "g", "h", "i", "j", "a"}));
    // Every seed gives a permutation, whatever its hash.
    for (const char* seed : {"", "x", "device-7f3a", "\u00C7\u00C7\u00C7", "zzzzzzzzzzzzzzzzzzzzzzzzz"}) {
        for (int count : {2, 3, 9, 64, 1000}) {
            std::vector<int> list = Iota(count);
            EM::ShuffleWithSeed(list, seed);
            // Sorting a copy has to give 0 to count - 1 again, which fails if a value was lost or
            // doubled or an index left the list.
            std::vector<int> sorted = list;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, Iota(count)) << seed << " " << count;
        }
    }
}

// ---- unseeded ----

TEST(Shuffle, PermutesOnTheGlobalGenerator) {
    // The generator is shared by the process, so the same state is set before each run to make the
    // two orders comparable.
    Random::InitState(1234);
    std::vector<int> first = Iota(20);
    EM::Shuffle(first);
    Random::InitState(1234);
    std::vector<int> second = Iota(20);
    EM::Shuffle(second);
    EXPECT_EQ(first, second);
    std::vector<int> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, Iota(20));

    // All six orders of three elements come up.
    std::set<std::vector<int>> seen;
    // Three elements have 3! = 6 orders, about 100 hits each in 600 runs. The state goes on from
    // the fixed seed above, so the outcome does not vary from one test run to the next.
    for (int i = 0; i < 600; ++i) {
        std::vector<int> list = Iota(3);
        EM::Shuffle(list);
        seen.insert(list);
    }
    EXPECT_EQ(seen.size(), 6u);

    std::vector<int> empty;
    EM::Shuffle(empty);
    std::vector<int> single{5};
    EM::Shuffle(single);
    EXPECT_EQ(single, std::vector<int>{5});
}

TEST(GetRandomItem, EveryElementAndEmptyList) {
    // A fixed state makes the 400 draws repeatable.
    Random::InitState(99);
    const std::vector<std::string> list{"a", "b", "c", "d"};
    std::set<std::string> seen;
    for (int i = 0; i < 400; ++i)
        seen.insert(EM::GetRandomItem(list));
    // Equality of the sets checks both ways: each element is reached, and nothing else is
    // returned.
    EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c", "d"}));

    ErrorLog log;
    // With nothing to pick, the item type's default value comes back, "" or 0, and each call logs
    // one error. For int that 0 looks like a real item.
    EXPECT_EQ(EM::GetRandomItem(std::vector<std::string>{}), "");
    EXPECT_EQ(EM::GetRandomItem(std::vector<int>{}), 0);
    EXPECT_EQ(log.lines.size(), 2u);
}

// ---- string cutting ----

TEST(Split, ForwardBackwardsBetween) {
    // Takes what follows the separator and trims the blanks at both ends.
    EXPECT_EQ(EM::SplitForward("12_NAME", "_"), "NAME");
    EXPECT_EQ(EM::SplitForward("  12_ NAME  ", "_"), "NAME");
    EXPECT_EQ(EM::SplitForward("a_b_c", "_"), "b_c");  // the first occurrence
    // Without the separator the whole text is kept, trimmed, so a name with no number in front
    // still works.
    EXPECT_EQ(EM::SplitForward(" NAME ", "_"), "NAME");
    EXPECT_EQ(EM::SplitForward("https://twitch.tv/chan", "twitch.tv/"), "chan");
    EXPECT_EQ(EM::SplitForward("abc", ""), "abc");

    // The counterpart: what comes before the separator, again trimmed, or the whole text when it
    // is missing.
    EXPECT_EQ(EM::SplitBackwards("12_NAME [Df=3]", "["), "12_NAME");
    EXPECT_EQ(EM::SplitBackwards("12_NAME", "["), "12_NAME");
    // The no-break space counts as a blank, so nothing is left.
    EXPECT_EQ(EM::SplitBackwards("\u00A0[x]", "["), "");

    // Cuts twice: after "[Df=" the rest is "2][Ei=riddle]", and the first "]" in that rest ends it
    // at "2". The end marker is looked for only after the first cut.
    EXPECT_EQ(EM::SplitBetweenStrings("07_TITLE [Df=2][Ei=riddle]", "[Df=", "]"), "2");
    EXPECT_EQ(EM::SplitBetweenStrings("07_TITLE [Df=2][Ei=riddle]", "[Ei=", "]"), "riddle");
    EXPECT_EQ(EM::SplitBetweenStrings("07_TITLE [Df=2", "[Df=", "]"), "2");
    EXPECT_EQ(EM::SplitBetweenStrings("x] 07_TITLE", "[", "]"), "x");  // no start: the end still cuts
}

TEST(Split, BetweenStringsOrEmpty) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // One marker is enough to count as found. The result is "" when neither cut took anything
    // away, so " abc " gives "" even though trimming makes it shorter.
    const Case cases[] = {
        {"plain", ""},    // neither marker
        {"abc]", "abc"},  // only the end marker
        {"[abc", "abc"},  // only the start marker
        {"x[abc]y", "abc"},  {"[]", ""},
        {" abc ", ""},       {"\t plain \n", ""},  // blanks around the text are not something found
        {"  abc]  ", "abc"}, {"\U0001F600", ""},   // equal lengths in UTF-16 units
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EM::SplitBetweenStringsOrEmpty(c.text, "[", "]"), c.expected);
    }
}

TEST(Split, By) {
    struct Case {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    };
    // Empty pieces are dropped first and the others trimmed afterwards, which is why "a||b" would
    // lose its middle but "a| |b" keeps a "". An empty separator leaves the text in one piece.
    const Case cases[] = {
        {"  x|y||z  ", "|", {"x", "y", "z"}},
        {"a | b |", "|", {"a", "b"}},
        {"a| |b", "|", {"a", "", "b"}},  // a blank piece is not empty until it is trimmed
        {"", "|", {}},
        {"|||", "|", {}},
        {"a<>b<><>c", "<>", {"a", "b", "c"}},
        {"a,b", "", {"a,b"}},
        {"\u00F1|\u00FA", "|", {"\u00F1", "\u00FA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EM::SplitBy(c.text, c.separator), c.pieces);
    }
}

TEST(Text, NumbersTurkishAlphabetic) {
    EXPECT_EQ(EM::ExtractNumbers("a1b22"), "122");
    // The digits of the whole text are joined, not only the first run: 07 from the front and 2
    // from the tag give "072". The result is text, so the leading zero stays.
    EXPECT_EQ(EM::ExtractNumbers("07_TITLE [Df=2]"), "072");
    EXPECT_EQ(EM::ExtractNumbers("none"), "");
    EXPECT_EQ(EM::ExtractNumbers("\u0663"
                                 "4"),
              "4");  // only ASCII digits

    EXPECT_EQ(EM::ReplaceTurkishCharacters("\u0130STANBUL \u0131l\u0131k"), "ISTANBUL ilik");
    EXPECT_EQ(EM::ReplaceTurkishCharacters("\u00C7ay"), "\u00C7ay");

    struct Case {
        const char* text;
        bool alphabetic;
    };
    // Only A to Z in either case pass. Accented letters do not, and an empty text is false
    // although it holds no wrong character.
    const Case cases[] = {{"abcXYZ", true}, {"\u00D1", false}, {"", false},    {"ab c", false},
                          {"a1", false},    {"\u00E9", false}, {"a-b", false}, {"Z", true}};
    for (const Case& c : cases)
        EXPECT_EQ(EM::IsOnlyAlphabetic(c.text), c.alphabetic) << c.text;
}

// ---- formatting and lists ----

TEST(FormatSeconds, IntAndFloat) {
    struct IntCase {
        int seconds;
        const char* text;
    };
    // Hours appear from 3600 on: 3725 = 1 * 3600 + 2 * 60 + 5. They are not cut to two digits,
    // negative values count as 0, and the largest int is 596523 hours and 847 seconds, that is
    // 14:07.
    const IntCase ints[] = {{0, "00:00"},       {59, "00:59"},
                            {60, "01:00"},      {125, "02:05"},
                            {3599, "59:59"},    {3600, "01:00:00"},
                            {3725, "01:02:05"}, {360000, "100:00:00"},
                            {-5, "00:00"},      {2147483647, "596523:14:07"}};
    for (const IntCase& c : ints)
        EXPECT_EQ(EM::FormatSecondsTo0_00_00(c.seconds), c.text) << c.seconds;

    struct FloatCase {
        float seconds;
        const char* text;
    };
    // Fractions round up before the split, so 59.2 becomes 60 and shows as a minute, and 3599.5
    // gains the hours part. NaN counts as 0. A value too large for int stops at 2147483520, the
    // largest float below 2^31, hence 12:00 and not the 14:07 of the int case.
    const FloatCase floats[] = {{0.0f, "00:00"},          {0.01f, "00:01"},       {59.2f, "01:00"},
                                {3599.5f, "01:00:00"},    {125.0f, "02:05"},      {-0.5f, "00:00"},
                                {std::nanf(""), "00:00"}, {1e20f, "596523:12:00"}};
    for (const FloatCase& c : floats)
        EXPECT_EQ(EM::FormatSecondsTo0_00_00(c.seconds), c.text) << c.seconds;
}

TEST(Lists, ConvertListToString) {
    const std::vector<std::string> xyz{"x", "y", "z"};
    // The last separator stands only between the final two items; without that argument the
    // ordinary one is used there too.
    EXPECT_EQ(EM::ConvertListToString(xyz, ", ", " and "), "x, y and z");
    EXPECT_EQ(EM::ConvertListToString(xyz, ", "), "x, y, z");
    // Two items have a single gap, and it is the last one, so ", " does not appear.
    EXPECT_EQ(EM::ConvertListToString({"x", "y"}, ", ", " & "), "x & y");
    EXPECT_EQ(EM::ConvertListToString({"x"}, ", ", " & "), "x");
    EXPECT_EQ(EM::ConvertListToString({}, ", ", " & "), "");
    // Empty items keep their place, so the separator between them remains.
    EXPECT_EQ(EM::ConvertListToString({"", ""}, "|"), "|");
}

TEST(Lists, SortDictionaryByValue) {
    // The result lists the keys, not the values. The -4 comes first in ascending order, so the
    // sign counts and not the size.
    const std::map<std::string, int> ints{{"a", 3}, {"b", 1}, {"c", 2}, {"d", -4}};
    EXPECT_EQ(EM::SortDictionaryByAscValue(ints), (std::vector<std::string>{"d", "b", "c", "a"}));
    EXPECT_EQ(EM::SortDictionaryByDescValue(ints), (std::vector<std::string>{"a", "c", "b", "d"}));

    // NaN ranks above each number, last ascending and first descending. A plain < is false both
    // ways for NaN, which breaks the strict weak ordering std::sort requires.
    const std::unordered_map<std::string, float> floats{
        {"x", 0.5f}, {"nan", std::nanf("")}, {"y", -1.0f}, {"z", 2.0f}};
    EXPECT_EQ(EM::SortDictionaryByAscValue(floats), (std::vector<std::string>{"y", "x", "z", "nan"}));
    EXPECT_EQ(EM::SortDictionaryByDescValue(floats), (std::vector<std::string>{"nan", "z", "x", "y"}));

    // Ties: every key is there, in some order.
    std::map<std::string, int> ties;
    // Even numbers get 0 and odd ones 1, so the first 25 keys sorted must have 0 and the other 25
    // must have 1. The order among equal values is left open; do not rely on it.
    for (int i = 0; i < 50; ++i)
        ties["k" + std::to_string(i)] = i % 2;
    const std::vector<std::string> sorted = EM::SortDictionaryByAscValue(ties);
    ASSERT_EQ(sorted.size(), 50u);
    for (std::size_t i = 0; i < sorted.size(); ++i)
        EXPECT_EQ(ties[sorted[i]], i < 25 ? 0 : 1);
    EXPECT_TRUE(EM::SortDictionaryByAscValue(std::map<std::string, int>{}).empty());
}

TEST(Lists, MinAbsRangeEmptyToList) {
    // Compares by size but returns the value with its sign: -1 and 1 tie, and the earlier one
    // wins.
    EXPECT_EQ(EM::GetMinAbsValue({3.0f, -1.0f, 1.0f, 2.0f}), -1.0f);  // the first on ties
    EXPECT_EQ(EM::GetMinAbsValue({0.5f, -0.25f}), -0.25f);
    // Infinity for an empty list, so the result is larger than any finite value it may be compared
    // with.
    EXPECT_EQ(EM::GetMinAbsValue({}), std::numeric_limits<float>::infinity());
    // The NaN stands first on purpose: taken as the starting minimum, it would win, since no
    // comparison with it is true.
    EXPECT_EQ(EM::GetMinAbsValue({std::nanf(""), 4.0f}), 4.0f);

    EXPECT_TRUE(EM::IsNullOrEmpty(""));
    // The cast picks the type, as a bare nullptr does not say whether text or a list is meant.
    EXPECT_TRUE(EM::IsNullOrEmpty(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(EM::IsNullOrEmpty(std::string("x")));
    EXPECT_TRUE(EM::IsNullOrEmpty(std::vector<int>{}));
    EXPECT_TRUE(EM::IsNullOrEmpty(static_cast<const std::vector<int>*>(nullptr)));
    EXPECT_FALSE(EM::IsNullOrEmpty(std::vector<int>{1}));

    // Both ends belong to the range.
    EXPECT_TRUE(EM::IsOnRange(5, 5, 7));
    EXPECT_TRUE(EM::IsOnRange(7, 5, 7));
    EXPECT_FALSE(EM::IsOnRange(8, 5, 7));
    EXPECT_FALSE(EM::IsOnRange(4, 5, 7));
    EXPECT_TRUE(EM::IsOnRange(0.5f, 0.0f, 1.0f));
    EXPECT_FALSE(EM::IsOnRange(1.0001f, 0.0f, 1.0f));
    // A comparison with NaN is false, so NaN lies in no range.
    EXPECT_FALSE(EM::IsOnRange(std::nanf(""), 0.0f, 1.0f));

    EXPECT_EQ(EM::ToList(std::array<int, 3>{4, 5, 6}), (std::vector<int>{4, 5, 6}));
    // A null pointer gives an empty list, so the caller can loop over the result without a check.
    EXPECT_TRUE(EM::ToList(static_cast<const std::vector<int>*>(nullptr)).empty());
}

}  // namespace
}  // namespace halvory
