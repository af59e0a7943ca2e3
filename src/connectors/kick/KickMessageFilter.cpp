#include "connectors/kick/KickMessageFilter.h"

namespace halvory {

std::string KickMessageFilter::KeyOf(const KickChatEntry& entry) {
    if (!entry.id.empty())
        return "#" + entry.id;
    // Without an id the sender and the text tell a message apart.
    return entry.username + '\x1f' + entry.content;
}

std::vector<const KickChatEntry*> KickMessageFilter::Take(const KickMessageList& list) {
    std::vector<const KickChatEntry*> fresh;
    if (list.listed == 0)
        return fresh;
    for (const KickChatEntry& entry : list.entries) {
        if (entry.createdAt < lastReadTimestamp)
            continue;
        std::string key = KeyOf(entry);
        if (entry.createdAt == lastReadTimestamp && seenInLastSecond_.contains(key))
            continue;
        if (hasAlreadyIgnoredFirstRead)
            fresh.push_back(&entry);
        if (entry.createdAt > lastReadTimestamp) {
            lastReadTimestamp = entry.createdAt;
            seenInLastSecond_.clear();
        }
        if (seenInLastSecond_.size() < kMaxRemembered)
            seenInLastSecond_.insert(std::move(key));
    }
    hasAlreadyIgnoredFirstRead = true;
    return fresh;
}

}  // namespace halvory
