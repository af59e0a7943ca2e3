#pragma once

#include <exception>

#include "platform/log/Log.h"

namespace halvory {

// Runs a behaviour hook; a throwing hook is logged and the rest of the frame goes on.
template <class Fn>
void Guarded(const char* hook, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Exception(e, hook);
    }
}

}  // namespace halvory
