#pragma once

#include <lzma/7zTypes.h>

#include <cstddef>

namespace SkinUI {

// One block from the archive library's allocator, so that it counts against
// the extraction's budget. Reserving keeps the block when it is large enough;
// otherwise the old block is given back before the new one is asked for, so
// the two never count together.
class BudgetedBuffer {
public:
    explicit BudgetedBuffer(ISzAllocPtr alloc) : alloc_(alloc) {}
    ~BudgetedBuffer() { release(); }
    BudgetedBuffer(const BudgetedBuffer&) = delete;
    BudgetedBuffer& operator=(const BudgetedBuffer&) = delete;

    // Room for at least size bytes; null when the allocator refuses it.
    Byte* reserve(size_t size);
    void release();

    Byte* data() const { return data_; }

private:
    ISzAllocPtr alloc_;
    Byte* data_ = nullptr;
    size_t capacity_ = 0;
};

}  // namespace SkinUI
