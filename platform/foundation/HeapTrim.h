#pragma once

// Memory the program freed goes back to the system only where the allocator gives it: glibc keeps
// freed blocks in its heap for reuse, so a burst of large allocations (the pictures of a prompted
// script) stays in the program's resident size long after it is over.
namespace HeapTrim {

// Gives the allocator's free memory back to the system, where the allocator can; a few
// milliseconds on a heap of a hundred megabytes. For the end of a burst, not for a hot path.
void returnFreeMemory();

// Large blocks (pictures, layouts of long paragraphs) are mapped on their own and given back the
// moment they are freed. glibc otherwise raises that size to the largest block freed so far, and
// later blocks of that size land in the heap, where the holes they leave between smaller blocks
// are never given back: ten megabytes and more after each Prompt session. For the start of the
// program, before the first such block.
void returnLargeBlocksWhenFreed();

} // namespace HeapTrim
