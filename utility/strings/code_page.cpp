/*
 * Asks Windows to measure the converted text and report whether a default character was needed;
 * the converted text itself is not produced.
 */
#include "utility/strings/code_page.h"

#include <climits>

namespace utility::ustring {

bool codePageHolds(UINT codePage, const std::wstring& text)
{
    // UTF-8 must leave before the call, which fails for CP_UTF8 when given a used-default pointer.
    if (codePage == CP_UTF8 || text.empty()) {
        return true;
    }
    if (text.size() > static_cast<size_t>(INT_MAX)) {
        return false;
    }
    BOOL usedDefault = FALSE;
    const int length = ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(),
                                             static_cast<int>(text.size()), nullptr, 0, nullptr, &usedDefault);
    return length > 0 && !usedDefault;
}

bool ansiCodePageHolds(const std::wstring& text)
{
    return codePageHolds(::GetACP(), text);
}

}  // namespace utility::ustring
