#pragma once

#include <windows.h>

#include <string>

namespace testing_support {

// A copy of some bytes that ends exactly where an inaccessible page begins and
// is itself read-only: reading past its end or writing into it faults at once.
class GuardedBytes {
public:
    explicit GuardedBytes(const std::string& bytes);
    ~GuardedBytes();

    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    const BYTE* data() const { return data_; }
    DWORD size() const { return size_; }

private:
    BYTE* region_ = nullptr;
    const BYTE* data_ = nullptr;
    DWORD size_ = 0;
};

}  // namespace testing_support
