/*
 * Finds a response header by scanning the list in arrival order, and builds an awaiter whose
 * condition reads the request's own done flag.
 */
#include "platform/net/HttpRequest.h"

#include "platform/text/Ascii.h"

namespace halvory {

std::string HttpRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (EqualsIgnoreAsciiCase(key, name))
            return value;
    }
    return {};
}

WaitAwaiter HttpRequest::Wait() {
    // The captured shared_ptr keeps the request alive while the condition exists.
    return Until([self = shared_from_this()] { return self->IsDone(); });
}

}  // namespace halvory
