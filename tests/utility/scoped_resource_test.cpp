/*
 * Checks when a scoped resource closes what it holds, through a traits type whose close only
 * counts and remembers the value. The counters are static because the traits are used without an
 * instance, so the fixture zeroes the count before each test that reads it. Plain integers stand
 * for resources, except in the last test, which watches a real event handle.
 */
#include "utility/scoped_resource.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Counts closes so the tests can tell "released once" from "leaked" or
// "released twice".
struct CountingTraits {
    using pointer = int;
    static int closes;
    static int lastClosed;
    static pointer invalid() noexcept { return -1; }
    static void close(pointer value) noexcept
    {
        ++closes;
        lastClosed = value;
    }
};
int CountingTraits::closes = 0;
int CountingTraits::lastClosed = 0;

using Counted = utility::ScopedResource<CountingTraits>;

class ScopedResourceTest : public ::testing::Test {
protected:
    // lastClosed is not reset, so it says something about the current test only once closes is
    // above zero.
    void SetUp() override { CountingTraits::closes = 0; }
};

TEST_F(ScopedResourceTest, ClosesOnceAtScopeEnd)
{
    { Counted held(7); }
    EXPECT_EQ(CountingTraits::closes, 1);
    EXPECT_EQ(CountingTraits::lastClosed, 7);
}

TEST_F(ScopedResourceTest, MoveTransfersOwnership)
{
    {
        Counted first(3);
        Counted second(std::move(first));
        // The source must be empty after the move, or 3 would be closed twice.
        EXPECT_FALSE(first.valid());
        EXPECT_EQ(second.get(), 3);
        Counted third(4);
        third = std::move(second);  // closes 4, takes 3
        EXPECT_EQ(CountingTraits::closes, 1);
        EXPECT_EQ(CountingTraits::lastClosed, 4);
    }
    // Only third still held a value at the end of the block: 3 makes the second close, and the
    // emptied first and second add none.
    EXPECT_EQ(CountingTraits::closes, 2);
    EXPECT_EQ(CountingTraits::lastClosed, 3);
}

TEST_F(ScopedResourceTest, ReleaseGivesUpWithoutClosing)
{
    Counted held(5);
    EXPECT_EQ(held.release(), 5);
    EXPECT_FALSE(held);
    EXPECT_EQ(CountingTraits::closes, 0);
}

TEST_F(ScopedResourceTest, PutClosesPreviousAndExposesSlot)
{
    Counted held(1);
    *held.put() = 2;
    // held still owns 2 at this point, so the single close counted is that of the previous value,
    // 1.
    EXPECT_EQ(CountingTraits::closes, 1);
    EXPECT_EQ(held.get(), 2);
}

TEST_F(ScopedResourceTest, ResetToSameValueKeepsIt)
{
    Counted held(9);
    // Closing the old value here would leave held owning something already closed.
    held.reset(9);
    EXPECT_EQ(CountingTraits::closes, 0);
    EXPECT_TRUE(held);
}

TEST(ScopedHandleTest, ClosesRealEventHandle)
{
    HANDLE raw = nullptr;
    {
        utility::ScopedHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        ASSERT_TRUE(event);
        raw = event.get();
        DWORD flags = 0;
        ASSERT_TRUE(::GetHandleInformation(raw, &flags));
    }
    DWORD flags = 0;
    // raw is a bare copy that owns nothing; the query fails because event closed the handle at the
    // end of its block.
    EXPECT_FALSE(::GetHandleInformation(raw, &flags));
}

}  // namespace
