/*
 * Turns the system's adapter records into a text list of hardware addresses and hashes that list
 * into a device id. computeMacAddressList asks the source twice, first for the size and then for
 * the records, and walks the linked result. computeMacAddressId builds on that list and fails when
 * it is empty.
 */
#include "utility/crypto/mac_address.h"

#include "utility/crypto/md5.h"
#include "utility/scoped_resource.h"
#include "utility/strings/ustring.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

namespace utility {
namespace {

struct GlobalMemoryTraits {
    using pointer = HGLOBAL;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer memory) noexcept { ::GlobalFree(memory); }
};
using ScopedGlobalMemory = ScopedResource<GlobalMemoryTraits>;

constexpr std::size_t kAddressFieldBytes = sizeof(IP_ADAPTER_INFO::Address);
static_assert(kAddressFieldBytes == 8, "the adapter record holds an 8-byte address field");

bool isZeroAddress(const IP_ADAPTER_INFO& adapter)
{
    return std::all_of(adapter.Address, adapter.Address + kAddressFieldBytes,
                       [](BYTE b) { return b == 0; });
}

std::wstring formatAddress(const BYTE* address)
{
    // Six bytes at two digits each make 12 characters, and the 13th holds the terminator.
    wchar_t text[13] = {};
    std::swprintf(text, 13, L"%02X%02X%02X%02X%02X%02X", address[0], address[1], address[2], address[3],
                  address[4], address[5]);
    return text;
}

}  // namespace

bool computeMacAddressList(std::vector<std::wstring>& addresses, const IAdapterInfoSource& source)
{
    addresses.clear();
    ULONG size = 0;
    // With no buffer the call only reports the size it needs, so the overflow code is the expected
    // answer here.
    const ULONG probe = source.adaptersInfo(nullptr, &size);
    if (probe != ERROR_SUCCESS && probe != ERROR_BUFFER_OVERFLOW)
        return false;
    // A size that cannot hold one record would be read past its end.
    if (size < sizeof(IP_ADAPTER_INFO))
        return false;
    // GMEM_FIXED makes the returned handle the address itself, which is why it can be cast to a
    // record pointer without locking.
    ScopedGlobalMemory memory(::GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size));
    if (!memory)
        return false;
    auto* first = static_cast<IP_ADAPTER_INFO*>(memory.get());
    // This can still fail after a good probe, for instance when the adapter list has grown in
    // between.
    if (source.adaptersInfo(first, &size) != ERROR_SUCCESS)
        return false;
    for (const IP_ADAPTER_INFO* adapter = first; adapter != nullptr; adapter = adapter->Next) {
        if (!isZeroAddress(*adapter))
            addresses.push_back(formatAddress(adapter->Address));
    }
    return !addresses.empty();
}

bool computeMacAddressId(std::string& id, const IAdapterInfoSource& source)
{
    id.clear();
    std::vector<std::wstring> addresses;
    if (!computeMacAddressList(addresses, source))
        return false;
    // Sorting makes the id independent of the order in which the system lists the adapters;
    // without it a reordering would change the digest.
    std::sort(addresses.begin(), addresses.end());
    std::wstring joined;
    for (const std::wstring& address : addresses) {
        if (!joined.empty())
            joined += L'|';
        joined += address;
    }
    const std::string text = ustring::wideToAnsi(joined);
    computeMd5Hex(text.data(), static_cast<long long>(text.size()), id);
    // Two adapters give "2-" and ten give "a-" before the 32 digits; a single adapter gets the
    // bare digest.
    if (addresses.size() > 1) {
        char prefix[8] = {};
        std::snprintf(prefix, sizeof(prefix), "%x-", static_cast<unsigned>(addresses.size()));
        id.insert(0, prefix);
    }
    return !id.empty();
}

}  // namespace utility
