/*
 * Looks up fixed executable names in a process snapshot and builds the taskkill arguments for one
 * name, without ending any process itself.
 */
#include "downloader/engine/player_processes.h"

namespace engine {
namespace {

// The result follows the order of names, not of the map, so the caller's list sets the order;
// names that are not running are left out.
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
    return L"/F /IM " + name + L" /T";
}

}  // namespace engine
