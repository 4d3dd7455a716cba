#pragma once

#include "utility/scoped_resource.h"

#include <cstdint>
#include <string>

// The ways the file classes and queries open files: normal attributes, no
// security attributes, no logging (callers report through their results).
namespace utility {
namespace ufile {

// An existing file, for reading; other handles may read but not write.
ScopedFileHandle openForSharedRead(const std::wstring& path);

// The same, with the file's size; fails (closed) when the size cannot be read
// or does not fit in 32 bits, since a truncated size would make callers read
// the wrong amount.
ScopedFileHandle openForSharedRead(const std::wstring& path, std::uint32_t& size);

// For reading and writing, shared with other readers and writers;
// disposition is a CreateFileW creation disposition (OPEN_ALWAYS, ...).
ScopedFileHandle openForReadWrite(const std::wstring& path, DWORD disposition);

}  // namespace ufile
}  // namespace utility
