/*
 * Fills a name-to-id map from the real Tool Help lister; when the walk fails, the name of the
 * failed call is printed, without the error code, and the function returns normally.
 */
#include "utility/process/process_map.h"

#include <cstdio>

#include "utility/process/process_snapshot.h"

namespace helper {

void getProcessMap(std::map<std::wstring, DWORD>& processes)
{
    using utility::process::SnapshotResult;
    DWORD error = 0;
    switch (utility::process::addProcessesByName(processes, utility::process::toolHelpProcessLister(), error)) {
    case SnapshotResult::kNoSnapshot:
        std::puts("CreateToolhelp32Snapshot (of processes)");
        break;
    case SnapshotResult::kNoFirstEntry:
        std::puts("Process32First");
        break;
    case SnapshotResult::kListed:
        break;
    }
}

}  // namespace helper
