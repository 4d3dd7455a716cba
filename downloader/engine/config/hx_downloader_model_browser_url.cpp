/*
 * Works on the text of the address alone, splitting it at the first '?' so that a query it already
 * has survives the added parameter.
 */
#include "downloader/engine/config/hx_downloader_model_browser_url.h"

#include <algorithm>

namespace engine {

std::wstring browserDownloadUrl(const std::wstring& url, const std::wstring& urlSpare,
                                const std::wstring& builtInUrl, const std::wstring& openId)
{
    std::wstring base = !urlSpare.empty() ? urlSpare : url;
    if (base.empty()) {
        base = builtInUrl;
    }
    if (openId.empty()) {
        return base;
    }

    const std::size_t queryAt = base.find(L'?');
    const std::wstring head = base.substr(0, queryAt);
    const std::wstring query = queryAt == std::wstring::npos ? std::wstring() : base.substr(queryAt);

    const std::size_t slash = head.rfind(L'/');
    std::wstring name = slash == std::wstring::npos ? head : head.substr(slash + 1);
    name = name.substr(0, name.find(L".exe"));
    std::replace(name.begin(), name.end(), L'_', L'-');

    // With open id "12345", "a/My_App.exe?x=1" becomes
    // "a/My_App.exe?x=1&n=My-App_kq_12345_kq.exe"; without the query the parameter would start
    // with '?'.
    return head + query + (query.empty() ? L"?" : L"&") + L"n=" + name + L"_kq_" + openId + L"_kq.exe";
}

}  // namespace engine
