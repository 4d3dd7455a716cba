/*
 * Parses Content-Length from its text form, refusing signs, blanks and anything else that is not a
 * digit.
 */
#include "utility/net/wininet_reply.h"

#include <windows.h>
#include <wininet.h>

namespace utility {

std::int64_t queryContentLength(void* request)
{
    wchar_t text[32] = {};
    DWORD size = sizeof(text);
    if (!::HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr) || text[0] == L'\0') {
        return -1;
    }
    std::int64_t length = 0;
    for (const wchar_t* digit = text; *digit != L'\0'; ++digit) {
        // Up to 922337203685477579, another digit still fits: times ten plus 9 stays below
        // INT64_MAX.
        if (*digit < L'0' || *digit > L'9' || length > (INT64_MAX - 9) / 10) {
            return -1;
        }
        length = length * 10 + (*digit - L'0');
    }
    return length;
}

}  // namespace utility
