#include "tests/support/standin.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>

namespace test_support {

namespace {

// The variable's value, or empty with a failure of the calling test.
std::wstring requiredVariable(const std::string& name)
{
    const std::wstring wideName(name.begin(), name.end());
    const DWORD needed = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    // The size query counts the terminator, so 0 means missing and 1 means set but empty. Both are
    // treated as not set.
    if (needed <= 1) {
        ADD_FAILURE() << "environment variable " << name << " is not set: this test needs the local service stand-in; run it through "
                         "tools/standin/with-standin.sh (tools/test.sh does so)";
        return {};
    }
    std::wstring value(needed, L'\0');
    const DWORD written = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), needed);
    // On success the second call counts without the terminator: for "abc" needed is 4 and written
    // is 3. A value that grew in between yields empty.
    value.resize(written < needed ? written : 0);
    return value;
}

}  // namespace

std::wstring standinUrl(const std::wstring& path)
{
    std::wstring base = requiredVariable("VANTOR_STANDIN_URL");
    if (base.empty()) {
        return {};
    }
    // Drops trailing slashes because the paths passed in bring their own leading one.
    while (!base.empty() && base.back() == L'/') {
        base.pop_back();
    }
    return base + path;
}

std::wstring standinHttpsUrl(StandinCertificate certificate, const std::wstring& path)
{
    const char* variable = "VANTOR_STANDIN_HTTPS_TRUSTED";
    switch (certificate) {
    case StandinCertificate::kTrusted: break;
    case StandinCertificate::kOtherName: variable = "VANTOR_STANDIN_HTTPS_OTHER_NAME"; break;
    case StandinCertificate::kExpired: variable = "VANTOR_STANDIN_HTTPS_EXPIRED"; break;
    case StandinCertificate::kSelfSigned: variable = "VANTOR_STANDIN_HTTPS_SELF_SIGNED"; break;
    }
    const std::wstring base = requiredVariable(variable);
    return base.empty() ? std::wstring() : base + path;
}

std::wstring standinRoot()
{
    std::wstring root = requiredVariable("VANTOR_STANDIN_ROOT");
    if (root.empty()) {
        return {};
    }
    // Wine maps Z: to the Unix root, so /srv/data becomes Z:\srv\data.
    std::replace(root.begin(), root.end(), L'/', L'\\');
    return L"Z:" + root;
}

std::wstring standinToken()
{
    std::string name = "no-test";
    if (const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info()) {
        name = std::string(test->test_suite_name()) + "." + test->name();
    }
    std::wstring token;
    for (const char c : name) {
        // Names of parameterised tests contain slashes: Ranges/SomeTest becomes Ranges_SomeTest.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '-' || c == '_';
        token += plain ? static_cast<wchar_t>(c) : L'_';
    }
    return token + L"-" + std::to_wstring(::GetCurrentProcessId());
}

std::wstring generatedPath(std::uint64_t size, std::uint64_t seed)
{
    return L"/gen/" + std::to_wstring(size) + L"/" + std::to_wstring(seed);
}

}  // namespace test_support
