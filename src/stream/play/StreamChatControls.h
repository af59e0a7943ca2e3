#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "connectors/StreamTypes.h"

namespace halvory {

// Who the streamer does not want judged: names, for every platform ("nightbot") or for one
// ("kick:botrix"), compared without case.
class StreamIgnoreList {
public:
    // Names separated by commas or blanks; a "platform:" prefix limits a name to that
    // platform. An unknown platform keeps the whole entry as a name, so nothing is lost.
    static StreamIgnoreList Parse(std::string_view text);

    bool Ignores(StreamingPlatform platform, std::string_view username) const;

private:
    std::set<std::string, std::less<>> everywhere_;
    std::set<std::pair<StreamingPlatform, std::string>> onPlatform_;
};

// Chat commands of the streamer and the moderators.
enum class StreamChatCommand { None, Skip, Hint, ResetSession };

// The command a line spells ("!skip", "!hint", "!reset session"), or None; case and extra
// blanks do not matter, anything after the command does.
StreamChatCommand ReadChatCommand(std::string_view message);

// Only these ranks may run a command; everyone else's command line is dropped unjudged.
bool MayRunChatCommands(ViewerRank rank);

}  // namespace halvory
