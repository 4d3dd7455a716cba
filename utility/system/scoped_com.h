#pragma once

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "utility/scoped_resource.h"

// Owners for COM interface pointers and for memory that the shell hands out
// from the COM task allocator.
namespace utility {

template <typename Interface>
struct ComInterfaceTraits {
    using pointer = Interface*;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer object) noexcept { object->Release(); }
};

struct ItemIdListTraits {
    using pointer = PIDLIST_ABSOLUTE;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer list) noexcept { ::CoTaskMemFree(list); }
};

template <typename Interface>
using ScopedComPtr = ScopedResource<ComInterfaceTraits<Interface>>;
using ScopedItemIdList = ScopedResource<ItemIdListTraits>;

}  // namespace utility
