#include "utility/system/url_open.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/utility/support/test_peer.h"
#include "utility/scoped_resource.h"

namespace {

using utility::usystem::IUrlShell;
using utility::usystem::openUrl;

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
