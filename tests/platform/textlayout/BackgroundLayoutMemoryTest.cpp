// Layout ahead of the reader gives way before memory runs out: drawing what is shown still finds
// room once it stopped.
#include "platform/foundation/MemoryReserve.h"
#include "platform/textlayout/LayoutManager.h"

#include "tests/support/CappedChild.h"

#include <gtest/gtest.h>

#include <cstdio>

CAPPED_CHILD_TEST(BackgroundLayoutMemory, StopsWithRoomLeftWhenTheAddressSpaceFillsUp, LeavesRoomForDrawing)
{
    const AttributeDictionary body{
        {kFontAttributeName, Font{QStringLiteral("Helvetica"), QStringLiteral("Helvetica"), 24}}};
    auto storage = std::make_shared<TextStorage>();
    QString paragraph;
    for (int word = 0; word < 60; ++word)
        paragraph += QStringLiteral("word%1 ").arg(word);
    paragraph += u'\n';
    QString text;
    for (int i = 0; i < 40000; ++i)
        text += paragraph;
    storage->append(text, body);
    text.clear();
    LayoutManager layout(storage);
    layout.setTextContainerSize({500, TextContainer::kUnlimitedHeight});
    layout.lineFragmentsInRect({0, 0, 500, 800});

    // Room for the script's whole layout, not for it and the room it has to leave.
    ASSERT_TRUE(capped_child::capAddressSpace(LayoutManager::kBackgroundLayoutRoom * 2));
    while (layout.layOutInBackground(0)) {
    }
    EXPECT_FALSE(layout.isLayoutComplete());
    EXPECT_FALSE(layout.backgroundLayoutEnabled());
    EXPECT_TRUE(MemoryReserve::hasRoomFor(LayoutManager::kBackgroundLayoutRoom / 2));
    std::puts(capped_child::kDoneMark);
}
