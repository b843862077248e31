#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "DelayedNotice.h"

namespace {

using std::chrono::milliseconds;

TEST(CliDelayedNotice, IsShownOnceItsTimeHasCome) {
    std::atomic<int> shown{0};
    DelayedNotice notice([&] { ++shown; }, milliseconds(1));
    // A bound against a hang only: the notice is due after one millisecond.
    EXPECT_TRUE(notice.waitShown(milliseconds(60000)));
    EXPECT_TRUE(notice.shown());
    EXPECT_EQ(shown.load(), 1);
}

TEST(CliDelayedNotice, IsNeverShownWhenTheCallEndsFirst) {
    std::atomic<int> shown{0};
    {
        DelayedNotice notice([&] { ++shown; }, milliseconds(3600000));
        EXPECT_FALSE(notice.shown());
    }  // the end of the call: the destructor returns without waiting out the hour
    EXPECT_EQ(shown.load(), 0);
}

}  // namespace
