#pragma once

#include "utility/scoped_resource.h"

// HINTERNET without <wininet.h>, which cannot share a source file with
// <winhttp.h>: including this header must not force that choice on callers.
namespace utility {

struct InternetHandleTraits {
    using pointer = void*;  // HINTERNET
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer handle) noexcept;
};

using ScopedInternetHandle = ScopedResource<InternetHandleTraits>;

}  // namespace utility
