#include "platform/foundation/HeapTrim.h"

// Any C library header says which library this is; without one __GLIBC__ is not yet defined and
// the calls below would quietly compile to nothing.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void HeapTrim::returnLargeBlocksWhenFreed()
{
#if defined(__GLIBC__)
    // A quarter megabyte: a line's picture is smaller, a band of the prompter's is larger. Setting
    // the size at all is what keeps glibc from raising it.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

void HeapTrim::returnFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
