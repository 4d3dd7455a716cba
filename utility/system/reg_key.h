#pragma once

#include "utility/scoped_resource.h"

#include <string>

namespace utility {

// Owner of one open registry key over the narrow (ANSI) registry functions,
// string values only. Every operation returns the Win32 error code of its
// registry call (0 = success), or -1 when it needs an open key and none is
// open; failures also write one log line. The key is closed on destruction.
class RegKey {
public:
    static constexpr long kNoKeyOpen = -1;
    static constexpr unsigned kMaxValueBytes = 1024;

    // Opening or creating closes the key held before; after a failure no key
    // is open.
    long RegRegOpen(HKEY root, const std::string& path, REGSAM access);

    // Opens the key when it exists, with read, create-subkey and set-value
    // access.
    long RegCreate(HKEY root, const std::string& path);

    // Up to the first NUL of the stored bytes, whatever the value's type.
    // Values longer than kMaxValueBytes cannot be read (ERROR_MORE_DATA).
    // value is left unchanged on failure.
    long RegRead(const std::string& name, std::string& value);

    // Stored as REG_SZ with its terminating NUL.
    long RegWrite(const std::string& name, const std::string& value);

    // Closes the open key.
    long RegClose();

private:
    ScopedRegKey key_;
};

}  // namespace utility
