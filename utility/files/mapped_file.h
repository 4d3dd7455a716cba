#pragma once

#include "utility/scoped_resource.h"

#include <cstdint>
#include <string>

namespace utility {
namespace ufile {

// A read-only memory view of a whole file. The file stays open, shared with
// other readers only, while it is mapped. Closes on destruction as well.
class MappedFile {
public:
    MappedFile() = default;

    // An empty file succeeds with no view (data() is null, size() is 0).
    // Fails for a file that cannot be opened or mapped, and for one of 4 GiB
    // or more, whose size would not fit size(). Closes what was open before.
    bool open(const std::wstring& path);

    // Safe to call repeatedly.
    void close();

    const void* data() const { return view_.get(); }
    std::uint32_t size() const { return size_; }

private:
    // Declared in opening order, so that they are released view first.
    ScopedFileHandle file_;
    ScopedHandle mapping_;
    ScopedMappedView view_;
    std::uint32_t size_ = 0;
};

}  // namespace ufile
}  // namespace utility
