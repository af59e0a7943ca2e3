// libFuzzer entry for the Twitch chat line parser: every line a chat server sends goes
// through it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "connectors/twitch/TwitchChatParser.h"
#include "platform/text/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvory;
    fuzz::QuietLog();
    const std::string_view line = fuzz::AsText(data, size);
    const TwitchChatParser::Result r = TwitchChatParser::ParseChatInput(line);
    if (r.kind == TwitchChatParser::LineKind::Chat) {
        const ChatMessage& m = r.message;
        // What reaches the game is valid text, a login and a colour it can show.
        FUZZ_CHECK(!m.username.empty());
        FUZZ_CHECK(IsValidUtf8(m.username) && IsValidUtf8(m.displayName) && IsValidUtf8(m.message));
        FUZZ_CHECK(m.hexColor.size() == 7 && m.hexColor[0] == '#');
        FUZZ_CHECK(Trim(m.message) == m.message);
        FUZZ_CHECK(m.message.size() <= line.size() * 3);
        FUZZ_CHECK(!TwitchChatParser::ShouldIgnoreUser(m.username));
    }
    // The clean-ups are safe on anything too.
    const std::string text = SanitizeUtf8(line);
    const std::string cleaned = TwitchChatParser::OptimizeMessage(text);
    FUZZ_CHECK(IsValidUtf8(cleaned) && Trim(cleaned) == cleaned);
    const std::string noBits = TwitchChatParser::RemoveMessageBitTexts(text);
    FUZZ_CHECK(noBits.size() <= text.size());
    (void)TwitchChatParser::SecondField(line);
    return 0;
}
