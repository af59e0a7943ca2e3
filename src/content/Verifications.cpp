#include "content/Verifications.h"

#include "platform/log/Log.h"

namespace halvory {

void Verifications::Start() {
    Log::Info(kReminder);
}

}  // namespace halvory
