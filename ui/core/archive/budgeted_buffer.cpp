/*
 * Keeps one reusable block; growing it discards the old contents instead of copying them.
 */
#include "ui/core/archive/budgeted_buffer.h"

namespace SkinUI {

Byte* BudgetedBuffer::reserve(size_t size)
{
    if (data_ == nullptr || size > capacity_) {
        release();
        // BudgetedAllocator refuses zero bytes, so one is requested.
        data_ = static_cast<Byte*>(ISzAlloc_Alloc(alloc_, size == 0 ? 1 : size));
        if (data_ != nullptr) {
            capacity_ = size;
        }
    }
    return data_;
}

void BudgetedBuffer::release()
{
    ISzAlloc_Free(alloc_, data_);
    data_ = nullptr;
    capacity_ = 0;
}

}  // namespace SkinUI
