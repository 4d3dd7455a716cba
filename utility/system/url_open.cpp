#include "utility/system/url_open.h"

#include <windows.h>
#include <shellapi.h>

namespace utility::usystem {

namespace {

class SystemUrlShell : public IUrlShell {
public:
    bool openWithAssociation(const std::wstring& url) const override
    {
        SHELLEXECUTEINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = SEE_MASK_FLAG_NO_UI;
        info.lpVerb = L"open";
        info.lpFile = url.c_str();
        info.nShow = SW_SHOWNORMAL;
        return ::ShellExecuteExW(&info) != FALSE;
    }

    void openWithInternetExplorer(const std::wstring& url) const override
    {
        ::ShellExecuteW(nullptr, L"open", L"iexplore.exe", url.c_str(), nullptr, SW_SHOW);
    }
};

}  // namespace

const IUrlShell& systemUrlShell()
{
    static const SystemUrlShell shell;
    return shell;
}

void openUrl(const std::wstring& url, const IUrlShell& shell)
{
    if (!shell.openWithAssociation(url)) {
        shell.openWithInternetExplorer(url);
    }
}

}  // namespace utility::usystem
