/*
 * Copies a byte string to the very end of a block of committed pages, with one further page behind
 * it that allows no access. The constructor fills the pages while they are still writable and sets
 * the protections afterwards; the destructor releases the whole block.
 */
#include "tests/ui/core/support/guarded_bytes.h"

#include <cstring>
#include <stdexcept>

namespace testing_support {

namespace {

size_t PageSize()
{
    SYSTEM_INFO info = {};
    ::GetSystemInfo(&info);
    return info.dwPageSize;
}

}  // namespace

GuardedBytes::GuardedBytes(const std::string& bytes)
{
    const size_t page = PageSize();
    // Rounds up to whole pages: with 4096-byte pages, 5000 bytes take 2 and 0 bytes take none.
    const size_t dataPages = (bytes.size() + page - 1) / page;
    const size_t total = (dataPages + 1) * page;
    region_ = static_cast<BYTE*>(::VirtualAlloc(nullptr, total, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (region_ == nullptr) {
        throw std::runtime_error("VirtualAlloc failed");
    }
    BYTE* const guard = region_ + dataPages * page;
    // The slack lies before the data: those 5000 bytes start 3192 bytes into the region.
    BYTE* const start = guard - bytes.size();
    std::memcpy(start, bytes.data(), bytes.size());
    DWORD old = 0;
    ::VirtualProtect(guard, page, PAGE_NOACCESS, &old);
    // Empty input has no data page to protect, and data_ is then the guard page's own address.
    if (dataPages != 0) {
        ::VirtualProtect(region_, dataPages * page, PAGE_READONLY, &old);
    }
    data_ = start;
    size_ = static_cast<DWORD>(bytes.size());
}

GuardedBytes::~GuardedBytes()
{
    ::VirtualFree(region_, 0, MEM_RELEASE);
}

}  // namespace testing_support
