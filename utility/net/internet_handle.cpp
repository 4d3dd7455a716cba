#include "utility/net/internet_handle.h"

#include "utility/net/internet_handle_closer.h"

namespace utility {

void InternetHandleTraits::close(pointer handle) noexcept
{
    closeInternetHandleLater(handle);
}

}  // namespace utility
