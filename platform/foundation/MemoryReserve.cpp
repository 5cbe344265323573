#include "platform/foundation/MemoryReserve.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace {

std::atomic<void*> g_reserve{nullptr};
std::atomic<bool> g_spent{false};

// Called by operator new when the system refuses: frees the reserve for the retry, or, with nothing
// left to give, fails the allocation as usual.
void giveUpReserve()
{
    if (void* reserve = g_reserve.exchange(nullptr)) {
        g_spent = true;
        std::free(reserve);
        return;
    }
    throw std::bad_alloc();
}

} // namespace

namespace MemoryReserve {

bool hold()
{
    std::set_new_handler(giveUpReserve);
    if (!g_reserve.load()) {
        void* reserve = std::malloc(kSize);
        if (!reserve)
            return false;
        void* expected = nullptr;
        if (!g_reserve.compare_exchange_strong(expected, reserve))
            std::free(reserve);
    }
    g_spent = false;
    return true;
}

bool isSpent()
{
    return g_spent;
}

bool hasRoomFor(std::size_t bytes)
{
    // Mapped and given back at once, never touched: asks what the address space and the system's
    // commit limit allow, and leaves the allocator no block it would keep.
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return false;
    ::munmap(block, bytes);
    return true;
}

} // namespace MemoryReserve
