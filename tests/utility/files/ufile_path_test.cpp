#include "utility/files/ufile_path.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

using utility::ufile::getDirectory;
using utility::ufile::getExtension;
using utility::ufile::getFileName;

struct FileNameCase {
    const wchar_t* path;
    const wchar_t* withExtension;
    const wchar_t* withoutExtension;
};

TEST(UfilePathTest, GetFileNameTakesTextAfterLastSeparator)
{
    const FileNameCase cases[] = {
        {L"C:\\dl\\setup.tar.gz", L"setup.tar.gz", L"setup.tar"},
        {L"C:/dl/app.apk", L"app.apk", L"app"},
        {L"C:\\dl\\README", L"README", L"README"},
        // A dot in a folder name does not make an extension of the file name.
        {L"C:\\v1.2\\README", L"README", L"README"},
        {L"C:\\dl\\.hidden", L".hidden", L""},
        // A backslash wins over a later slash.
        {L"C:\\dl/sub\\x/y.txt", L"x/y.txt", L"x/y"},
        {L"C:\\dl\\", L"", L""},
        {L"setup.exe", L"", L""},
        {L"", L"", L""},
    };
    for (const FileNameCase& row : cases) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(getFileName(row.path, true), row.withExtension);
        EXPECT_EQ(getFileName(row.path, false), row.withoutExtension);
    }
}

struct PathPartCase {
    const wchar_t* path;
    const wchar_t* expected;
};

template <std::size_t N>
void expectEachPart(const PathPartCase (&cases)[N], std::wstring (*part)(const std::wstring&))
{
    for (const PathPartCase& row : cases) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(part(row.path), row.expected);
    }
}

TEST(UfilePathTest, GetExtensionTakesTextFromLastDotOfWholePath)
{
    const PathPartCase cases[] = {
        {L"C:\\dl\\setup.tar.gz", L".gz"},
        {L"setup.exe", L".exe"},
        {L"C:\\dl\\file.", L"."},
        {L"C:\\dl\\README", L""},
        // The file name has no dot, so the folder's dot is found.
        {L"C:\\v1.2\\README", L".2\\README"},
        {L"", L""},
    };
    expectEachPart(cases, getExtension);
}

TEST(UfilePathTest, GetDirectoryKeepsTrailingSeparatorOfFolderPart)
{
    const PathPartCase cases[] = {
        {L"C:\\dl\\setup.exe", L"C:\\dl\\"},
        {L"C:\\dl\\sub\\", L"C:\\dl\\"},
        {L"C:\\dl\\sub/", L"C:\\dl\\"},
        {L"C:\\name", L"C:\\"},
        {L"a/b/c.txt", L"a/b/"},
        // A backslash wins over a later slash.
        {L"C:\\a/b", L"C:\\"},
        // Only one trailing separator is dropped.
        {L"C:\\dl\\sub\\\\", L"C:\\dl\\sub\\"},
        {L"C:\\", L""},
        {L"setup.exe", L""},
        {L"x", L""},
        {L"\\", L""},
        {L"", L""},
    };
    expectEachPart(cases, getDirectory);
}

}  // namespace
