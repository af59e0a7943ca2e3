#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

namespace halvory {

// The inputs of a frame, written in the same order every time and compared as they are
// written with what the previous write left, so telling an unchanged frame costs one pass
// over the bytes and no allocation once the size is known. Bitwise: a float that turns from
// 0 to -0 counts as changed, which only costs a needless redo.
class FrameState {
public:
    void Begin() {
        pos_ = 0;
        changed_ = !valid_;
        valid_ = true;
    }
    template <class T>
    void Put(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        if constexpr (sizeof(T) % 8 == 0) {
            // Inline for the common whole-word sizes (rect transforms, colours).
            if (!changed_ && pos_ + sizeof(T) <= bytes_.size() && SameWords(&value, sizeof(T))) {
                pos_ += sizeof(T);
                return;
            }
        }
        PutBytes(&value, sizeof value);
    }
    void PutString(std::string_view s) {
        Put(s.size());
        PutBytes(s.data(), s.size());
    }
    void PutBytes(const void* data, std::size_t n) {
        if (n == 0)
            return;
        if (!changed_ && pos_ + n <= bytes_.size() && std::memcmp(bytes_.data() + pos_, data, n) == 0) {
            pos_ += n;
            return;
        }
        changed_ = true;
        if (bytes_.size() < pos_ + n)
            bytes_.resize(pos_ + n);
        std::memcpy(bytes_.data() + pos_, data, n);
        pos_ += n;
    }
    // Whether anything differed from the previous write (or there was none to compare with).
    bool End() {
        if (pos_ != bytes_.size()) {
            changed_ = true;
            bytes_.resize(pos_);
        }
        return changed_;
    }
    // The next write compares with nothing: it reports a change whatever it holds.
    void Invalidate() { valid_ = false; }

private:
    bool SameWords(const void* data, std::size_t n) const {
        const unsigned char* a = bytes_.data() + pos_;
        const auto* b = static_cast<const unsigned char*>(data);
        std::uint64_t diff = 0;
        for (std::size_t i = 0; i < n; i += 8) {
            std::uint64_t x, y;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            diff |= x ^ y;
        }
        return diff == 0;
    }

    std::vector<unsigned char> bytes_;
    std::size_t pos_ = 0;
    bool changed_ = false;
    bool valid_ = false;
};

}  // namespace halvory
