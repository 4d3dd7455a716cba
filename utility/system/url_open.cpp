#include "utility/system/url_open.h"

#include "utility/log/log.h"
#include "utility/strings/ustring.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <cwctype>

namespace utility::usystem {

namespace {

constexpr std::size_t kMaxPortDigits = 5;
constexpr unsigned long kMaxPort = 65535;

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

// Blanks, controls and the invisible format characters (zero-width and
// direction marks) that hide what a link really says.
bool isBlankOrInvisible(wchar_t c)
{
    return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || (c >= 0x2000 && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) || c == 0x3000 || c == 0xFEFF;
}

// What a URL never holds unescaped; a quote would also end the argument the
// handler's command line puts the URL in.
bool isExcludedFromUrls(wchar_t c) { return c != 0 && std::wcschr(L"\"<>\\^`{|}", c) != nullptr; }

bool isAsciiAlphanumeric(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
}

bool isHostNameCharacter(wchar_t c) { return isAsciiAlphanumeric(c) || c == L'-' || c == L'.' || c == L'_'; }

bool isIpv6Character(wchar_t c) { return std::iswxdigit(c) != 0 || c == L':' || c == L'.'; }

// The length of "http://" or "https://" at the start, in any letter case; 0
// for any other start.
std::size_t webSchemeLength(const std::wstring& url)
{
    for (const wchar_t* scheme : {L"http://", L"https://"}) {
        const std::size_t length = std::wcslen(scheme);
        if (url.size() >= length && ::_wcsnicmp(url.c_str(), scheme, length) == 0) {
            return length;
        }
    }
    return 0;
}

bool isPort(const std::wstring& digits)
{
    return !digits.empty() && digits.size() <= kMaxPortDigits && ustring::isAllDigits(digits) &&
           std::wcstoul(digits.c_str(), nullptr, 10) <= kMaxPort;
}

// host[:port], with the host a name or a bracketed IPv6 address.
bool isAuthority(const std::wstring& authority)
{
    std::size_t hostEnd = 0;
    if (!authority.empty() && authority[0] == L'[') {
        const std::size_t close = authority.find(L']');
        if (close == std::wstring::npos || close == 1) {
            return false;
        }
        for (std::size_t i = 1; i < close; ++i) {
            if (!isIpv6Character(authority[i])) {
                return false;
            }
        }
        hostEnd = close + 1;
    } else {
        while (hostEnd < authority.size() && isHostNameCharacter(authority[hostEnd])) {
            ++hostEnd;
        }
        if (hostEnd == 0) {
            return false;
        }
    }
    if (hostEnd == authority.size()) {
        return true;
    }
    return authority[hostEnd] == L':' && isPort(authority.substr(hostEnd + 1));
}

// The refused text for the log, each blank or invisible character shown as
// '?', so that it cannot forge log lines.
std::wstring printableForLog(const std::wstring& url)
{
    std::wstring shown = url.substr(0, kMaxWebPageUrlChars);
    for (wchar_t& c : shown) {
        if (c != L' ' && isBlankOrInvisible(c)) {
            c = L'?';
        }
    }
    return shown;
}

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

bool isWebPageUrl(const std::wstring& url)
{
    if (url.size() > kMaxWebPageUrlChars) {
        return false;
    }
    for (const wchar_t c : url) {
        if (isBlankOrInvisible(c) || isExcludedFromUrls(c)) {
            return false;
        }
    }
    const std::size_t authorityStart = webSchemeLength(url);
    if (authorityStart == 0) {
        return false;
    }
    const std::size_t authorityEnd = url.find_first_of(L"/?#", authorityStart);
    return isAuthority(url.substr(authorityStart, authorityEnd == std::wstring::npos ? std::wstring::npos
                                                                                      : authorityEnd - authorityStart));
}

bool openWebPage(const std::wstring& url, const IUrlShell& shell)
{
    if (!isWebPageUrl(url)) {
        WRITE_LOG(L"not opened, not a web page address: \"%s\"", printableForLog(url).c_str());
        return false;
    }
    openUrl(url, shell);
    return true;
}

}  // namespace utility::usystem
