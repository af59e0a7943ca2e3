#include "app/App.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // Pictures pass through buffers of a megabyte or more: a fixed threshold keeps them in
    // their own mappings, given back when freed, instead of growing the heap for good.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    halvory::App app;
    return app.Run(argc, argv);
}
