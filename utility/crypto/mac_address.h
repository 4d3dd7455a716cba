#pragma once

#include "utility/crypto/adapter_info_source.h"

#include <string>
#include <vector>

// The hardware-derived device id: an MD5 digest over the MAC addresses of the
// machine's network adapters.
namespace utility {

// One entry per adapter in the order the system lists them: the first six
// address bytes as 12 upper-case hexadecimal digits. Adapters whose whole
// 8-byte address field is zero are left out; equal addresses are kept. The
// list is cleared first; true when it holds at least one entry.
bool computeMacAddressList(std::vector<std::wstring>& addresses,
                           const IAdapterInfoSource& source = systemAdapterInfoSource());

// The lower-case MD5 hex digest of the sorted addresses joined by "|" (ANSI
// text), preceded by the count in lower-case hex and "-" when there are two
// or more ("2-...", "a-..."). Cleared first; false, and empty, without any
// listed adapter.
bool computeMacAddressId(std::string& id, const IAdapterInfoSource& source = systemAdapterInfoSource());

}  // namespace utility
