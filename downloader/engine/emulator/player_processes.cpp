/*
 * Finds the emulator's programs in a process snapshot and ends them with taskkill. The functions
 * that choose names work on a map passed in, and killPrograms on a runner passed in, so both can
 * be used without real processes. killMainExes and killRunningPlayers join the two: each takes a
 * fresh snapshot, chooses its names and runs the kills.
 */
#include "downloader/engine/emulator/player_processes.h"

#include "utility/log/log.h"
#include "utility/process/process_launch.h"
#include "utility/process/process_list.h"
#include "utility/process/process_map.h"

namespace engine {
namespace {

// The result follows the order of the names given, not the map's sorted order, so the caller's
// list decides what is ended first.
std::vector<std::wstring> runningOf(const ProcessMap& running, std::initializer_list<const wchar_t*> names)
{
    std::vector<std::wstring> found;
    for (const wchar_t* name : names) {
        if (running.count(name) != 0) {
            found.emplace_back(name);
        }
    }
    return found;
}

}  // namespace

bool isMainExeRunning(const ProcessMap& running)
{
    return running.count(kPlayerExe) != 0 || running.count(kMultiPlayerExExe) != 0;
}

std::vector<std::wstring> mainExesToKill(const ProcessMap& running)
{
    return runningOf(running, {kPlayerExe, kMultiPlayerExExe});
}

std::vector<std::wstring> playersToKillBeforeInstall(const ProcessMap& running)
{
    return runningOf(running, {kPlayerExe, kMultiPlayerExe, kMultiPlayerExExe, kFaultSendExe});
}

std::wstring taskkillParameters(const std::wstring& name)
{
    // /IM ends every process with that name, so one command per name is enough even when several
    // instances run.
    return L"/F /IM " + name + L" /T";
}

void killPrograms(const std::vector<std::wstring>& names, const CommandRunner& run)
{
    for (const std::wstring& name : names) {
        // The runner's result is ignored, so one failed kill does not keep the rest from being
        // tried. The waits add up: four names at 2000 ms each can take about 8 seconds.
        run(L"taskkill", taskkillParameters(name), false, kKillWaitMs);
    }
}

void killMainExes()
{
    ProcessMap running;
    utility::process::getProcessRunningMac(running);
    const std::vector<std::wstring> names = mainExesToKill(running);
    for (const std::wstring& name : names) {
        WRITE_LOG(L"%s running", name.c_str());
    }
    killPrograms(names, utility::process::execute);
}

void killRunningPlayers()
{
    ProcessMap running;
    helper::getProcessMap(running);
    killPrograms(playersToKillBeforeInstall(running), utility::process::execute);
}

}  // namespace engine
