#pragma once

#include <cstddef>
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
// the user where they were. The shell runs whatever it is given (a program
// path, a share, any registered scheme): text from a server, a file or the
// environment goes through openWebPage instead.
void openUrl(const std::wstring& url, const IUrlShell& shell = systemUrlShell());

// IE's limit, which other browsers exceed.
constexpr std::size_t kMaxWebPageUrlChars = 2083;

// An absolute http or https URL with a host name (letters, digits, '-', '.',
// '_' or a bracketed IPv6 address) and an optional port, of printable
// characters that a URL may hold unescaped, at most kMaxWebPageUrlChars long.
// No user name before the host, no backslash, no quote or blank that could
// split the handler's command line.
bool isWebPageUrl(const std::wstring& url);

// openUrl for a web page: anything but isWebPageUrl is logged and not
// opened. True when the URL was handed to the shell.
bool openWebPage(const std::wstring& url, const IUrlShell& shell = systemUrlShell());

}  // namespace utility::usystem
