#include "downloader/engine/config/service_hosts.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

class ServiceHostsTest : public ::testing::Test {
protected:
    void TearDown() override { SetEnvironmentVariableW(engine::kServiceOverrideVariable, nullptr); }
};

TEST_F(ServiceHostsTest, BuiltInOriginsAreHttpsAndDistinctPerService)
{
    SetEnvironmentVariableW(engine::kServiceOverrideVariable, nullptr);
    const engine::ServiceHost hosts[] = {engine::ServiceHost::Download, engine::ServiceHost::Content,
                                         engine::ServiceHost::Api, engine::ServiceHost::Analytics};
    for (auto host : hosts) {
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

}  // namespace
