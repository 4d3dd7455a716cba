/*
 * Checks how running programs are sorted into three answers: whether a main program runs, which
 * ones to end for it, and which ones to end before an install. A table of process maps feeds the
 * three choosing functions, and the kill step is tested apart from them with a callback that
 * records commands, so no process is started or ended here.
 */
#include "downloader/engine/emulator/player_processes.h"


#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::wstring>;

// One set of running programs, name to process id, with the answer expected from each of the three
// functions.
struct Row {
    engine::ProcessMap running;
    bool mainRunning;
    Names mainKill;
    Names installKill;
};

TEST(PlayerProcesses, ChoosesByExactName)
{
    // In the last row neither the order of the entries nor their ids match the expected lists, so
    // the order of the result has to come from the functions themselves.
    const Row rows[] = {
        {{}, false, {}, {}},
        {{{L"hxplayer.exe", 10}}, true, {L"hxplayer.exe"}, {L"hxplayer.exe"}},
        // The plain manager alone does not block, but an install still ends it.
        {{{L"hxmultiplayer.exe", 11}}, false, {}, {L"hxmultiplayer.exe"}},
        {{{L"hxmultiplayerex.exe", 12}}, true, {L"hxmultiplayerex.exe"}, {L"hxmultiplayerex.exe"}},
        {{{L"faultsend.exe", 13}, {L"notepad.exe", 14}}, false, {}, {L"faultsend.exe"}},
        // Another letter case is another program.
        {{{L"HXPlayer.exe", 15}, {L"hxplayer.EXE", 16}}, false, {}, {}},
        {{{L"faultsend.exe", 1}, {L"hxmultiplayerex.exe", 2}, {L"hxmultiplayer.exe", 3}, {L"hxplayer.exe", 4}},
         true,
         {L"hxplayer.exe", L"hxmultiplayerex.exe"},
         {L"hxplayer.exe", L"hxmultiplayer.exe", L"hxmultiplayerex.exe", L"faultsend.exe"}},
    };
    // The row index is streamed into each check, since the rows carry no name of their own.
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(engine::isMainExeRunning(rows[i].running), rows[i].mainRunning) << i;
        EXPECT_EQ(engine::mainExesToKill(rows[i].running), rows[i].mainKill) << i;
        EXPECT_EQ(engine::playersToKillBeforeInstall(rows[i].running), rows[i].installKill) << i;
    }
}

TEST(PlayerProcesses, TaskkillParameters)
{
    // /F forces the end, /IM selects by image name and /T takes the child processes along.
    EXPECT_EQ(engine::taskkillParameters(L"hxplayer.exe"), L"/F /IM hxplayer.exe /T");
}


TEST(PlayerProcesses, KillsEachProgramThroughTaskkillHiddenWithItsWait)
{
    std::vector<std::wstring> commands;
    // The callback stands in for the process launcher. Both commands must show up although it
    // reports failure each time.
    engine::killPrograms({L"hxplayer.exe", L"faultsend.exe"},
                         [&](const std::wstring& file, const std::wstring& parameters, bool show, DWORD timeoutMs) {
                             EXPECT_FALSE(show);
                             EXPECT_EQ(timeoutMs, 2000u);
                             commands.push_back(file + L" " + parameters);
                             return false;   // a failed kill stops nothing
                         });
    EXPECT_EQ(commands, (Names{L"taskkill /F /IM hxplayer.exe /T", L"taskkill /F /IM faultsend.exe /T"}));
}

}  // namespace
