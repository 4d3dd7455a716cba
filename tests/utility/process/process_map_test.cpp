#include "utility/process/process_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "utility/process/process_snapshot.h"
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
    const std::wstring own = ownExecutableName();
    // ctest runs several copies of this program at once, and the map keeps
    // the first id listed under a name: any copy may be the one listed, but
    // it must be one of them. A copy that has ended since the snapshot can
    // no longer be asked its name; it is gone from the next snapshot.
    constexpr DWORD kDeadlineMs = 30000;
    const DWORD start = ::GetTickCount();
    std::wstring listedName;
    do {
        std::map<std::wstring, DWORD> processes;
        helper::getProcessMap(processes);
        const auto found = processes.find(own);
        ASSERT_NE(found, processes.end());
        listedName = executableNameOf(found->second);
    } while (listedName.empty() && ::GetTickCount() - start < kDeadlineMs);
    EXPECT_EQ(own, listedName);
}

TEST(ProcessMap, TheSnapshotListsThisProcessUnderItsOwnId)
{
    std::vector<utility::process::ProcessEntry> entries;
    DWORD error = 0;
    ASSERT_EQ(utility::process::SnapshotResult::kListed,
              utility::process::toolHelpProcessLister().list(entries, error));
    const auto self = std::find_if(entries.begin(), entries.end(), [](const utility::process::ProcessEntry& entry) {
        return entry.processId == ::GetCurrentProcessId();
    });
    ASSERT_NE(self, entries.end());
    EXPECT_EQ(ownExecutableName(), self->exeFile);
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
