// Drawing that Qt shares out to its threads finishes when the address space is full: the threads
// were started beforehand.
#include "platform/appkit/DrawingThreads.h"

#include "tests/support/CappedChild.h"

#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// A translucent fill over many lines, and a conversion between two formats Qt has no converter of
// its own for: both large enough for Qt to cut them into parts for its threads.
void drawAndConvert(QImage& image)
{
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(40, 80, 120, 128));
    painter.end();
    image.convertTo(image.format() == QImage::Format_RGB16 ? QImage::Format_ARGB4444_Premultiplied
                                                           : QImage::Format_RGB16);
}

} // namespace

CAPPED_CHILD_TEST(DrawingThreads, LargeDrawingFinishesWhenNoThreadCanBeStartedAnyMore,
                  DrawsWithTheAddressSpaceFull)
{
    ASSERT_EQ(DrawingThreads::startAll(), QThreadPool::globalInstance()->maxThreadCount());

    // Whatever a first drawing sets up once is there before the cap: drawn small enough that Qt
    // keeps it to this thread.
    QImage small(64, 64, QImage::Format_RGB16);
    small.fill(Qt::white);
    drawAndConvert(small);
    QImage image(1024, 1024, QImage::Format_ARGB4444_Premultiplied);
    image.fill(Qt::white);

    // Room for the small blocks a drawing allocates, not for the stack of one more thread.
    ASSERT_TRUE(capped_child::capAddressSpace(DrawingThreads::kStackSize / 2));
    ASSERT_FALSE(capped_child::threadStarts(0));
    ASSERT_FALSE(capped_child::threadStarts(DrawingThreads::kStackSize));

    drawAndConvert(image);
    EXPECT_EQ(image.format(), QImage::Format_RGB16);
    std::puts(capped_child::kDoneMark);
}
