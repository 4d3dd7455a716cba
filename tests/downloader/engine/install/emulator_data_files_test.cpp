/*
 * Checks the files through which an install hands settings to the emulator: the data.ini entries,
 * the handover file with the package path, and the size test on the downloaded package. Entries
 * are written through the engine and read back with the Windows profile functions, wide or narrow
 * to match how each value was stored. The failure cases also look for what must not remain, such
 * as temporary files or a file under a mangled name.
 */
#include "downloader/engine/install/emulator_data_files.h"

#include "tests/utility/support/ansi_foreign_name.h"
#include "tests/utility/support/scratch_folder.h"
#include "utility/files/ufile.h"
#include "utility/strings/ustring.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

std::wstring readWide(const std::wstring& ini, const wchar_t* key)
{
    wchar_t value[512] = {};
    ::GetPrivateProfileStringW(engine::kDataIniSection, key, L"<none>", value, 512, ini.c_str());
    return value;
}

// The narrow profile function needs the file path in the ANSI code page too, so this works just
// for paths that code page can express.
std::string readNarrow(const std::wstring& ini, const char* key)
{
    char value[512] = {};
    ::GetPrivateProfileStringA("setting", key, "<none>", value, 512, utility::ustring::wideToAnsi(ini).c_str());
    return value;
}

TEST(EmulatorDataFiles, DataFolderIsJoinedByOneSeparator)
{
    EXPECT_EQ(engine::dataFolderOf(L"D:\\Vantor"), L"D:\\Vantor\\data\\");
    EXPECT_EQ(engine::dataFolderOf(L"D:\\Vantor\\"), L"D:\\Vantor\\data\\");
    // A drive root already ends in a backslash, so joining must not add a second one.
    EXPECT_EQ(engine::dataFolderOf(L"D:\\"), L"D:\\data\\");
}

TEST(EmulatorDataFiles, IniIsCreatedWithItsFoldersAndKeepsOtherKeys)
{
    testsupport::ScratchFolder folder;
    const std::wstring ini = folder.pathOf(L"install\\data\\data.ini");
    ASSERT_TRUE(engine::writeIniEntries(ini, {engine::IniEntry::wideValue(L"adshow", L"0"),
                                              engine::IniEntry::wideValue(L"other", L"kept")}));
    // The second write changes adshow from 0 to 1, adds heapsize and does not mention other, which
    // must survive with its first value.
    ASSERT_TRUE(engine::writeIniEntries(ini, {engine::IniEntry::wideValue(L"adshow", L"1"),
                                              engine::IniEntry::narrowValue(L"heapsize", L"512m")}));
    EXPECT_EQ(readWide(ini, L"adshow"), L"1");
    EXPECT_EQ(readWide(ini, L"other"), L"kept");
    EXPECT_EQ(readNarrow(ini, "heapsize"), "512m");
    // No temporary file may stay beside the finished one.
    EXPECT_FALSE(utility::ufile::isExist(ini + L".tmp"));
}

TEST(EmulatorDataFiles, NarrowValuesGoThroughTheAnsiCodePage)
{
    testsupport::ScratchFolder folder;
    const std::wstring ini = folder.pathOf(L"data.ini");
    const std::wstring title = L"Game \u6d4b\u8bd5";
    const engine::IniEntry entry = engine::IniEntry::narrowValue(L"title", title);
    ASSERT_TRUE(engine::writeIniEntries(ini, {entry}));
    EXPECT_EQ(readNarrow(ini, "title"), entry.narrow);
    // The first five characters are plain ASCII, which the conversion leaves unchanged whatever
    // the two Chinese characters after them become.
    EXPECT_EQ(entry.narrow.substr(0, 5), "Game ");
    // Code page 936 and UTF-8 can hold both Chinese characters, so they are left out. Under UTF-8
    // the three bytes searched for are exactly the first of those characters and would be found.
    if (::GetACP() != 936 && ::GetACP() != CP_UTF8) {
        // Characters the code page lacks do not survive.
        EXPECT_EQ(entry.narrow.find("\xe6\xb5\x8b"), std::string::npos);
    }
}

