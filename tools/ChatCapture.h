/*
 * One function builds every line by drawing from small fixed tables and joining the picks into a
 * tag block, a sender prefix and a PRIVMSG. A single running random state feeds all the draws, so
 * adding, removing or moving one changes everything generated after it. Some draws happen only on
 * certain lines, such as a cheer amount or a subscription length. The lines come back without a
 * line ending.
 */
#pragma once

// Realistic tagged chat lines of the platform's IRC dialect, made from templates: badges,
// colours, display names in several scripts, emotes, cheers, emoji and commands. The same
// seed gives the same capture, so benchmark runs compare like with like.

#include <cstdint>
#include <string>
#include <vector>

namespace halvory::tools {

// A count of 0 gives an empty result; a negative one must not be passed, since the cast for
// reserve would turn it into a huge size.
inline std::vector<std::string> MakeChatCapture(int lines, std::uint32_t seed = 20261225) {
    std::uint32_t state = seed;
    // Steps the state modulo 2^32 and drops its low 8 bits, which repeat soonest in such a
    // generator. The result is below n and also below 2^24; n must not be 0.
    auto next = [&state](std::uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    static const char* const badges[] = {"",
                                         "subscriber/12",
                                         "vip/1,subscriber/6",
                                         "moderator/1,subscriber/24",
                                         "broadcaster/1,subscriber/0,glhf-pledge/1",
                                         "founder/0",
                                         "premium/1",
                                         "partner/1,subscriber/3",
                                         "sub-gifter/5,subscriber/9"};
    static const char* const colours[] = {"",        "#FF4500", "#1E90FF", "#9ACD32",
                                          "#8A2BE2", "#00FF7F", "#DAA520"};
    static const char* const names[] = {"Viewer",
                                        "LunaMoon",
                                        "xX_Gamer_Xx",
                                        "\xE3\x81\x95\xE3\x81\x8F\xE3\x82\x89",
                                        "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD",
                                        "\xEB\xB3\x84\xEB\xB9\x9B",
                                        "\xD9\x85\xD8\xB1\xD9\x8A\xD9\x85",
                                        "ChatFan2026",
                                        "PixelPainter"};
    // An escape takes in every hex digit that follows it, so a letter from a to f or a digit must
    // not come straight after one.
    static const char* const texts[] = {"perro",
                                        "el gato negro",
                                        "!hint",
                                        "!! Pista",
                                        "is it a GIRAFFE?",
                                        "jirafa \xF0\x9F\xA6\x92",
                                        "\xF0\x9F\x98\x82\xF0\x9F\x98\x82\xF0\x9F\x98\x82",
                                        "Kappa Kappa",
                                        "\xE3\x82\xAD\xE3\x83\xAA\xE3\x83\xB3",
                                        "\xD0\xB6\xD0\xB8\xD1\x80\xD0\xB0\xD1\x84",
                                        "lol that was close PogChamp",
                                        "elefante",
                                        "BANANA \xF0\x9F\x8D\x8C",
                                        "wait what",
                                        "\xD8\xB2\xD8\xB1\xD8\xA7\xD9\x81\xD8\xA9",
                                        "! mono"};
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(lines));
    for (int i = 0; i < lines; ++i) {
        // The bounds 9, 16 and 7 used for the tables are their literal sizes and must change with
        // them.
        const std::string name = names[next(9)];
        std::string login;
        // Lowercases ASCII and turns each non-ASCII byte into a 'u', so a name of three 3-byte
        // characters becomes nine of them.
        for (char c : name)
            login += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : ((c & 0x80) ? 'u' : c);
        login += std::to_string(next(10000));
        std::string text = texts[next(16)];
        int bits = 0;
        // About one line in twenty is a cheer of 100 to 1000 bits; a draw of 4 gives 500 and the
        // prefix "Cheer500 ", matching the bits tag below.
        if (next(20) == 0) {
            bits = 100 * static_cast<int>(1 + next(10));
            text = "Cheer" + std::to_string(bits) + " " + text;
        }
        const char* badge = badges[next(9)];
        std::string line = "@badge-info=";
        if (std::string(badge).find("subscriber/") != std::string::npos)
            line += "subscriber/" + std::to_string(1 + next(36));
        // The std::string wrapper is needed because two character pointers cannot be joined with
        // +.
        line += ";badges=" + std::string(badge);
        if (bits > 0)
            line += ";bits=" + std::to_string(bits);
        line += ";client-nonce=" + std::to_string(100000000 + next(900000000));
        line += ";color=" + std::string(colours[next(7)]) + ";display-name=" + name;
        // Drawn apart from the text: the two inclusive ranges match the words of "Kappa Kappa".
        line += next(4) == 0 ? ";emotes=25:0-4,6-10" : ";emotes=";
        line += ";first-msg=0;flags=;id=" + std::to_string(next(1u << 30)) + "-a1b2-4c3d-9e8f-" +
                std::to_string(next(1u << 30));
        line += ";mod=" + std::string(std::string(badge).find("moderator") != std::string::npos ? "1" : "0");
        line += ";returning-chatter=0;room-id=12345678;subscriber=" +
                std::string(std::string(badge).find("subscriber") != std::string::npos ? "1" : "0");
        line += ";tmi-sent-ts=" + std::to_string(1766620000000ull + static_cast<unsigned long long>(i) * 37);
        line += ";turbo=0;user-id=" + std::to_string(10000000 + next(90000000)) + ";user-type=";
        // The leading space ends the tag block, whose last value is empty.
        line += " :" + login + "!" + login + "@" + login + ".tmi.twitch.tv PRIVMSG #somestreamer :" + text;
        out.push_back(std::move(line));
    }
    return out;
}

}  // namespace halvory::tools
