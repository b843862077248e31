#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "os/unique_any.h"

namespace {

// Every value a release function was called with, in order.
std::vector<int> released;

void releaseValue(int value) { released.push_back(value); }

// Handles of kinds whose "no handle" is null, and of kinds (sockets) whose "no handle" is not
// zero, so that a zero handle is a real one.
using NullOwner = unique_any<int, &releaseValue>;
using MinusOneOwner = unique_any<int, &releaseValue, -1>;

class UniqueAny : public ::testing::Test {
protected:
    void SetUp() override { released.clear(); }
};

TEST_F(UniqueAny, TheDestructorReleasesAHeldValueOnceAndAnEmptyOwnerNothing) {
    {
        const NullOwner held(7);
        const NullOwner empty;
        const NullOwner none(0);
        EXPECT_TRUE(held);
        EXPECT_FALSE(empty);
        EXPECT_FALSE(none);
        EXPECT_EQ(held.get(), 7);
    }
    EXPECT_EQ(released, std::vector<int>{7});
}

TEST_F(UniqueAny, TheNoHandleValueIsTheOneTheAliasNames) {
    {
        const MinusOneOwner zero(0);
        const MinusOneOwner empty;
        EXPECT_TRUE(zero);
        EXPECT_FALSE(empty);
        EXPECT_EQ(empty.get(), -1);
    }
    EXPECT_EQ(released, std::vector<int>{0});
}

TEST_F(UniqueAny, ReleaseGivesTheValueUpWithoutReleasingIt) {
    {
        MinusOneOwner owner(3);
        EXPECT_EQ(owner.release(), 3);
        EXPECT_FALSE(owner);
        EXPECT_EQ(owner.get(), -1);
    }
    EXPECT_TRUE(released.empty());
}

TEST_F(UniqueAny, ResetReleasesTheOldValueBeforeItHoldsTheNewOne) {
    NullOwner owner;
    owner.reset();  // nothing held: nothing released
    EXPECT_TRUE(released.empty());
    owner.reset(1);
    owner.reset(2);
    EXPECT_EQ(released, std::vector<int>{1});
    EXPECT_EQ(owner.get(), 2);
    owner.reset();
    EXPECT_EQ(released, (std::vector<int>{1, 2}));
    EXPECT_FALSE(owner);
}

TEST_F(UniqueAny, AMoveHandsTheValueOnAndItIsReleasedOnce) {
    {
        NullOwner first(4);
        NullOwner second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(second.get(), 4);

        NullOwner target(5);
        target = std::move(second);  // the target's own value goes first
        EXPECT_EQ(released, std::vector<int>{5});
        EXPECT_FALSE(second);
        EXPECT_EQ(target.get(), 4);

        NullOwner& same = target;
        target = std::move(same);  // a move into itself keeps the value
        EXPECT_EQ(target.get(), 4);
        EXPECT_EQ(released, std::vector<int>{5});
    }
    EXPECT_EQ(released, (std::vector<int>{5, 4}));
}

TEST_F(UniqueAny, PutReleasesTheHeldValueAndGivesTheEmptyStorageToFill) {
    {
        NullOwner owner(6);
        int* storage = owner.put();
        EXPECT_EQ(released, std::vector<int>{6});
        EXPECT_EQ(*storage, 0);  // "no handle", so a call that fails and writes nothing leaves none
        *storage = 8;            // as a function with an out-parameter writes its new handle
        EXPECT_EQ(owner.get(), 8);

        MinusOneOwner socket(0);
        EXPECT_EQ(*socket.put(), -1);
        EXPECT_FALSE(socket);
        NullOwner empty;
        *empty.put() = 9;  // an empty owner has nothing to release
        EXPECT_EQ(released, (std::vector<int>{6, 0}));
    }
    EXPECT_EQ(released, (std::vector<int>{6, 0, 9, 8}));
}

}  // namespace
