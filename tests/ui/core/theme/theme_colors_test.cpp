/*
 * Checks the theme colour table, which is state shared by the whole process, and two path helpers.
 * Most colour tests write a temporary ini file, load it and compare colours by index. Because a
 * loaded table stays in place for later tests, the check of the empty table has to run before any
 * test that loads a file.
 */
#include "ui/core/theme/theme_colors.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// A colors.ini of its own per test, removed afterwards.
class ThemeFile {
public:
    explicit ThemeFile(const char* content)
    {
        wchar_t folder[MAX_PATH];
        ::GetTempPathW(MAX_PATH, folder);
        // With 0 as the unique number, GetTempFileNameW picks an unused name and creates the file,
        // which the destructor later deletes.
        wchar_t name[MAX_PATH];
        ::GetTempFileNameW(folder, L"thm", 0, name);
        path_ = name;
        // Binary mode keeps the "\r\n" of the content as written; text mode would turn it into
        // "\r\r\n".
        FILE* file = _wfopen(path_.c_str(), L"wb");
        std::fputs(content, file);
        std::fclose(file);
    }
    ~ThemeFile() { ::DeleteFileW(path_.c_str()); }
    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
};

// First in the program: it checks the table of a fresh process.
TEST(ThemeColors, WithoutAnyFileEveryIndexGivesNoColour)
{
    SkinUI::LoadThemeColors();
    EXPECT_TRUE(SkinUI::ThemeColorTable().empty());
    EXPECT_EQ(SkinUI::ThemeColorAt(3), 0u);
}

TEST(ThemeColors, FileKeysOverrideTheirDefaultsOnly)
{
    ThemeFile file("[setting]\r\ntoolbar=FF102030\r\n");
    SkinUI::LoadThemeColorsFrom(file.path());
    // Only index 3, the toolbar key, comes from the file; the other six are defaults.
    const DWORD expected[] = {0xFF06061F, 0xFF20203A, 0xFF1F1F39, 0xFF102030,
                              0xFF17171F, 0xFF20203A, 0xFF36364D};
    ASSERT_EQ(SkinUI::ThemeColorTable().size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(SkinUI::ThemeColorAt(i), expected[i]) << i;
    }
}

TEST(ThemeColors, ValuesParseAfterAnOptionalHashOrHexPrefix)
{
    ThemeFile file(
        "[setting]\r\n"
        "mainToolbar=#FF112233\r\n"   // the colour notation of the layouts
        "mainContent=0xFF445566\r\n"
        "mainToolbarPopup=80ab\r\n"
        "toolbar=none\r\n"            // not hexadecimal: no colour
        "content=FFzz\r\n"            // parsing stops at the first other character
        "setupLeftBar=FFFFFFFFFF\r\n"  // too long for 32 bits
        "setupBottomBar=\r\n");        // empty: the default
    SkinUI::LoadThemeColorsFrom(file.path());
    // In the order of the keys above: "80ab" needs no prefix and gives 0x80AB, "FFzz" gives 0xFF,
    // and ten F digits end at the 32-bit maximum instead of wrapping.
    const DWORD expected[] = {0xFF112233, 0xFF445566, 0x80AB, 0, 0xFF, 0xFFFFFFFF, 0xFF36364D};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(SkinUI::ThemeColorAt(i), expected[i]) << i;
    }
}

TEST(ThemeColors, IndexesOutsideTheTableGiveNoColour)
{
    // A file without the [setting] section still fills the table with defaults, so index 4 is
    // valid while 7 and -1 lie just outside.
    ThemeFile file("[other]\r\nx=1\r\n");
    SkinUI::LoadThemeColorsFrom(file.path());
    EXPECT_EQ(SkinUI::ThemeColorAt(4), 0xFF17171Fu);
    EXPECT_EQ(SkinUI::ThemeColorAt(7), 0u);
    EXPECT_EQ(SkinUI::ThemeColorAt(-1), 0u);
}

TEST(ThemeColors, AMissingFileLeavesTheTableAsItIs)
{
    // The colour differs from index 4's default 0xFF17171F, so a failed load that reset the table
    // would show.
    ThemeFile file("[setting]\r\ncontent=FF010203\r\n");
    SkinUI::LoadThemeColorsFrom(file.path());
    SkinUI::LoadThemeColorsFrom(file.path() + L".missing");
    EXPECT_EQ(SkinUI::ThemeColorAt(4), 0xFF010203u);
    // Beside the test program there is no colors.ini either.
    SkinUI::LoadThemeColors();
    EXPECT_EQ(SkinUI::ThemeColorAt(4), 0xFF010203u);
}

TEST(ParentDirectoryOf, KeepsThePathUpToItsLastSeparator)
{
    // A separator at the very end does not count as the last one: "C:\apps\skin\" gives
    // "C:\apps\", and "C:\" has no earlier separator, so it gives nothing.
    const struct {
        const wchar_t* path;
        const wchar_t* parent;
    } rows[] = {
        {L"", L""},
        {L"\\", L""},
        {L"C:\\apps\\vantor.exe", L"C:\\apps\\"},
        {L"C:\\apps\\skin\\", L"C:\\apps\\"},
        {L"C:\\apps\\skin/", L"C:\\apps\\"},
        {L"a/b/c.txt", L"a/b/"},
        {L"a\\b/c.txt", L"a\\"},  // a backslash wins over a later slash
        {L"name.exe", L""},
        {L"C:\\", L""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(SkinUI::ParentDirectoryOf(row.path), row.parent) << std::wstring(row.path).size();
    }
}

TEST(ExecutableDirectory, IsTheFolderOfTheRunningProgram)
{
    wchar_t path[MAX_PATH];
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring folder = SkinUI::ExecutableDirectory();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), L'\\');
    // Position 0 means the folder is a prefix of the program's path.
    EXPECT_EQ(std::wstring(path).find(folder), 0u);
    // No backslash may follow the folder, so what remains is the bare file name.
    EXPECT_EQ(std::wstring(path).find(L'\\', folder.size()), std::wstring::npos);
}

}  // namespace
