// The budget every block of an MNG decode comes out of.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "image/mng/mng_memory_budget.h"

namespace {

// Checks the byte budget that MNG decoding allocates from: how large the limit is for a given
// input, how blocks are charged and credited, and which budget is current. Allocate charges a
// block to one budget and Release credits it again, while a Scope decides what Current returns
// until it ends.
constexpr uint64_t kMiB = 1024 * 1024;

TEST(MngMemoryBudget, LimitGrowsWithTheInputUpToTheCeiling)
{
    struct Row {
        int64_t inputBytes;
        uint64_t limit;
    };
    // The fourth row fixes the rate at 1024 bytes per input byte on top of 64 MiB, so 192 KiB of
    // input lands exactly on the 256 MiB ceiling. INT64_MAX times 1024 does not fit in 64 bits, so
    // the ceiling must hold without relying on that product.
    const Row rows[] = {
        {-1, MngMemoryBudget::kAllowanceBytes},
        {0, MngMemoryBudget::kAllowanceBytes},
        {1000, MngMemoryBudget::kAllowanceBytes + 1000 * MngMemoryBudget::kBytesPerInputByte},
        {100 * 1024, 64 * kMiB + 100 * kMiB},
        {192 * 1024, 256 * kMiB},
        {1024 * 1024, 256 * kMiB},
        {INT64_MAX, 256 * kMiB},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(MngMemoryBudget::LimitForInput(row.inputBytes), row.limit) << row.inputBytes;
    }
}

TEST(MngMemoryBudget, BlocksAreRefusedPastTheLimitAndGiveTheirBytesBack)
{
    struct Step {
        size_t allocate;  // 0: release the oldest block still held
        bool granted;
        uint64_t inUseAfter;
    };
    // A request may fill the budget exactly (600 + 400) but not pass it by one byte, and a refusal
    // leaves the count alone. 1000 + SIZE_MAX would wrap to 999 in a 64-bit size, so a plain sum
    // would let it through.
    const Step steps[] = {
        {600, true, 600},   {400, true, 1000},  {1, false, 1000},    {0, true, 400},
        {600, true, 1000},  {SIZE_MAX, false, 1000}, {0, true, 600}, {0, true, 0},
        {1000, true, 1000},
    };
    MngMemoryBudget budget(1000);
    // Declared after the budget, so blocks still held at the end are released while the budget
    // exists.
    std::vector<std::unique_ptr<void, ReleaseToMngBudget>> held;
    size_t oldest = 0;
    for (const Step& step : steps) {
        if (step.allocate == 0) {
            ASSERT_LT(oldest, held.size());
            held[oldest++].reset();
        } else {
            void* block = budget.Allocate(step.allocate);
            EXPECT_EQ(block != nullptr, step.granted) << step.allocate;
            if (block != nullptr) {
                // Zeroed, and the whole block is usable.
                const auto* bytes = static_cast<const uint8_t*>(block);
                EXPECT_EQ(bytes[0], 0);
                EXPECT_EQ(bytes[step.allocate - 1], 0);
                held.emplace_back(block);
            }
        }
        EXPECT_EQ(budget.InUse(), step.inUseAfter);
    }
}

TEST(MngMemoryBudget, ScopeMakesTheBudgetCurrentAndRestoresTheOuterOne)
{
    MngMemoryBudget outer(10);
    MngMemoryBudget inner(10);
    EXPECT_EQ(MngMemoryBudget::Current(), nullptr);
    {
        const MngMemoryBudget::Scope outerScope(outer);
        EXPECT_EQ(MngMemoryBudget::Current(), &outer);
        {
            const MngMemoryBudget::Scope innerScope(inner);
            EXPECT_EQ(MngMemoryBudget::Current(), &inner);
        }
        EXPECT_EQ(MngMemoryBudget::Current(), &outer);
    }
    EXPECT_EQ(MngMemoryBudget::Current(), nullptr);
}

TEST(MngMemoryBudget, ABlockReleasedOutsideAnyScopeReturnsToItsOwnBudget)
{
    MngMemoryBudget budget(100);
    void* block = nullptr;
    {
        const MngMemoryBudget::Scope scope(budget);
        block = MngMemoryBudget::Current()->Allocate(40);
    }
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(budget.InUse(), 40u);
    // No budget is current here and Release gets only the pointer, so the owner has to be found
    // from the block itself.
    MngMemoryBudget::Release(block);
    EXPECT_EQ(budget.InUse(), 0u);
}

}  // namespace
