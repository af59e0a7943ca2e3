// Preloaded into a process to make every durable flush take as long as a slow disk's:
// fsync and fdatasync sleep HALVORY_SLOW_FSYNC_MS (20 by default) before doing their work.
//   LD_PRELOAD=build/default/bench/libslow_fsync.so COMMAND
#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>

namespace {

long DelayMs() {
    static long ms = -1;  // read once: a flush may come before main
    if (ms < 0) {
        const char* given = getenv("HALVORY_SLOW_FSYNC_MS");
        ms = given ? atol(given) : 20;
        if (ms < 0)
            ms = 0;
    }
    return ms;
}

void Stall() {
    const long ms = DelayMs();
    struct timespec wait = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0) {
    }
}

}  // namespace

extern "C" int fsync(int fd) {
    static auto real = reinterpret_cast<int (*)(int)>(0);
    if (!real)
        real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    Stall();
    return real(fd);
}

extern "C" int fdatasync(int fd) {
    static auto real = reinterpret_cast<int (*)(int)>(0);
    if (!real)
        real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    Stall();
    return real(fd);
}
