/*
 * Supplies the close step of ScopedInternetHandle, where WinINet's header is needed.
 */
#include "utility/net/internet_handle.h"

#include <wininet.h>

namespace utility {

void InternetHandleTraits::close(pointer handle) noexcept
{
    ::InternetCloseHandle(handle);
}

}  // namespace utility
