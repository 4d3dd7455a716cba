#pragma once

#include "utility/scoped_resource.h"

// HINTERNET without <wininet.h>, which cannot share a source file with
// <winhttp.h>: including this header must not force that choice on callers.
namespace utility {

// Closing hands the handle to a closer thread (internet_handle_closer.h): the
// owner goes on at once, whatever is left of a reply.
struct InternetHandleTraits {
    using pointer = void*;  // HINTERNET
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer handle) noexcept;
};

using ScopedInternetHandle = ScopedResource<InternetHandleTraits>;

}  // namespace utility
