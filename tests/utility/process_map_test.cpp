/*
 * Checks, against the processes really running, that the map lists this program under its file
 * name and that a call keeps the entries already there.
 */
#include "utility/process_map.h"

#include <gtest/gtest.h>

namespace {

std::wstring ownExecutableName()
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring full = path;
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is
    // returned.
    return full.substr(full.find_last_of(L"\\/") + 1);
}

TEST(ProcessMap, ListsThisProcessByItsExecutableName)
{
    std::map<std::wstring, DWORD> processes;
    helper::getProcessMap(processes);
    const auto found = processes.find(ownExecutableName());
    ASSERT_NE(found, processes.end());
    EXPECT_EQ(::GetCurrentProcessId(), found->second);
}

TEST(ProcessMap, KeepsEntriesAlreadyInTheMap)
{
    const std::wstring own = ownExecutableName();
    // Had the call overwritten the entry, a real process id would stand in place of 1.
    std::map<std::wstring, DWORD> processes = {{own, 1}, {L"not running.exe", 7}};
    helper::getProcessMap(processes);
    EXPECT_EQ(1u, processes[own]) << "a name already present keeps its first id";
    EXPECT_EQ(7u, processes[L"not running.exe"]) << "the map is not cleared";
    EXPECT_GT(processes.size(), 2u);
}

}  // namespace
