#include "utility/system/system_restart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utility/scoped_resource.h"

namespace {

using utility::ScopedHandle;
using utility::usystem::exitWindows;
using utility::usystem::IRestartSteps;

// Records the steps instead of restarting the machine.
class FakeRestartSteps : public IRestartSteps {
public:
    bool versionReadable = true;
    DWORD platform = VER_PLATFORM_WIN32_NT;
    bool privilegeGranted = true;
    bool exitAccepted = true;

    bool platformId(DWORD& id) const override
    {
        calls.push_back(L"version");
        id = platform;
        return versionReadable;
    }
    bool enableShutdownPrivilege() const override
    {
        calls.push_back(L"privilege");
        return privilegeGranted;
    }
    bool exitWindowsEx(UINT flags, DWORD reason) const override
    {
        calls.push_back(L"exit " + std::to_wstring(flags) + L" " + std::to_wstring(reason));
        return exitAccepted;
    }

    mutable std::vector<std::wstring> calls;
};

const std::wstring kRestart = L"exit " + std::to_wstring(EWX_REBOOT | EWX_FORCEIFHUNG) + L" 0";

TEST(ExitWindowsTest, FollowsVersionPrivilegeAndRestartInOrder)
{
    struct Row {
        const char* label;
        bool versionReadable;
        DWORD platform;
        bool privilegeGranted;
        bool exitAccepted;
        bool expectedResult;
        std::vector<std::wstring> expectedCalls;
    };
    const Row rows[] = {
        {"NT restart", true, VER_PLATFORM_WIN32_NT, true, true, true, {L"version", L"privilege", kRestart}},
        {"privilege refused is left to ExitWindowsEx", true, VER_PLATFORM_WIN32_NT, false, true, true,
         {L"version", L"privilege", kRestart}},
        {"restart refused", true, VER_PLATFORM_WIN32_NT, false, false, false,
         {L"version", L"privilege", kRestart}},
        {"no privileges before NT", true, VER_PLATFORM_WIN32_WINDOWS, true, true, true, {L"version", kRestart}},
        {"version unreadable", false, VER_PLATFORM_WIN32_NT, true, true, false, {L"version"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        FakeRestartSteps steps;
        steps.versionReadable = row.versionReadable;
        steps.platform = row.platform;
        steps.privilegeGranted = row.privilegeGranted;
        steps.exitAccepted = row.exitAccepted;
        EXPECT_EQ(row.expectedResult, exitWindows(steps));
        EXPECT_EQ(row.expectedCalls, steps.calls);
    }
}

TEST(ExitWindowsTest, RealVersionStepSaysWindowsNt)
{
    DWORD platform = 0;
    ASSERT_TRUE(utility::usystem::systemRestartSteps().platformId(platform));
    EXPECT_EQ(static_cast<DWORD>(VER_PLATFORM_WIN32_NT), platform);
}

// Whether the privilege is enabled in the token, asked of the token itself.
bool isPrivilegeEnabled(HANDLE token, const wchar_t* name)
{
    LUID luid = {};
    if (!::LookupPrivilegeValueW(nullptr, name, &luid)) {
        return false;
    }
    DWORD size = 0;
    ::GetTokenInformation(token, TokenPrivileges, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || !::GetTokenInformation(token, TokenPrivileges, buffer.data(), size, &size)) {
        return false;
    }
    const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
        const LUID_AND_ATTRIBUTES& entry = privileges->Privileges[i];
        if (entry.Luid.LowPart == luid.LowPart && entry.Luid.HighPart == luid.HighPart) {
            return (entry.Attributes & SE_PRIVILEGE_ENABLED) != 0;
        }
    }
    return false;
}

TEST(ShutdownPrivilegeTest, EnablesItInThisProcessToken)
{
    ASSERT_TRUE(utility::usystem::enableShutdownPrivilege());
    ScopedHandle token;
    ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put()));
    EXPECT_TRUE(isPrivilegeEnabled(token.get(), SE_SHUTDOWN_NAME));
}

// AdjustTokenPrivileges succeeds on a token that lacks the privilege; that
// must not count as enabled.
TEST(ShutdownPrivilegeTest, TokenWithoutThePrivilegeIsAFailure)
{
    ScopedHandle processToken;
    ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ADJUST_PRIVILEGES,
                                   processToken.put()));
    LUID_AND_ATTRIBUTES removed = {};
    ASSERT_TRUE(::LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &removed.Luid));
    ScopedHandle restricted;
    ASSERT_TRUE(::CreateRestrictedToken(processToken.get(), 0, 0, nullptr, 1, &removed, 0, nullptr,
                                        restricted.put()));

    EXPECT_FALSE(utility::usystem::enableTokenPrivilege(restricted.get(), SE_SHUTDOWN_NAME));
    EXPECT_FALSE(isPrivilegeEnabled(restricted.get(), SE_SHUTDOWN_NAME));
}

TEST(ShutdownPrivilegeTest, UnknownPrivilegeNameIsAFailure)
{
    ScopedHandle token;
    ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.put()));
    EXPECT_FALSE(utility::usystem::enableTokenPrivilege(token.get(), L"SeNoSuchPrivilege"));
}

}  // namespace
