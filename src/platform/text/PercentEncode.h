#pragma once

#include <string>
#include <string_view>

namespace halvory {

// Outside text made safe for one path segment, query value or form field: every byte but the
// unreserved ones (A-Z a-z 0-9 - _ . ~) becomes %XX in upper-case hex, a blank included ("%20",
// never "+"), so the text cannot change the address or the form around it.
std::string PercentEncode(std::string_view text);

}  // namespace halvory
