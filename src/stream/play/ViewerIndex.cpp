/*
 * A hash table with linear probing. Find and Place walk the same path from a key's home slot, and
 * Add keeps room free, so an empty slot ends every walk. Entries leave only all together, through
 * Clear, so no gap can cut a path.
 */
#include "stream/play/ViewerIndex.h"

#include <functional>

#include "stream/play/ViewerInfo.h"

namespace halvory {
namespace {

std::uint64_t HashOf(std::string_view key) {
    return std::hash<std::string_view>{}(key);
}

}  // namespace

ViewerInfo* ViewerIndex::Find(std::string_view key) const {
    if (slots_.empty())
        return nullptr;
    const std::uint64_t hash = HashOf(key);
    // Sizes start at 64 and double, so they are powers of two and the mask replaces a modulo.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (!slot.viewer)
            return nullptr;
        // The stored hash spares most string comparisons; the key still decides, since hashes can
        // collide.
        if (slot.hash == hash && slot.viewer->key == key)
            return slot.viewer;
    }
}

void ViewerIndex::Add(ViewerInfo* viewer) {
    // At most half full, so a probe meets an empty slot soon.
    if ((size_ + 1) * 2 > slots_.size())
        Grow();
    Place({HashOf(viewer->key), viewer});
    ++size_;
}

void ViewerIndex::Clear() {
    slots_.clear();
    size_ = 0;
}

void ViewerIndex::Place(Slot slot) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = slot.hash & mask;
    while (slots_[i].viewer)
        i = (i + 1) & mask;
    slots_[i] = slot;
}

void ViewerIndex::Grow() {
    // The 33rd viewer brings 66 > 64 and doubles the table to 128. The mask changes with it, so
    // each entry is placed anew.
    std::vector<Slot> old(slots_.empty() ? 64 : slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& slot : old) {
        if (slot.viewer)
            Place(slot);
    }
}

}  // namespace halvory
