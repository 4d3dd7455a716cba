#include "utility/process/process_map.h"

#include <gtest/gtest.h>

#include "utility/scoped_resource.h"

namespace {

std::wstring fileNameOf(const wchar_t* path)
{
    const std::wstring full = path;
    return full.substr(full.find_last_of(L"\\/") + 1);
}

std::wstring ownExecutableName()
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fileNameOf(path);
}

// The executable name of a running process, asked of the process itself.
std::wstring executableNameOf(DWORD processId)
{
    const utility::ScopedHandle process(
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    wchar_t path[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    if (!process || !::QueryFullProcessImageNameW(process.get(), 0, path, &length)) {
        return L"";
    }
    return fileNameOf(path);
}

TEST(ProcessMap, ListsThisProgramByItsExecutableName)
{
    std::map<std::wstring, DWORD> processes;
    helper::getProcessMap(processes);
    const auto found = processes.find(ownExecutableName());
    ASSERT_NE(found, processes.end());
    // ctest runs several copies of this program at once; any of them may be
    // the one listed, but it must be one of them.
    EXPECT_EQ(ownExecutableName(), executableNameOf(found->second));
}

TEST(ProcessMap, KeepsEntriesAlreadyInTheMap)
{
    const std::wstring own = ownExecutableName();
    std::map<std::wstring, DWORD> processes = {{own, 1}, {L"not running.exe", 7}};
    helper::getProcessMap(processes);
    EXPECT_EQ(1u, processes[own]) << "a name already present keeps its first id";
    EXPECT_EQ(7u, processes[L"not running.exe"]) << "the map is not cleared";
    EXPECT_GT(processes.size(), 2u);
}

}  // namespace
