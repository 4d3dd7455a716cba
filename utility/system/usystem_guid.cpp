/*
 * Creates GUIDs and writes them as text with underscores between the groups.
 */
#include "utility/system/usystem_guid.h"

#include <objbase.h>

#include <cwchar>

namespace utility::usystem {

std::wstring formatGuid(const GUID& guid)
{
    // The groups take 8+4+4+4+12 characters and the underscores 4, so 36 and the terminator fit in
    // 40.
    wchar_t text[40] = {};
    std::swprintf(text, 40, L"%08X_%04X_%04x_%02X%02X_%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                  guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

std::wstring createGuidString()
{
    GUID guid{};
    if (FAILED(CoCreateGuid(&guid)))
        return {};
    return formatGuid(guid);
}

}  // namespace utility::usystem
