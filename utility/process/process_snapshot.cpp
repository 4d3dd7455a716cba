/*
 * Walks a Tool Help snapshot into a list of entries, then files them in a map by executable name.
 * addProcessesByName works on any lister and touches the map only after the lister reports
 * success, while toolHelpProcessLister hands out the real one.
 */
#include "utility/process/process_snapshot.h"

#include <tlhelp32.h>

#include "utility/scoped_resource.h"

namespace utility::process {

namespace {

class ToolHelpProcessLister : public IProcessLister {
public:
    SnapshotResult list(std::vector<ProcessEntry>& entries, DWORD& error) const override
    {
        const ScopedFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        if (!snapshot) {
            error = ::GetLastError();
            return SnapshotResult::kNoSnapshot;
        }
        PROCESSENTRY32W entry = {};
        // Process32FirstW fails unless the structure's size is set beforehand.
        entry.dwSize = sizeof(entry);
        if (!::Process32FirstW(snapshot.get(), &entry)) {
            // Read before returning: the snapshot's destructor calls CloseHandle, which may
            // replace the last error.
            error = ::GetLastError();
            return SnapshotResult::kNoFirstEntry;
        }
        // Process32FirstW has already loaded an entry, so it is stored before the next is asked
        // for.
        do {
            entries.push_back(ProcessEntry{entry.szExeFile, entry.th32ProcessID});
        } while (::Process32NextW(snapshot.get(), &entry));
        return SnapshotResult::kListed;
    }
};

}  // namespace

const IProcessLister& toolHelpProcessLister()
{
    static const ToolHelpProcessLister lister;
    return lister;
}

SnapshotResult addProcessesByName(std::map<std::wstring, DWORD>& processes, const IProcessLister& lister,
                                  DWORD& error)
{
    std::vector<ProcessEntry> entries;
    const SnapshotResult result = lister.list(entries, error);
    if (result == SnapshotResult::kListed) {
        for (const ProcessEntry& entry : entries) {
            processes.emplace(entry.exeFile, entry.processId);
        }
    }
    return result;
}

}  // namespace utility::process
