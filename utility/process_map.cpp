/*
 * Walks a Tool Help snapshot straight into the caller's map, where a repeated name keeps its first
 * id; if the snapshot or its first entry fails, that call's name is printed and the map stays
 * unchanged.
 */
#include "utility/process_map.h"

#include <tlhelp32.h>

#include <cstdio>

#include "utility/scoped_resource.h"

namespace helper {

void getProcessMap(std::map<std::wstring, DWORD>& processes)
{
    const utility::ScopedFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) {
        std::puts("CreateToolhelp32Snapshot (of processes)");
        return;
    }
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    if (!::Process32FirstW(snapshot.get(), &entry)) {
        std::puts("Process32First");
        return;
    }
    do {
        processes.emplace(entry.szExeFile, entry.th32ProcessID);
    } while (::Process32NextW(snapshot.get(), &entry));
}

}  // namespace helper
