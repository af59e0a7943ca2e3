#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace halvory {

// A compiled regular expression (RE2 syntax, linear time whatever the input). A pattern
// that does not compile is logged once; such a Regex matches nothing.
class Regex {
public:
    explicit Regex(std::string_view pattern);
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;

    bool ok() const;
    // Anywhere in the text.
    bool Search(std::string_view text) const;
    // Every non-overlapping match replaced by `replacement` (\1.. name groups); returns how
    // many were replaced.
    int ReplaceAll(std::string& text, std::string_view replacement) const;
    // The first match's group `group` (0: the whole match); empty when none.
    std::string FindFirst(std::string_view text, int group = 0) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace halvory
