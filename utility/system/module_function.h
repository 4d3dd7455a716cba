#pragma once

#include <windows.h>

namespace utility {

// Looks up an export of a loaded module as the given function-pointer type;
// nameOrOrdinal is an export name or MAKEINTRESOURCEA(ordinal). Null when the
// export is missing. Going through void* keeps the compiler from warning about
// the cast from the generic FARPROC type, which is the whole point of a lookup.
template <typename Function>
Function findModuleFunction(HMODULE module, const char* nameOrOrdinal)
{
    if (module == nullptr) {
        return nullptr;
    }
    FARPROC address = ::GetProcAddress(module, nameOrOrdinal);
    return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

}  // namespace utility
