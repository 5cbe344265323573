#pragma once

// Memory the program freed goes back to the system only where the allocator gives it: glibc keeps
// freed blocks in its heap for reuse, so a burst of large allocations (the pictures of a prompted
// script) stays in the program's resident size long after it is over.
namespace HeapTrim {

// Gives the allocator's free memory back to the system, where the allocator can; a few
// milliseconds on a heap of a hundred megabytes. For the end of a burst, not for a hot path.
void returnFreeMemory();

} // namespace HeapTrim
