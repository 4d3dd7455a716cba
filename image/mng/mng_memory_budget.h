#pragma once

#include <cstddef>
#include <cstdint>

// The memory one MNG decode may take, libmng's own objects included. A
// header can ask libmng for images of any size, and libmng allocates them
// before reading a pixel; the budget turns such a request into libmng's
// out-of-memory error instead of gigabytes.
//
// libmng's allocation callback gets no user data, so while a decode calls
// into libmng its budget is made the thread's current one (Scope). Each
// block remembers the budget it came from, so it can be released later,
// outside any scope, as long as that budget still exists.
class MngMemoryBudget {
public:
    // What a decode of `inputBytes` may take: a fixed allowance for small
    // files, more for larger ones, never more than one bitmap may hold.
    static constexpr uint64_t kAllowanceBytes = 64u * 1024 * 1024;
    static constexpr uint64_t kBytesPerInputByte = 1024;
    static constexpr uint64_t kCeilingBytes = 256u * 1024 * 1024;
    static uint64_t LimitForInput(int64_t inputBytes);

    explicit MngMemoryBudget(uint64_t limit = kAllowanceBytes) : limit_(limit) {}
    MngMemoryBudget(const MngMemoryBudget&) = delete;
    MngMemoryBudget& operator=(const MngMemoryBudget&) = delete;

    void SetLimit(uint64_t limit) { limit_ = limit; }
    uint64_t Limit() const { return limit_; }
    uint64_t InUse() const { return inUse_; }

    // A zeroed block, or null when it would take the budget past its limit.
    void* Allocate(size_t bytes);
    // Gives a block from Allocate back to its budget; null is ignored.
    static void Release(void* block);

    // The budget of the thread's current scope, or null.
    static MngMemoryBudget* Current();

    class Scope {
    public:
        explicit Scope(MngMemoryBudget& budget);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        MngMemoryBudget* outer_;
    };

private:
    uint64_t limit_;
    uint64_t inUse_ = 0;
};

// Deleter of blocks that came from a budget.
struct ReleaseToMngBudget {
    void operator()(void* block) const { MngMemoryBudget::Release(block); }
};
