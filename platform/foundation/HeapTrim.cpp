#include "platform/foundation/HeapTrim.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void HeapTrim::returnFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
