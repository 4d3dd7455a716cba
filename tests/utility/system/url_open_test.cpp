#include "utility/system/url_open.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/utility/support/test_peer.h"
#include "utility/scoped_resource.h"

namespace {

using utility::usystem::IUrlShell;
using utility::usystem::isWebPageUrl;
using utility::usystem::kMaxWebPageUrlChars;
using utility::usystem::openUrl;
using utility::usystem::openWebPage;

class FakeUrlShell : public IUrlShell {
public:
    explicit FakeUrlShell(bool associationWorks) : associationWorks_(associationWorks) {}

    bool openWithAssociation(const std::wstring& url) const override
    {
        calls.push_back(L"association " + url);
        return associationWorks_;
    }
    void openWithInternetExplorer(const std::wstring& url) const override { calls.push_back(L"iexplore " + url); }

    mutable std::vector<std::wstring> calls;

private:
    bool associationWorks_;
};

TEST(OpenUrlTest, FallsBackToInternetExplorerOnlyWhenTheShellFails)
{
    struct Row {
        bool associationWorks;
        std::vector<std::wstring> expectedCalls;
    };
    const std::wstring url = L"https://www.example.com/vantor?id=1&x=2";
    const Row rows[] = {
        {true, {L"association " + url}},
        {false, {L"association " + url, L"iexplore " + url}},
    };
    for (const Row& row : rows) {
        const FakeUrlShell shell(row.associationWorks);
        openUrl(url, shell);
        EXPECT_EQ(row.expectedCalls, shell.calls);
    }
}

// The browser link's address comes from the server: only a web page reaches
// the shell, which would run a program path, open a share or hand any other
// scheme to its handler.
TEST(OpenWebPageTest, OpensOnlyAbsoluteHttpAndHttpsAddresses)
{
    struct Row {
        std::wstring url;
        bool opened;
    };
    const std::wstring longPath = L"https://dl.example.com/" + std::wstring(kMaxWebPageUrlChars, L'a');
    const std::wstring longestUrl = longPath.substr(0, kMaxWebPageUrlChars);
    const Row rows[] = {
        {L"https://dl.example.com/kqinst9.0_kq_1234_kq.exe?n=kqinst9.0_kq_1234_kq.exe&x=%20y#top", true},
        {L"http://127.0.0.1:8080/t/e2e/package", true},
        {L"HTTPS://Example.COM", true},
        {L"http://[::1]:80/", true},
        {L"http://dl.example.com?n=1", true},
        {L"https://dl.example.com/下载/安装.exe", true},
        {longestUrl, true},
        {longestUrl + L"a", false},
        {L"", false},
        {L"C:\\windows\\notepad.exe", false},
        {L"C:/windows/notepad.exe", false},
        {L"notepad.exe", false},
        {L"\\\\server\\share\\setup.exe", false},
        {L"//server/share/setup.exe", false},
        {L"file:///C:/windows/notepad.exe", false},
        {L"file://server/share/setup.exe", false},
        {L"javascript:alert(1)", false},
        {L"vbscript:msgbox(1)", false},
        {L"ms-settings:", false},
        {L"mailto:a@example.com", false},
        {L"ftp://example.com/setup.exe", false},
        {L"http:example.com", false},
        {L"http:/example.com", false},
        {L"http://", false},
        {L"http:///etc/passwd", false},
        {L"http:\\\\server\\share", false},
        {L"https://example.com\\..\\setup.exe", false},
        {L" https://example.com/", false},
        {L"https://example.com/a b", false},
        {L"https://example.com/\" --new-window file:///C:/", false},
        {L"https://example.com/\r\nforged log line", false},
        {std::wstring(L"https://example.com/") + L'\0' + L"C:\\windows\\notepad.exe", false},
        {L"https://example.com/\tx", false},
        {L"https://example.com/\u202Eexe.txt", false},
        {L"https://example.com/\u200Bx", false},
        {L"https://user:secret@example.com/", false},
        {L"https://example.com@evil.example/", false},
        {L"https://exa mple.com/", false},
        {L"https://example.com:/", false},
        {L"https://example.com:65536/", false},
        {L"https://example.com:8o/", false},
        {L"https://[::1/", false},
        {L"https://[]/", false},
        {L"https://example.com|calc/", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(row.opened, isWebPageUrl(row.url));
        const FakeUrlShell shell(true);
        EXPECT_EQ(row.opened, openWebPage(row.url, shell));
        const std::vector<std::wstring> expected =
            row.opened ? std::vector<std::wstring>{L"association " + row.url} : std::vector<std::wstring>{};
        EXPECT_EQ(expected, shell.calls);
    }
}

// A URL scheme of this test's own, registered for the machine (Wine reads URL schemes from HKLM only), whose
// handler is the peer program: the real shell call starts it with the URL.
class UrlSchemeRegistration {
public:
    UrlSchemeRegistration(const std::wstring& scheme, const std::wstring& command)
        : key_(L"Software\\Classes\\" + scheme)
    {
        utility::ScopedRegKey schemeKey;
        utility::ScopedRegKey commandKey;
        const std::wstring empty;
        registered_ =
            ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, key_.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, schemeKey.put(),
                              nullptr) == ERROR_SUCCESS
            && setText(schemeKey.get(), L"URL Protocol", empty)
            && ::RegCreateKeyExW(schemeKey.get(), L"shell\\open\\command", 0, nullptr, 0, KEY_WRITE, nullptr,
                                 commandKey.put(), nullptr) == ERROR_SUCCESS
            && setText(commandKey.get(), nullptr, command);
    }
    ~UrlSchemeRegistration() { ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, key_.c_str()); }

    bool registered() const { return registered_; }

private:
    static bool setText(HKEY key, const wchar_t* name, const std::wstring& value)
    {
        return ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }

    std::wstring key_;
    bool registered_ = false;
};

TEST(OpenUrlTest, RealShellStartsTheRegisteredHandler)
{
    const std::wstring scheme = L"vantor-test-" + std::to_wstring(::GetCurrentProcessId());
    const UrlSchemeRegistration registration(scheme, L"\"" + testsupport::testPeerPath() + L"\" exit 0 \"%1\"");
    ASSERT_TRUE(registration.registered());
    const testsupport::PeerReport report;

    const std::wstring url = scheme + L":page/42";
    openUrl(url);
    const std::vector<std::wstring> lines = report.waitForLines();
    ASSERT_FALSE(lines.empty()) << "the handler did not start";
    EXPECT_NE(std::wstring::npos, lines[0].find(url)) << lines[0];
}

}  // namespace
