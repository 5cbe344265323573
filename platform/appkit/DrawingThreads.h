#pragma once

// The threads Qt's raster drawing shares its work out to. Large fills, image conversions and
// scalings are cut into parts handed to the process's shared thread pool, and the drawing thread
// waits for all of them. A part handed to a thread that could not be created is never run and that
// wait never ends: short of memory, the stack a new thread reserves is what fails. So the pool gets
// all its threads at the start, while memory is plentiful, with small stacks, and keeps them.
namespace DrawingThreads {

// Gives the shared pool small stacks and threads that never expire, and starts as many threads as
// it will ever use, so no later drawing needs a new one; threads made from then on share the heaps
// that exist instead of reserving one each. For the start of the program, before anything is
// drawn. Answers how many threads run; fewer than the pool's count only where some could not be
// created even now.
int startAll();

// Each thread's stack: what Qt's drawing parts use is a few buffers of pixels, tens of kilobytes;
// the system's default is 8 MB of address space per thread.
inline constexpr unsigned kStackSize = 512 * 1024;

} // namespace DrawingThreads
