/*
 * Asks glibc to return free heap memory to the system; elsewhere it does nothing.
 */
#include "platform/memory.h"

#include <malloc.h>

namespace bw {

void release_free_memory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace bw
