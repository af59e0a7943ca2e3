/*
 * Keeps a compiled RE2 program behind a pointer, so the header needs no RE2 include. The
 * constructor compiles the pattern and logs a failure; the operations then ask ok() first and
 * return their empty result (false, 0 or an empty string) when there is nothing usable to run.
 */
#include "platform/text/Regex.h"

#include <re2/re2.h>

#include <vector>

#include "platform/log/Log.h"

namespace halvory {

struct Regex::Impl {
    explicit Impl(std::string_view pattern)
        : re(re2::StringPiece(pattern.data(), pattern.size()), Options()) {}
    static RE2::Options Options() {
        RE2::Options options;
        // RE2 would otherwise log the bad pattern itself, besides the constructor's own message.
        options.set_log_errors(false);
        return options;
    }
    RE2 re;
};

Regex::Regex(std::string_view pattern) : impl_(std::make_unique<Impl>(pattern)) {
    if (!impl_->re.ok())
        Log::Error("bad regular expression \"" + std::string(pattern) + "\": " + impl_->re.error());
}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

bool Regex::ok() const {
    // impl_ is null after a move, so a moved-from Regex answers like a bad pattern.
    return impl_ && impl_->re.ok();
}

bool Regex::Search(std::string_view text) const {
    return ok() && RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), impl_->re);
}

int Regex::ReplaceAll(std::string& text, std::string_view replacement) const {
    if (!ok())
        return 0;
    return RE2::GlobalReplace(&text, impl_->re, re2::StringPiece(replacement.data(), replacement.size()));
}

std::string Regex::FindFirst(std::string_view text, int group) const {
    if (!ok() || group < 0 || group > impl_->re.NumberOfCapturingGroups())
        return {};
    // Slot 0 is the whole match, so group 2 needs three slots.
    std::vector<re2::StringPiece> groups(static_cast<std::size_t>(group) + 1);
    if (!impl_->re.Match(re2::StringPiece(text.data(), text.size()), 0, text.size(), RE2::UNANCHORED,
                         groups.data(), group + 1))
        return {};
    return std::string(groups[static_cast<std::size_t>(group)].data(),
                       groups[static_cast<std::size_t>(group)].size());
}

}  // namespace halvory
