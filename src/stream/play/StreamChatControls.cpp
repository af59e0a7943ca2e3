/*
 * Turns the streamer's ignore list and the chat's command lines into values the caller can test.
 * Both parsers split their text with Words, so commas, semicolons and blanks all separate, and
 * both fold to one case before comparing.
 */
#include "stream/play/StreamChatControls.h"

#include <vector>

#include "connectors/StreamAddress.h"
#include "platform/text/CaseMap.h"
#include "platform/text/Utf8.h"
#include "stream/play/StreamChatText.h"

namespace halvory {
namespace {

bool IsSeparator(char c) {
    return c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        if (IsSeparator(c)) {
            if (!word.empty())
                words.push_back(std::move(word));
            // A moved-from string has no promised content, so it is cleared before reuse.
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

}  // namespace

StreamIgnoreList StreamIgnoreList::Parse(std::string_view text) {
    StreamIgnoreList list;
    for (const std::string& word : Words(text)) {
        const std::size_t colon = word.find(':');
        // "kick:botrix" is stored as Kick with BOTRIX. An entry that ends at its colon, such as
        // "kick:", falls through and is kept whole as a name.
        if (colon != std::string::npos && colon + 1 < word.size()) {
            const StreamingPlatform platform =
                StreamAddress::PlatformNamed(std::string_view(word).substr(0, colon));
            if (platform != StreamingPlatform::None) {
                list.onPlatform_.emplace(platform, ToUpper(word.substr(colon + 1)));
                continue;
            }
        }
        list.everywhere_.insert(ToUpper(word));
    }
    return list;
}

bool StreamIgnoreList::Ignores(StreamingPlatform platform, std::string_view username) const {
    // Parse stores names in upper case, so the lookup has to fold the same way.
    const std::string key = StreamChatText::UpperTrimmed(username);
    return everywhere_.contains(key) || onPlatform_.contains({platform, key});
}

StreamChatCommand ReadChatCommand(std::string_view message) {
    const std::vector<std::string> words = Words(ToLower(Trim(message)));
    if (words.empty())
        return StreamChatCommand::None;
    if (words[0] == "!skip")
        return StreamChatCommand::Skip;
    if (words[0] == "!hint")
        return StreamChatCommand::Hint;
    // "!reset" alone is no command; the second word must be "session". Words after a recognised
    // command are not looked at.
    if (words[0] == "!reset" && words.size() > 1 && words[1] == "session")
        return StreamChatCommand::ResetSession;
    return StreamChatCommand::None;
}

bool MayRunChatCommands(ViewerRank rank) {
    return rank == ViewerRank::Mod || rank == ViewerRank::Streamer;
}

}  // namespace halvory
