/*
 * Counts the bytes handed out against a limit. Allocate puts a header with the owning budget and
 * the size in front of each block, and Release reads it back, so releasing needs no current
 * budget. Scope saves the thread's previous budget and restores it, so scopes can nest.
 */
#include "image/mng/mng_memory_budget.h"

#include <cstddef>
#include <cstdlib>

namespace {

// Sits in front of every block; its size keeps the block aligned as malloc's.
struct alignas(alignof(std::max_align_t)) BlockHeader {
    MngMemoryBudget* owner;
    size_t bytes;
};

thread_local MngMemoryBudget* currentBudget = nullptr;

}  // namespace

uint64_t MngMemoryBudget::LimitForInput(int64_t inputBytes)
{
    const uint64_t input = inputBytes > 0 ? static_cast<uint64_t>(inputBytes) : 0;
    // From 192 KiB of input on the ceiling applies; 100 KiB gives 64 + 100 = 164 MiB.
    if (input >= (kCeilingBytes - kAllowanceBytes) / kBytesPerInputByte) {
        return kCeilingBytes;
    }
    return kAllowanceBytes + input * kBytesPerInputByte;
}

void* MngMemoryBudget::Allocate(size_t bytes)
{
    // bytes is tested against limit_ first, or limit_ - bytes could wrap round and let an
    // oversized request through.
    if (bytes > limit_ || inUse_ > limit_ - bytes || bytes > SIZE_MAX - sizeof(BlockHeader)) {
        return nullptr;
    }
    auto* header = static_cast<BlockHeader*>(std::calloc(1, sizeof(BlockHeader) + bytes));
    if (header == nullptr) {
        return nullptr;
    }
    header->owner = this;
    header->bytes = bytes;
    inUse_ += bytes;
    return header + 1;
}

void MngMemoryBudget::Release(void* block)
{
    if (block == nullptr) {
        return;
    }
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    header->owner->inUse_ -= header->bytes;
    std::free(header);
}

MngMemoryBudget* MngMemoryBudget::Current()
{
    return currentBudget;
}

MngMemoryBudget::Scope::Scope(MngMemoryBudget& budget) : outer_(currentBudget)
{
    currentBudget = &budget;
}

MngMemoryBudget::Scope::~Scope()
{
    currentBudget = outer_;
}
