#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace halvory {

class ViewerInfo;

// The registry's viewers by key in one flat table: a chat line's lookup among a hundred
// thousand viewers costs one probe and the viewer itself, not a walk down tree nodes. The
// index does not own the viewers; the registry keeps it in step with what it holds.
class ViewerIndex {
public:
    ViewerInfo* Find(std::string_view key) const;
    // The viewer, under its own key, which must not be indexed yet and must outlive its entry.
    void Add(ViewerInfo* viewer);
    void Clear();
    std::size_t size() const { return size_; }

private:
    struct Slot {
        std::uint64_t hash = 0;
        ViewerInfo* viewer = nullptr;
    };
    void Place(Slot slot);
    void Grow();

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
};

}  // namespace halvory
