#pragma once

#include <string>

namespace utility::usystem {

// The two shell calls behind openUrl. Opening a URL starts whatever the
// machine has registered for it (under Wine, the host's browser), so the
// choice between them is tested through a fake; systemUrlShell() is the real
// one and the default.
class IUrlShell {
public:
    virtual ~IUrlShell() = default;
    // ShellExecuteExW "open" on the URL, shown normally, without error
    // dialogs; true when the shell accepted it.
    virtual bool openWithAssociation(const std::wstring& url) const = 0;
    // ShellExecuteW "open" on "iexplore.exe" with the URL as its parameter.
    virtual void openWithInternetExplorer(const std::wstring& url) const = 0;
};

const IUrlShell& systemUrlShell();

// Opens the URL with its registered handler; when the shell cannot, with
// Internet Explorer. Nothing is reported: a link that does not open leaves
// the user where they were.
void openUrl(const std::wstring& url, const IUrlShell& shell = systemUrlShell());

}  // namespace utility::usystem
