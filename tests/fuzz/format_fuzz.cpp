// libFuzzer entry for composite formatting: the format texts come from the sheets, the
// arguments from players, chat and servers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "platform/text/Format.h"
#include "platform/text/Utf8.h"

namespace {

// Braces doubled, so the text reads as literal text.
std::string Escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        out.push_back(c);
        if (c == '{' || c == '}')
            out.push_back(c);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvory;
    fuzz::QuietLog();
    const auto pieces = fuzz::Pieces(fuzz::AsText(data, size), 12);
    const std::string_view format = pieces[0];
    std::vector<std::string> args;
    for (std::size_t i = 1; i < pieces.size(); ++i)
        args.emplace_back(pieces[i]);

    // Whatever the format, no throw; without braces it stands as it is.
    const std::string out = FormatArgs(format, args);
    if (format.find_first_of("{}") == std::string_view::npos)
        FUZZ_CHECK(out == format);

    // Escaped text is literal text, and placeholders between escaped literals fill in order.
    FUZZ_CHECK(FormatArgs(Escaped(format), args) == format);
    std::string composite, expected;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::size_t index = args.size() - 1 - i;
        composite += Escaped(args[i]) + "{" + std::to_string(index) + "}";
        expected += args[i] + args[index];
    }
    FUZZ_CHECK(FormatArgs(composite, args) == expected);

    // Padding counts code points and never cuts the argument.
    if (!args.empty()) {
        const int width = static_cast<int>(fuzz::Bits(format, 1) % 40);
        const std::size_t length = CodePointLength(args[0]);
        const std::size_t pad = static_cast<std::size_t>(width) > length ? width - length : 0;
        const std::string right = FormatArgs("{0," + std::to_string(width) + "}", args);
        const std::string left = FormatArgs("{0,-" + std::to_string(width) + "}", args);
        FUZZ_CHECK(right == std::string(pad, ' ') + args[0]);
        FUZZ_CHECK(left == args[0] + std::string(pad, ' '));
    }

    // A placeholder past the arguments is malformed: the format comes back unchanged.
    const std::string beyond = Escaped(format) + "{" + std::to_string(args.size()) + "}";
    FUZZ_CHECK(FormatArgs(beyond, args) == beyond);

    // Typed arguments read as their own text.
    const auto number = static_cast<int64_t>(fuzz::Bits(fuzz::PieceOr(pieces, 1), 8));
    const auto letter = static_cast<char32_t>(fuzz::Bits(fuzz::PieceOr(pieces, 2), 4));
    FUZZ_CHECK(Format("{0}|{1}|{2}", number, letter, number < 0) ==
               FormatInt(number) + "|" + EncodeUtf8(letter) + "|" + (number < 0 ? "True" : "False"));
    return 0;
}
