// Memory the program frees reaches the system again: large blocks at once, the holes small ones
// leave when asked. Measured as the system sees it, in resident pages.
#include "platform/foundation/HeapTrim.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace {

double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(getpagesize()) / (1024.0 * 1024.0) : -1;
}

// Blocks touched page by page, so they count as resident.
void* touched(std::size_t bytes)
{
    void* block = std::malloc(bytes);
    if (block)
        std::memset(block, 1, bytes);
    return block;
}

TEST(HeapTrim, FreedMemoryGoesBackToTheSystem)
{
    if (residentMiB() < 0)
        GTEST_SKIP() << "no /proc/self/statm here";
    HeapTrim::returnLargeBlocksWhenFreed();

    // Large blocks, each freed as soon as the next one is made: none of them stays resident once
    // freed, however large the last one freed was.
    const double beforeLarge = residentMiB();
    for (std::size_t size = 1 << 20; size <= (std::size_t(48) << 20); size += std::size_t(4) << 20) {
        void* block = touched(size);
        ASSERT_NE(block, nullptr);
        std::free(block);
    }
    std::vector<void*> large;
    for (int i = 0; i < 40; ++i)
        large.push_back(touched(std::size_t(1) << 20));
    for (void* block : large)
        std::free(block);
    EXPECT_LT(residentMiB() - beforeLarge, 8.0);

    // Forty megabytes of small blocks freed under one still in use at their top: the heap cannot
    // shrink past it, and only giving back the pages inside the hole returns them.
    std::vector<void*> small;
    for (int i = 0; i < 40 * 1024; ++i)
        small.push_back(touched(1000));
    void* top = touched(1000);
    const double held = residentMiB();
    for (void* block : small)
        std::free(block);
    HeapTrim::returnFreeMemory();
    EXPECT_LT(residentMiB(), held - 30.0);
    std::free(top);
}

} // namespace
