/*
 * Fills a name-to-id map through addProcessesByName and turns either failure result into one log
 * line with the Win32 error; the caller gets no result, so a failure is reported only in the log.
 */
#include "utility/process/process_list.h"

#include "utility/log/log.h"

namespace utility::process {

void getProcessRunningMac(std::map<std::wstring, DWORD>& processes, const IProcessLister& lister)
{
    DWORD error = 0;
    switch (addProcessesByName(processes, lister, error)) {
    case SnapshotResult::kNoSnapshot:
        WRITE_LOG(L"create tool help snapshot failed! err = %d", static_cast<int>(error));
        break;
    case SnapshotResult::kNoFirstEntry:
        WRITE_LOG(L"process32First failed! err = %d", static_cast<int>(error));
        break;
    case SnapshotResult::kListed:
        break;
    }
}

}  // namespace utility::process
