#include "platform/appkit/DrawingThreads.h"

#include "platform/appkit/AppKitLog.h"

#include <QSemaphore>
#include <QThreadPool>

// Any C library header says which library this is; without one __GLIBC__ is not yet defined.
#include <cstdlib>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Started threads report in, then hold until every one has, so that each start takes a thread of
// its own instead of one that has just finished.
struct Roll {
    QSemaphore arrived;
    QSemaphore released;
};

// A thread whose creation failed never reports in, and Qt does not tell its caller; those that were
// created report in within microseconds, or within seconds on a machine under heavy load.
constexpr int kArrivalBoundMs = 20000;

} // namespace

int DrawingThreads::startAll()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    if (!pool)
        return 0;
#if defined(__GLIBC__)
    // glibc gives each thread that allocates a heap of its own, 64 MB of address space reserved at
    // once: started now, the threads would take as much as a long script needs, for heaps they
    // hardly use. They share the heaps there are instead.
    mallopt(M_ARENA_MAX, 1);
#endif
    pool->setStackSize(kStackSize);
    // A thread that expired would be started again by the next drawing that needs it, however short
    // of memory the program is by then.
    pool->setExpiryTimeout(-1);
    const int count = pool->maxThreadCount();
    // Shared with the starts: a thread that reports in late must still find it.
    const auto roll = std::make_shared<Roll>();
    for (int i = 0; i < count; ++i) {
        pool->start([roll] {
            roll->arrived.release();
            roll->released.acquire();
        });
    }
    int running = count;
    if (!roll->arrived.tryAcquire(count, kArrivalBoundMs)) {
        running = roll->arrived.available();
        qCWarning(lcAppKit) << "DrawingThreads: only" << running << "of" << count
                            << "threads could be started";
    }
    roll->released.release(count);
    return running;
}
