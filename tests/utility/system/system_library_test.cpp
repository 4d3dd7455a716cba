// Run-time DLLs by bare file name from the system folder only: a name that
// could make the loader look anywhere else is refused before any load.
#include "utility/system/system_library.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace {

using utility::usystem::isBareModuleName;
using utility::usystem::loadSystemLibrary;

TEST(SystemLibraryTest, OnlyBareFileNamesAreLoaded)
{
    struct Row {
        std::wstring name;
        bool bare;
    };
    const Row rows[] = {
        {L"kernel32.dll", true},
        {L"msftedit.dll", true},
        {L"SHCORE.DLL", true},
        {std::wstring(MAX_PATH, L'a'), true},
        {std::wstring(MAX_PATH + 1, L'a'), false},
        {L"", false},
        {L".", false},
        {L"..", false},
        {L"C:\\windows\\system32\\kernel32.dll", false},
        {L"Z:\\downloads\\msftedit.dll", false},
        {L".\\msftedit.dll", false},
        {L"..\\msftedit.dll", false},
        {L"skin/msftedit.dll", false},
        {L"\\\\server\\share\\msftedit.dll", false},
        {L"C:msftedit.dll", false},
        {L"msftedit.dll:stream", false},
        {L"msftedit\n.dll", false},
        {std::wstring(L"kernel32.dll") + L'\0' + L"..\\x.dll", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.name));
        EXPECT_EQ(row.bare, isBareModuleName(row.name));
        if (!row.bare) {
            EXPECT_FALSE(loadSystemLibrary(row.name).valid());
        }
    }
}

TEST(SystemLibraryTest, ABareNameComesFromTheSystemFolder)
{
    wchar_t systemFolder[MAX_PATH] = {};
    const UINT folderLength = ::GetSystemDirectoryW(systemFolder, MAX_PATH);
    ASSERT_GT(folderLength, 0u);
    const utility::ScopedModule module = loadSystemLibrary(L"msimg32.dll");
    ASSERT_TRUE(module.valid());
    wchar_t path[MAX_PATH] = {};
    ASSERT_GT(::GetModuleFileNameW(module.get(), path, MAX_PATH), folderLength);
    EXPECT_EQ(0, ::_wcsnicmp(path, systemFolder, folderLength)) << path;
    EXPECT_EQ(L'\\', path[folderLength]) << path;
    EXPECT_FALSE(loadSystemLibrary(L"vantor-no-such-library.dll").valid());
}

}  // namespace
