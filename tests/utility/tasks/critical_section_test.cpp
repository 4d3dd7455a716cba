/*
 * Checks the lock for re-entry by its owner, for keeping another thread out and for guarding
 * shared data. The lock is taken by a scoped object's constructor and left by its destructor, so
 * the blocks in these tests decide how long it is held.
 */
#include "utility/tasks/critical_section.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(CriticalSectionTest, SameThreadMayEnterAgain)
{
    CriticalSection section;
    CriticalSectionLock outer(section);
    CriticalSectionLock inner(section);
    SUCCEED();  // reaching here without a deadlock is the check
}

TEST(CriticalSectionTest, OtherThreadWaitsUntilTheLockIsLeft)
{
    CriticalSection section;
    std::atomic<bool> entered{false};
    std::thread other;
    {
        CriticalSectionLock lock(section);
        other = std::thread([&] {
            CriticalSectionLock inner(section);
            entered = true;
        });
        ::Sleep(100);
        // The other thread has had 100 ms to get in, but the flag stays false while this block
        // holds the lock.
        EXPECT_FALSE(entered);
    }
    // Joining has to wait until the block has ended: inside it, the other thread could not get the
    // lock and the join would not return.
    other.join();
    EXPECT_TRUE(entered);
}

TEST(CriticalSectionTest, GuardsAPlainCounterAcrossThreads)
{
    // Four threads with 100000 steps each must give exactly 400000. The counter is a plain long,
    // so without the lock increments could be lost.
    constexpr int kThreads = 4;
    constexpr int kIncrements = 100000;
    CriticalSection section;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            for (int n = 0; n < kIncrements; ++n) {
                CriticalSectionLock lock(section);
                ++counter;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(counter, static_cast<long>(kThreads) * kIncrements);
}

}  // namespace
