// The developer switch that lets a loose skin folder beside the program
// override the embedded skin: only the switch as a word of its own turns it
// on, so no value of the launch keys and no look-alike does.
#include <gtest/gtest.h>

#include "downloader/app/program/startup/installer_startup.h"

namespace {

TEST(LooseSkinSwitchTest, OnlyTheSwitchAsAWordOfItsOwnTurnsTheSkinFolderOn)
{
    struct Row {
        const wchar_t* commandLine;
        bool loose;
    };
    const Row rows[] = {
        {nullptr, false},
        {L"", false},
        {L"name=game|package=com.vantor.game|apkurl=http://127.0.0.1/a.apk", false},
        {L"--loose-skin", true},
        {L"  --loose-skin  ", true},
        {L"name=game|--loose-skin", true},
        {L"\"name=game|package=com.vantor.game\" --loose-skin", true},
        {L"\"--loose-skin\"", true},
        {L"name=--loose-skin", false},
        {L"package=com.vantor.game--loose-skin", false},
        {L"--loose-skins", false},
        {L"---loose-skin", false},
        {L"--LOOSE-SKIN", false},
        {L"/loose-skin", false},
        {L"skin", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.loose, installer::wantsLooseSkinFolder(row.commandLine))
            << (row.commandLine != nullptr ? row.commandLine : L"(null)");
    }
}

}  // namespace