TEST(EmulatorDataFiles, IniInAFolderThatCannotExistFailsWithoutLeftovers)
{
    testsupport::ScratchFolder folder;
    // A plain file takes the name of the folder that the ini path needs, so the folders below it
    // cannot be made.
    ASSERT_TRUE(testsupport::writeFileBytes(folder.pathOf(L"blocker"), "file, not folder"));
    const std::wstring ini = folder.pathOf(L"blocker\\data\\data.ini");
    EXPECT_FALSE(engine::writeIniEntries(ini, {engine::IniEntry::wideValue(L"adshow", L"0")}));
    // The failed write must not have replaced or emptied the file that stood in the way.
    EXPECT_EQ(testsupport::readFileBytes(folder.pathOf(L"blocker")), "file, not folder");
}

TEST(EmulatorDataFiles, IniInAFolderTheAnsiCodePageCannotNameIsRefusedUntouched)
{
    testsupport::ScratchFolder folder;
    const std::wstring foreign = testsupport::nameTheAnsiCodePageLacks();
    ASSERT_FALSE(foreign.empty());
    const std::wstring data = folder.pathOf(foreign + L"\\data\\");
    // One wide and one narrow entry are given together: the write has to be refused as a whole,
    // not leave a file holding just the wide one.
    EXPECT_FALSE(engine::writeIniEntries(data + L"data.ini", {engine::IniEntry::wideValue(L"adshow", L"0"),
                                                              engine::IniEntry::narrowValue(L"title", L"T")}));
    EXPECT_FALSE(utility::ufile::isExist(data + L"data.ini"));
    EXPECT_FALSE(utility::ufile::isExist(data + L"data.ini.tmp"));
    // Nor under the name the narrow functions would have made of it.
    EXPECT_FALSE(utility::ufile::isExist(utility::ustring::ansiToWide(utility::ustring::wideToAnsi(data))));
}

TEST(EmulatorDataFiles, NothingToWriteSucceedsWithoutAFile)
{
    testsupport::ScratchFolder folder;
    const std::wstring ini = folder.pathOf(L"data\\data.ini");
    // An empty list counts as success, and not even an empty file is made for it.
    EXPECT_TRUE(engine::writeIniEntries(ini, {}));
    EXPECT_FALSE(utility::ufile::isExist(ini));
}

TEST(EmulatorDataFiles, HandoverHoldsThePathInAnsiWithoutTerminatorReplacingOldContent)
{
    testsupport::ScratchFolder folder;
    const std::wstring file = folder.pathOf(L"kqdownloader\\cachepath.data");
    // The longer path goes first. If the second write merely overwrote the start of the file, the
    // tail of this one would still be there.
    ASSERT_TRUE(engine::writePackageHandover(file, L"D:\\a much longer package path\\kqinst9.0.0.1.exe"));
    ASSERT_TRUE(engine::writePackageHandover(file, L"D:\\V\\kq.exe"));
    // The comparison covers the whole content, so a trailing zero byte or line break would fail
    // it.
    EXPECT_EQ(testsupport::readFileBytes(file), "D:\\V\\kq.exe");
    EXPECT_FALSE(utility::ufile::isExist(file + L".tmp"));
}

TEST(EmulatorDataFiles, HandoverFileLivesInTheRoamingFolder)
{
    EXPECT_EQ(engine::packageHandoverFile(), utility::ufile::getAppDataDir() + L"\\kqdownloader\\cachepath.data");
}

TEST(EmulatorDataFiles, PackageOfFourMegabytesIsRight)
{
    testsupport::ScratchFolder folder;
    const std::wstring package = folder.pathOf(L"kq.exe");
    // Nothing has been downloaded yet, and a missing file must count as not right.
    EXPECT_FALSE(engine::isInstallPackageRight(package));
    // The size is taken from the file with the .curl ending beside the package path; the package
    // itself is never created here. One byte below the minimum fails, and exactly the minimum
    // passes. Sparse files reach these sizes without megabytes being written.
    ASSERT_TRUE(testsupport::makeSparseFile(package + L".curl", engine::kMinInstallPackageBytes - 1));
    EXPECT_FALSE(engine::isInstallPackageRight(package));
    ASSERT_TRUE(testsupport::makeSparseFile(package + L".curl", engine::kMinInstallPackageBytes));
    EXPECT_TRUE(engine::isInstallPackageRight(package));
}

}  // namespace
