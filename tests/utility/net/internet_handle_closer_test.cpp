// Handles given to the closer are all closed, however many arrive at once.
#include "utility/net/internet_handle_closer.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <wininet.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

bool isOpen(HINTERNET handle)
{
    DWORD type = 0;
    DWORD size = sizeof(type);
    return ::InternetQueryOptionW(handle, INTERNET_OPTION_HANDLE_TYPE, &type, &size) != FALSE;
}

// No event tells when a closer is done: the handles are asked until none is
// open any more, within a bound far beyond any close of an idle handle.
bool allClosedSoon(const std::vector<HINTERNET>& handles)
{
    constexpr int kAttempts = 500;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        bool anyOpen = false;
        for (HINTERNET handle : handles) {
            anyOpen = anyOpen || isOpen(handle);
        }
        if (!anyOpen) {
            return true;
        }
        ::Sleep(20);
    }
    return false;
}

struct CloserRow {
    const char* name;
    int roots;
};

void PrintTo(const CloserRow& row, std::ostream* out)
{
    *out << row.name;
}

const CloserRow kRows[] = {
    {"OneHandle", 1},
    {"ManyHandlesAtOnce", 64},
};

class InternetHandleCloser : public ::testing::TestWithParam<CloserRow> {};

TEST_P(InternetHandleCloser, ClosesEveryHandleItIsGiven)
{
    const CloserRow& row = GetParam();
    std::vector<HINTERNET> handles;
    for (int i = 0; i < row.roots; ++i) {
        HINTERNET handle = ::InternetOpenW(L"", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        ASSERT_NE(handle, nullptr);
        ASSERT_TRUE(isOpen(handle));
        handles.push_back(handle);
    }
    for (HINTERNET handle : handles) {
        utility::closeInternetHandleLater(handle);
    }
    EXPECT_TRUE(allClosedSoon(handles));
}

INSTANTIATE_TEST_SUITE_P(Rows, InternetHandleCloser, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<CloserRow>& info) { return std::string(info.param.name); });

}  // namespace
