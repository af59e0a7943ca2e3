// Writes a capture of realistic tagged chat lines, one a line, for the parse benchmarks.
//   make_chat_capture FILE [LINES]   (10,000 lines by default)
#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "ChatCapture.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_chat_capture FILE [LINES]\n");
        return 2;
    }
    int lines = 10'000;
    if (argc > 2) {
        const std::string_view text = argv[2];
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), lines);
        if (ec != std::errc() || end != text.data() + text.size() || lines < 1) {
            std::fprintf(stderr, "make_chat_capture: LINES must be a whole number of at least 1\n");
            return 2;
        }
    }
    std::ofstream out(argv[1], std::ios::binary);
    for (const std::string& line : halvory::tools::MakeChatCapture(lines))
        out << line << "\r\n";
    if (!out) {
        std::fprintf(stderr, "make_chat_capture: could not write %s\n", argv[1]);
        return 1;
    }
    std::printf("%d lines written to %s\n", lines, argv[1]);
    return 0;
}
