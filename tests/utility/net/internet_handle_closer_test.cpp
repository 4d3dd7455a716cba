// Chains given to the closer are all closed, however many arrive at once, on
// a closer thread.
#include "utility/net/internet_handle_closer.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

bool isOpen(HINTERNET handle)
{
    DWORD type = 0;
    DWORD size = sizeof(type);
    return ::InternetQueryOptionW(handle, INTERNET_OPTION_HANDLE_TYPE, &type, &size) != FALSE;
}

// No event tells when a closer is done: it is asked until done, within a
// bound far beyond any close of an idle handle.
bool soon(const std::function<bool()>& done)
{
    constexpr int kAttempts = 500;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (done()) {
            return true;
        }
        ::Sleep(20);
    }
    return false;
}

bool noneOpen(const std::vector<HINTERNET>& handles)
{
    for (HINTERNET handle : handles) {
        if (isOpen(handle)) {
            return false;
        }
    }
    return true;
}

// Closes WinINet reports, and those on the test's own thread (a handle
// reports its closing only when it has a context, so roots do not).
std::atomic<DWORD> testThread{0};
std::atomic<int> closings{0};
std::atomic<int> closingsOnTheTestThread{0};
constexpr DWORD_PTR kContext = 7;

void CALLBACK recordClosing(HINTERNET, DWORD_PTR, DWORD status, void*, DWORD)
{
    if (status != INTERNET_STATUS_HANDLE_CLOSING) {
        return;
    }
    ++closings;
    if (::GetCurrentThreadId() == testThread) {
        ++closingsOnTheTestThread;
    }
}

struct CloserRow {
    const char* name;
    int chains;
    bool withRequest;  // root, connection and request in each chain; else the root alone
};

void PrintTo(const CloserRow& row, std::ostream* out)
{
    *out << row.name;
}

const CloserRow kRows[] = {
    {"OneRoot", 1, false},
    {"ManyRootsAtOnce", 64, false},
    {"RequestConnectionAndRoot", 1, true},
    {"ManyRequestChainsAtOnce", 16, true},
};

class InternetHandleCloser : public ::testing::TestWithParam<CloserRow> {};

TEST_P(InternetHandleCloser, ClosesEveryHandleItIsGiven)
{
    const CloserRow& row = GetParam();
    testThread = ::GetCurrentThreadId();
    closings = 0;
    closingsOnTheTestThread = 0;
    std::vector<HINTERNET> handles;
    std::vector<utility::InternetHandleChain> chains;
    for (int i = 0; i < row.chains; ++i) {
        utility::ScopedInternetHandle root(::InternetOpenW(L"", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
        ASSERT_TRUE(root);
        utility::InternetHandleChain chain;
        if (row.withRequest) {
            ::InternetSetStatusCallbackW(root.get(), &recordClosing);
            // Neither connects: no server is needed for the handles to exist.
            utility::ScopedInternetHandle connection(::InternetConnectW(
                root.get(), L"127.0.0.1", 9, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, kContext));
            ASSERT_TRUE(connection);
            utility::ScopedInternetHandle request(
                ::HttpOpenRequestW(connection.get(), L"GET", L"/", nullptr, nullptr, nullptr, 0, kContext));
            ASSERT_TRUE(request);
            handles.push_back(request.get());
            handles.push_back(connection.get());
            chain.push_back(std::move(request));
            chain.push_back(std::move(connection));
        }
        handles.push_back(root.get());
        chain.push_back(std::move(root));
        chains.push_back(std::move(chain));
    }
    for (utility::InternetHandleChain& chain : chains) {
        utility::closeInternetHandlesLater(std::move(chain));
    }
    EXPECT_TRUE(soon([&] { return noneOpen(handles); }));
    if (row.withRequest) {
        EXPECT_TRUE(soon([&] { return closings == 2 * row.chains; })) << closings << " closes reported";
        EXPECT_EQ(closingsOnTheTestThread.load(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, InternetHandleCloser, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<CloserRow>& info) { return std::string(info.param.name); });

}  // namespace
