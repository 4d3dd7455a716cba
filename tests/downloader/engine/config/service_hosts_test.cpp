/*
 * Checks how the environment variable named by kServiceOverrideVariable changes what serviceOrigin
 * and serviceUrl return. Each test sets the variable and then asks for an origin, so the lookup
 * has to follow the variable's current value: one answer kept from an earlier call would break the
 * table test, which changes the value on every row. The variable belongs to the whole process, so
 * the fixture removes it after each test.
 */
#include "downloader/engine/config/service_hosts.h"

#include "tests/downloader/engine/support/log_lines.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

class ServiceHostsTest : public ::testing::Test {
protected:
    // A null value deletes the variable, while L"" is a case with its own test. This also runs
    // after a failed assertion, so no override reaches the next test.
    void TearDown() override { SetEnvironmentVariableW(engine::kServiceOverrideVariable, nullptr); }
};

TEST_F(ServiceHostsTest, BuiltInOriginsAreHttpsAndDistinctPerService)
{
    // The test process may have inherited the variable, and TearDown has not run before the first
    // test.
    SetEnvironmentVariableW(engine::kServiceOverrideVariable, nullptr);
    const engine::ServiceHost hosts[] = {engine::ServiceHost::Download, engine::ServiceHost::Content,
                                         engine::ServiceHost::Api, engine::ServiceHost::Analytics};
    for (auto host : hosts) {
        // A search that may start only at index 0 gives 0 for a matching prefix and npos
        // otherwise.
        EXPECT_EQ(0u, engine::serviceOrigin(host).rfind(L"https://", 0));
        for (auto other : hosts) {
            if (other != host) {
                EXPECT_NE(engine::serviceOrigin(host), engine::serviceOrigin(other));
            }
        }
    }
}

TEST_F(ServiceHostsTest, OverrideReplacesEveryOriginAndDropsTrailingSlashes)
{
    // Both trailing slashes must go, because the path brings its own: "/t/demo//" and
    // "/kq/tarvelex" join with a single slash.
    SetEnvironmentVariableW(engine::kServiceOverrideVariable, L"http://127.0.0.1:8123/t/demo//");
    EXPECT_EQ(L"http://127.0.0.1:8123/t/demo/kq/tarvelex",
              engine::serviceUrl(engine::ServiceHost::Download, L"/kq/tarvelex"));
    EXPECT_EQ(L"http://127.0.0.1:8123/t/demo", engine::serviceOrigin(engine::ServiceHost::Analytics));
}

TEST_F(ServiceHostsTest, EmptyOverrideKeepsBuiltInOrigin)
{
    SetEnvironmentVariableW(engine::kServiceOverrideVariable, L"");
    EXPECT_EQ(0u, engine::serviceOrigin(engine::ServiceHost::Api).rfind(L"https://", 0));
}

struct OverrideRow {
    const wchar_t* value;
    // When true, the origin must equal the value exactly, capitals included, so such a row cannot
    // end in a slash, which would be trimmed.
    bool honoured;
};

// Only this machine's own services may stand in for the maker's: any other
// address is ignored (with a log line) and the built-in origin kept.
TEST_F(ServiceHostsTest, OverrideIsHonouredOnlyForLoopbackAddresses)
{
    const OverrideRow rows[] = {
        {L"http://127.0.0.1:8123/t/demo", true},
        {L"http://127.0.0.1", true},
        {L"HTTPS://LOCALHOST:443/x", true},
        {L"http://localhost/t/x", true},
        {L"http://127.255.3.4:1", true},
        {L"http://[::1]:8080/t/a", true},
        {L"http://[::1]", true},
        {L"https://api.example.com", false},
        {L"http://10.0.0.5:80/t", false},
        {L"http://128.0.0.1", false},
        {L"http://127.0.0", false},
        {L"http://127.0.0.1.5", false},
        {L"http://127.0.0.256", false},
        {L"http://0127.0.0.1", false},
        {L"http://127.0.0.1.example.com", false},
        {L"http://localhost.example.com", false},
        {L"http://127.0.0.1@evil.example", false},
        {L"http://evil.example@127.0.0.1", false},
        {L"http://127.0.0.1:80@evil.example", false},
        {L"http://127.0.0.1\\@evil.example", false},
        {L"http://127.0.0.1#@evil.example", false},
        {L"http://127.0.0.1?@evil.example", false},
        {L"http://127.0.0.1:", false},
        {L"http://127.0.0.1:0", false},
        {L"http://127.0.0.1:65536", false},
        {L"http://127.0.0.1:80x", false},
        {L"http://[::2]:80", false},
        {L"http://[::1]x", false},
        {L"http://[0:0:0:0:0:0:0:1]", false},
        {L"http:// 127.0.0.1", false},
        {L"http://127.0.0.1\t", false},
        {L"ftp://127.0.0.1", false},
        {L"file://127.0.0.1/c$", false},
        {L"127.0.0.1:8080", false},
        {L"//127.0.0.1", false},
        {L"http://", false},
    };
    for (const OverrideRow& row : rows) {
        SetEnvironmentVariableW(engine::kServiceOverrideVariable, row.value);
        // A new capture for each row, made before the call, keeps an earlier row's log line from
        // satisfying this one.
        testsupport::LogCapture capture;
        const std::wstring origin = engine::serviceOrigin(engine::ServiceHost::Download);
        if (row.honoured) {
            EXPECT_EQ(origin, row.value) << row.value;
        } else {
            EXPECT_EQ(origin, L"https://dl.vantor-emu.com") << row.value;
            EXPECT_TRUE(enginetest::hasLogLine(capture, L"service address override ignored")) << row.value;
        }
    }
}

}  // namespace
