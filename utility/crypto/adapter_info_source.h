#pragma once

#include <windows.h>
#include <iphlpapi.h>

namespace utility {

// The one platform call behind the device id. The adapter list differs from
// machine to machine (Wine reports the host's interfaces, not a Windows
// machine's), so the logic above reaches it through this interface;
// systemAdapterInfoSource() is the real one and the default everywhere.
class IAdapterInfoSource {
public:
    virtual ~IAdapterInfoSource() = default;

    // GetAdaptersInfo's contract: fills buffer (size bytes) with a chain of
    // records, or sets size to what is needed and answers
    // ERROR_BUFFER_OVERFLOW; a null buffer asks for the size only.
    virtual ULONG adaptersInfo(IP_ADAPTER_INFO* buffer, ULONG* size) const = 0;
};

// The platform's own answers; one object for the whole process.
const IAdapterInfoSource& systemAdapterInfoSource();

}  // namespace utility
