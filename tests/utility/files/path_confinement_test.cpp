/*
 * Checks whether a path, once fully resolved, lies below a given folder. The table compares paths
 * that only look inside with paths that really are, and the plain check and the confining function
 * must give the same answer for each row. The last test covers the resolving step by itself,
 * including its refusal of a NUL and its handling of long paths.
 */
#include "utility/files/path_confinement.h"

#include "tests/support/hostile_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using utility::ufile::isPathInsideFolder;

struct ConfinementCase {
    const char* label;
    std::wstring path;
    std::wstring folder;
    bool inside;
};

TEST(PathConfinement, JudgesThePathOnceResolved)
{
    // The folder itself does not count as inside, and a shared prefix is not enough:
    // C:\Vantor9x\a.exe starts with the folder's text but lies in another folder. Dots are
    // resolved before comparing, so in C:\Vantor9\kqinst_\..\..\victim.txt the first pair removes
    // kqinst_ and the second removes Vantor9, which leaves C:\victim.txt.
    const ConfinementCase cases[] = {
        {"file in folder", L"C:\\Vantor9\\kqinst_9.0.exe", L"C:\\Vantor9", true},
        {"folder with separator", L"C:\\Vantor9\\kqinst_9.0.exe", L"C:\\Vantor9\\", true},
        {"deeper", L"C:\\Vantor9\\data\\Game.ico", L"C:\\Vantor9", true},
        {"letter case", L"c:\\vantor9\\DATA\\game.ico", L"C:\\Vantor9\\", true},
        {"slashes", L"C:/Vantor9/data/Game.ico", L"C:\\Vantor9", true},
        {"dots that stay inside", L"C:\\Vantor9\\data\\..\\kqinst_.exe", L"C:\\Vantor9", true},
        {"the folder itself", L"C:\\Vantor9\\", L"C:\\Vantor9", false},
        {"the folder by dots", L"C:\\Vantor9\\data\\..", L"C:\\Vantor9", false},
        {"sibling with the folder's name as prefix", L"C:\\Vantor9x\\a.exe", L"C:\\Vantor9", false},
        {"parent", L"C:\\Vantor9\\..\\victim.txt", L"C:\\Vantor9", false},
        {"package name of a hostile version", L"C:\\Vantor9\\kqinst_\\..\\..\\victim.txt", L"C:\\Vantor9", false},
        {"startup folder",
         L"C:\\Vantor9\\data\\..\\..\\users\\vantor\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\"
         L"Startup\\pwn.bat",
         L"C:\\Vantor9\\data\\", false},
        {"other drive", L"D:\\Vantor9\\a.exe", L"C:\\Vantor9", false},
        {"UNC", L"\\\\server\\share\\a.exe", L"C:\\Vantor9", false},
        {"stream", L"C:\\Vantor9\\kqinst_9.0.exe:evil", L"C:\\Vantor9", false},
        {"NUL cuts the path short", testsupport::withNul(L"C:\\Vantor9\\..\\victim.txt", L"\\x.exe"), L"C:\\Vantor9",
         false},
        {"NUL that would look inside", testsupport::withNul(L"C:\\Vantor9\\a.exe"), L"C:\\Vantor9", false},
        {"NUL in the folder", L"C:\\Vantor9\\a.exe", testsupport::withNul(L"C:\\Vantor9"), false},
        {"empty path", L"", L"C:\\Vantor9", false},
        {"empty folder", L"C:\\Vantor9\\a.exe", L"", false},
    };
    for (const ConfinementCase& row : cases) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(isPathInsideFolder(row.path, row.folder), row.inside);
        EXPECT_EQ(utility::ufile::confinePathToFolder(row.path, row.folder, L"test file"), row.inside);
    }
}

TEST(PathConfinement, ResolvesLikeTheSystem)
{
    EXPECT_EQ(utility::ufile::resolveFullPath(L"C:/a/b/../c.txt"), L"C:\\a\\c.txt");
    // An empty result stands for failure; resolving just the part before the NUL would judge a
    // different path from the one given.
    EXPECT_EQ(utility::ufile::resolveFullPath(testsupport::withNul(L"C:\\a")), L"");
    // This path has 3 + 400 + 2 = 405 characters, well beyond MAX_PATH (260), so a fixed buffer of
    // that size could not return it whole.
    const std::wstring longPath = L"C:\\" + std::wstring(400, L'x') + L"\\y";
    EXPECT_EQ(utility::ufile::resolveFullPath(longPath), longPath);
}

}  // namespace
