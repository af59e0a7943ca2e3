#pragma once

#include <string>
#include <string_view>

#include "connectors/StreamTypes.h"

namespace halvory {

// Pure functions from one received Twitch IRC line to a chat message: no sockets, clocks
// or state, so tests, the fuzzer and the benchmark call them directly.
namespace TwitchChatParser {

enum class LineKind {
    Chat,       // a chat line to raise
    Ignored,    // a bot we do not listen to
    Malformed,  // looked like chat but could not be read
};

struct Result {
    LineKind kind = LineKind::Malformed;
    ChatMessage message;
};

// "@tags :login!user@host PRIVMSG #channel :text" (tags optional) into the chat message:
// the login upper-cased, the rank from the badges, colour, display name, bits (cheer words
// removed), and the text cleaned by OptimizeMessage.
Result ParseChatInput(std::string_view line);

// The two accounts whose lines are never guesses (names upper-cased).
bool ShouldIgnoreUser(std::string_view upperName);

// Cuts out the emotes an "emotes" tag places ("ID:FROM-TO,FROM-TO/ID:FROM-TO", code points,
// both ends included), each leaving one blank; a malformed place is passed over.
std::string RemoveEmotes(std::string_view text, std::string_view emotesTag);

// Removes "Cheer<digits>" words, folds runs of white space, trims.
std::string RemoveMessageBitTexts(std::string_view message);

// The connector's own clean-up: leading "!!" folded to "!", "! x" to "!x", trailing
// supplementary characters dropped, trimmed; a command (leading "!") is lower-cased.
std::string OptimizeMessage(std::string_view message);

// A line's command and first parameter, for the connector's handling of non-chat lines;
// empty when the line has none.
std::string_view SecondField(std::string_view line);

// A server line's parts, views into the line: "@tags :prefix COMMAND target :trailing",
// every part but the command optional.
struct IrcParts {
    std::string_view tags;
    std::string_view prefix;
    std::string_view command;
    std::string_view target;
    std::string_view trailing;
};
IrcParts SplitIrcLine(std::string_view line);
// The value of tag `name` in "a=1;b=2"; empty when absent.
std::string_view TagValue(std::string_view tags, std::string_view name);
// The nick of a "nick!user@host" prefix.
std::string_view PrefixNick(std::string_view prefix);

}  // namespace TwitchChatParser
}  // namespace halvory
