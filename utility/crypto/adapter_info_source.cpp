/*
 * Forwards adapter queries directly to GetAdaptersInfo through one stateless object, which is
 * built on first use and shared by reference with all callers.
 */
#include "utility/crypto/adapter_info_source.h"

namespace utility {
namespace {

class SystemAdapterInfoSource : public IAdapterInfoSource {
public:
    ULONG adaptersInfo(IP_ADAPTER_INFO* buffer, ULONG* size) const override
    {
        return ::GetAdaptersInfo(buffer, size);
    }
};

}  // namespace

const IAdapterInfoSource& systemAdapterInfoSource()
{
    static const SystemAdapterInfoSource source;
    return source;
}

}  // namespace utility
