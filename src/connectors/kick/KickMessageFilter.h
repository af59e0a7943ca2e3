#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "connectors/kick/KickChatParser.h"

namespace halvory {

// Which entries of successive message lists are new. The lists overlap and give
// creation times in whole seconds only, so besides the time mark it remembers
// the messages of the mark's own second: a message of that second first listed
// in a later poll still comes through, exactly once.
class KickMessageFilter {
public:
    // The first non-empty list after Reset only sets the mark: it is chat
    // history.
    void Reset() { hasAlreadyIgnoredFirstRead = false; }

    // The entries of `list` to deliver, oldest first. An empty list changes
    // nothing.
    std::vector<const KickChatEntry*> Take(const KickMessageList& list);

    bool hasAlreadyIgnoredFirstRead = false;
    // Entries created before it are old. Kept across connections.
    int64_t lastReadTimestamp = 0;

    // A bound on the remembered messages of one second.
    static constexpr std::size_t kMaxRemembered = 4096;

private:
    static std::string KeyOf(const KickChatEntry& entry);

    std::unordered_set<std::string> seenInLastSecond_;
};

}  // namespace halvory
