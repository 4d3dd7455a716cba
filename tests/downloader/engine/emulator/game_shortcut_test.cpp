/*
 * Tests the making of a desktop shortcut for a game, which depends on an icon file named after the
 * game in the data folder of the installation. Two tests pass in a creator that only records its
 * arguments, so they can tell a refusal from a call without touching the desktop. The last one
 * leaves the creator out and looks for a real link.
 */
#include "downloader/engine/emulator/game_shortcut.h"

#include "tests/utility/support/folder_snapshot.h"
#include "tests/support/hostile_names.h"
#include "tests/utility/support/scratch_folder.h"
#include "utility/files/ufile.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <string>
#include <vector>

namespace {

// The lambda from creator() holds a pointer to this object, so the Recorder must outlive it and
// must not be moved meanwhile.
struct Recorder {
    std::vector<std::vector<std::wstring>> calls;
    engine::ShortcutCreator creator()
    {
        return [this](const std::wstring& name, const std::wstring& icon, const std::wstring& folder,
                      const std::wstring& target, const std::wstring& arguments) {
            calls.push_back({name, icon, folder, target, arguments});
        };
    }
};


TEST(GameShortcut, MadeOnlyWhenTheIconExists)
{
    testsupport::ScratchFolder folder;
    const std::wstring install = folder.pathOf(L"Vantor");
    Recorder recorder;
    EXPECT_FALSE(engine::createGameShortcut(install, L"Game", L"com.x", recorder.creator()));
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_FALSE(utility::ufile::isExist(install + L"\\data\\data.ini"));

    ASSERT_TRUE(utility::ufile::makeDir(install + L"\\data"));
    ASSERT_TRUE(testsupport::writeFileBytes(install + L"\\data\\Game.ico", "icon"));
    // The folder and an icon are there now, so the empty name alone has to cause the refusal.
    EXPECT_FALSE(engine::createGameShortcut(install, L"", L"com.x", recorder.creator()));
    EXPECT_TRUE(recorder.calls.empty());

    EXPECT_TRUE(engine::createGameShortcut(install, L"Game", L"com.x", recorder.creator()));
    // The same recorder served the two refused calls, so a size of 1 also confirms that they
    // recorded nothing.
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0], (std::vector<std::wstring>{L"Game", install + L"\\data\\Game.ico", install,
                                                            install + L"\\hxplayer.exe", L"package=com.x"}));
    // The value is read back through the ANSI function, and the path is narrowed character by
    // character, which works only while the scratch path is plain ASCII.
    char value[64] = {};
    ::GetPrivateProfileStringA("setting", "shortcut", "", value, 64,
                               (std::string(install.begin(), install.end()) + "\\data\\data.ini").c_str());
    EXPECT_STREQ(value, "Game");
}

// Even with an icon waiting where a hostile name leads, nothing is made,
// read or written for it.
TEST(GameShortcut, HostileNameMakesNothing)
{
    testsupport::ScratchFolder folder;
    const std::wstring install = folder.pathOf(L"Vantor");
    ASSERT_TRUE(utility::ufile::makeDir(install + L"\\data"));
    // Seen from the data folder, two steps up lead to this icon and one step up to the next. Both
    // exist, so those names cannot be refused merely because an icon is missing.
    ASSERT_TRUE(testsupport::writeFileBytes(folder.pathOf(L"victim.ico"), "icon"));
    ASSERT_TRUE(testsupport::writeFileBytes(install + L"\\victim.ico", "icon"));
    const auto before = testsupport::snapshotFiles(folder.path());
    std::vector<testsupport::HostileName> rows = testsupport::hostileFileNames();
    rows.push_back({"icon two up", L"..\\..\\victim"});
    rows.push_back({"icon one up", L"..\\victim"});
    for (const testsupport::HostileName& row : rows) {
        SCOPED_TRACE(row.label);
        Recorder recorder;
        EXPECT_FALSE(engine::createGameShortcut(install, row.text, L"com.x", recorder.creator()));
        EXPECT_TRUE(recorder.calls.empty());
    }
    // One comparison after all rows is enough, since a file that any of them left behind or
    // changed would still show.
    EXPECT_EQ(testsupport::snapshotFiles(folder.path()), before);
}

TEST(GameShortcut, RealShortcutLandsOnTheDesktop)
{
    testsupport::ScratchFolder folder;
    const std::wstring install = folder.pathOf(L"Vantor");
    ASSERT_TRUE(utility::ufile::makeDir(install + L"\\data"));
    // The process id keeps the link apart from those of parallel runs and from shortcuts already
    // on the desktop, as it is deleted at the end.
    const std::wstring name = L"Vantor Test Game " + std::to_wstring(::GetCurrentProcessId());
    ASSERT_TRUE(testsupport::writeFileBytes(install + L"\\data\\" + name + L".ico", "icon"));
    ASSERT_TRUE(engine::createGameShortcut(install, name, L"com.x"));
    wchar_t desktop[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(::SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop)));
    const std::wstring link = std::wstring(desktop) + L"\\" + name + L".lnk";
    // EXPECT_TRUE lets the test go on after a failure, so the deletion below runs either way.
    EXPECT_TRUE(utility::ufile::isExist(link));
    ::DeleteFileW(link.c_str());
}

}  // namespace
