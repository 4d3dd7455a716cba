/*
 * Derives a memory budget from the archive's size and enforces it on each allocation. A hidden
 * header in front of every block records what was charged, so release can return exactly that
 * amount without being told the size.
 */
#include "ui/core/archive/budgeted_allocator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace SkinUI {
namespace {

// Each block starts with its size, padded so the caller's part stays aligned
// as malloc aligns.
constexpr size_t kBlockHeader = alignof(std::max_align_t);

BudgetedAllocator& owner(ISzAllocPtr self)
{
    // vt_ is the first member of a standard-layout object.
    return *reinterpret_cast<BudgetedAllocator*>(const_cast<ISzAlloc*>(self));
}

}  // namespace

uint64_t LargestUnpackFrom(uint64_t packedBytes)
{
    // Capping the input first keeps the multiplication and the addition below from wrapping.
    const uint64_t limit = (UINT64_MAX - kUnpackAllowance) / kLargestUnpackRatio;
    return std::min(packedBytes, limit) * kLargestUnpackRatio + kUnpackAllowance;
}

size_t AllocationBudgetFor(uint64_t archiveBytes)
{
    // For 1,000 bytes this gives 16,384,000 + 1 MiB + 16 MiB; an archive of 11,200 bytes already
    // reaches the 192 MiB ceiling.
    const uint64_t fromInput = LargestUnpackFrom(archiveBytes) + kAllocationAllowance;
    return static_cast<size_t>(std::min<uint64_t>(fromInput, kAllocationCeiling));
}

BudgetedAllocator::BudgetedAllocator(size_t budget) : vt_{&allocate, &release}, budget_(budget) {}

void* BudgetedAllocator::allocate(ISzAllocPtr self, size_t size)
{
    BudgetedAllocator& allocator = owner(self);
    // inUse_ never exceeds budget_, so subtracting can't wrap, while adding size and header first
    // could.
    if (size == 0 || size > allocator.budget_ - allocator.inUse_ ||
        allocator.budget_ - allocator.inUse_ - size < kBlockHeader) {
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(size + kBlockHeader));
    if (block == nullptr) {
        return nullptr;
    }
    const size_t taken = size + kBlockHeader;
    std::memcpy(block, &taken, sizeof taken);
    allocator.inUse_ += taken;
    allocator.peak_ = std::max(allocator.peak_, allocator.inUse_);
    return block + kBlockHeader;
}

void BudgetedAllocator::release(ISzAllocPtr self, void* address)
{
    if (address == nullptr) {
        return;
    }
    // The address must come from allocate, whose header lies just before it.
    auto* block = static_cast<unsigned char*>(address) - kBlockHeader;
    size_t taken = 0;
    std::memcpy(&taken, block, sizeof taken);
    owner(self).inUse_ -= taken;
    std::free(block);
}

}  // namespace SkinUI
