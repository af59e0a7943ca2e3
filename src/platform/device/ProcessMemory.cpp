/*
 * Reads the resident page count the Linux kernel publishes for this process and multiplies it by
 * the page size to get bytes.
 */
#include "platform/device/ProcessMemory.h"

#include <unistd.h>

#include <fstream>

namespace halvory {

std::int64_t ResidentMemoryBytes() {
    // Second field of /proc/self/statm: resident pages.
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0, resident = 0;
    if (!(statm >> size >> resident))
        return 0;
    const long page = sysconf(_SC_PAGESIZE);
    return resident * (page > 0 ? page : 4096);
}

}  // namespace halvory
