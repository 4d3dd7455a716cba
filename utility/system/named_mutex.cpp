#include "utility/system/named_mutex.h"

namespace utility::usystem {

ScopedHandle createNamedMutex(const std::wstring& name, bool initialOwner, bool failIfExists)
{
    ScopedHandle mutex(::CreateMutexW(nullptr, initialOwner ? TRUE : FALSE, name.c_str()));
    if (mutex && failIfExists && ::GetLastError() == ERROR_ALREADY_EXISTS) {
        mutex.reset();
        // The caller may still ask why it got nothing.
        ::SetLastError(ERROR_ALREADY_EXISTS);
    }
    return mutex;
}

}  // namespace utility::usystem
