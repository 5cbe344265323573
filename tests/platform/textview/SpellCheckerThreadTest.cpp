// The dictionary is read on another thread; where none can be started, the program goes on without
// it and reads it on a later try.
#include "platform/textview/SpellChecker.h"

#include "tests/support/CappedChild.h"

#include <gtest/gtest.h>

#include <cstdio>

CAPPED_CHILD_TEST(SpellCheckerThread, NoThreadForTheDictionaryLeavesItForALaterTry,
                  LoadsOnceAThreadCanStartAgain)
{
    SpellChecker& checker = SpellChecker::shared();
    if (!checker.isAvailable()) {
        std::puts(capped_child::kDoneMark);
        GTEST_SKIP() << "no Hunspell dictionary installed";
    }

    ASSERT_TRUE(capped_child::capAddressSpace(256 * 1024));
    ASSERT_FALSE(capped_child::threadStarts(0));
    checker.loadInBackground({});
    EXPECT_FALSE(checker.isLoading());
    EXPECT_FALSE(checker.isLoaded());

    ASSERT_TRUE(capped_child::liftCap());
    checker.loadInBackground({});
    EXPECT_TRUE(checker.load());
    EXPECT_TRUE(checker.isLoaded());
    std::puts(capped_child::kDoneMark);
}
