#pragma once

#include <lzma/7zTypes.h>

#include <cstddef>
#include <cstdint>

namespace SkinUI {

// Every size the archive library allocates comes from a word of the archive's
// headers. These bounds keep a few hostile bytes from reserving gigabytes.

// No LZMA or LZMA2 stream unpacks to more than about 7,300 bytes per packed
// byte; twice that leaves room for any real archive.
constexpr uint64_t kLargestUnpackRatio = 1u << 14;
// Added to every bound taken from a packed size, so tiny archives still open.
constexpr uint64_t kUnpackAllowance = 1u << 20;
// What one extraction may hold at once, beyond any bound from the input: a
// 64 MiB folder decoded whole, its decoder state and the database fit, and so
// do a streamed file's room and its decoder's dictionary.
constexpr size_t kAllocationCeiling = size_t{192} << 20;
// Decoder probability tables and the database of a small archive.
constexpr size_t kAllocationAllowance = size_t{16} << 20;

// The most a folder whose packed streams total packedBytes can unpack to.
uint64_t LargestUnpackFrom(uint64_t packedBytes);

// The budget of one extraction from an archive of archiveBytes.
size_t AllocationBudgetFor(uint64_t archiveBytes);

// The archive library's allocator with a budget: an allocation that would
// take the bytes in use past the budget is refused (answers null, which the
// library reports as SZ_ERROR_MEM). Single-threaded, like the extraction.
class BudgetedAllocator {
public:
    explicit BudgetedAllocator(size_t budget);
    BudgetedAllocator(const BudgetedAllocator&) = delete;
    BudgetedAllocator& operator=(const BudgetedAllocator&) = delete;

    ISzAllocPtr get() const { return &vt_; }

    size_t budget() const { return budget_; }
    size_t inUse() const { return inUse_; }
    size_t peak() const { return peak_; }

private:
    static void* allocate(ISzAllocPtr self, size_t size);
    static void release(ISzAllocPtr self, void* address);

    // First, so that the library's pointer to it is a pointer to the object.
    ISzAlloc vt_;
    size_t budget_;
    size_t inUse_ = 0;
    size_t peak_ = 0;
};

}  // namespace SkinUI
