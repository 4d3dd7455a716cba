/*
 * Runs the file operations against real files in a scratch folder and checks three things: the
 * returned result, what is left on disk, and the lines logged. Failures are compared with their
 * full log text, including the Windows error number, so a changed message breaks a test. The last
 * tests need no scratch folder, since they ask for the folders of the running program and of the
 * user's application data.
 */
#include "utility/files/ufile.h"

#include "support/log_capture.h"
#include "support/scratch_folder.h"
#include "utility/scoped_resource.h"
#include "utility/files/ufile_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace ufile = utility::ufile;
using testsupport::isFolder;
using testsupport::LogCapture;
using testsupport::readFileBytes;
using testsupport::ScratchFolder;
using testsupport::writeFileBytes;
using Texts = std::vector<std::wstring>;

// The capture lives as long as the test, so log_ gathers the lines of all calls made so far, and a
// later comparison has to count the earlier ones too.
class UfileTest : public ::testing::Test {
protected:
    ScratchFolder folder_;
    LogCapture log_;
};

// Each operation logs under its own qualified name.
void expectLoggedBy(const LogCapture& log, const char* function)
{
    // With no lines captured the loop checks nothing, so callers compare the log texts first.
    for (const testsupport::LoggedLine& line : log.lines()) {
        EXPECT_NE(line.function.find(function), std::string::npos) << line.function;
    }
}

TEST_F(UfileTest, IsExistSeesFilesAndFoldersButNotMissingPaths)
{
    ASSERT_TRUE(writeFileBytes(folder_.pathOf(L"file.txt"), "x"));
    EXPECT_TRUE(ufile::isExist(folder_.pathOf(L"file.txt")));
    EXPECT_TRUE(ufile::isExist(folder_.path()));
    EXPECT_FALSE(ufile::isExist(folder_.pathOf(L"missing.txt")));
    EXPECT_FALSE(ufile::isExist(folder_.pathOf(L"missing\\file.txt")));
}

TEST_F(UfileTest, IsFileSeesFilesOnly)
{
    ASSERT_TRUE(writeFileBytes(folder_.pathOf(L"file.txt"), "x"));
    EXPECT_TRUE(ufile::isFile(folder_.pathOf(L"file.txt")));
    EXPECT_FALSE(ufile::isFile(folder_.path()));
    EXPECT_FALSE(ufile::isFile(folder_.pathOf(L"missing.txt")));
}

TEST_F(UfileTest, GetFileSizeReportsByteCount)
{
    const std::wstring empty = folder_.pathOf(L"empty.bin");
    const std::wstring full = folder_.pathOf(L"full.bin");
    ASSERT_TRUE(writeFileBytes(empty, ""));
    ASSERT_TRUE(writeFileBytes(full, std::string(70000, 'a')));

    // Starts at a value other than 0, so that the empty file shows whether the size is really
    // written.
    std::uint64_t size = 99;
    ASSERT_TRUE(ufile::getFileSize(empty, size));
    EXPECT_EQ(size, 0u);
    ASSERT_TRUE(ufile::getFileSize(full, size));
    EXPECT_EQ(size, 70000u);
}

TEST_F(UfileTest, GetFileSizeReportsSizesBeyond4GiB)
{
    const std::wstring big = folder_.pathOf(L"big.bin");
    // Ten bytes past 4 GiB: a size held in 32 bits would come back as 10.
    const std::uint64_t expected = 0x100000000ull + 10;
    ASSERT_TRUE(testsupport::makeSparseFile(big, expected));
    std::uint64_t size = 0;
    ASSERT_TRUE(ufile::getFileSize(big, size));
    EXPECT_EQ(size, expected);
}

TEST_F(UfileTest, GetFileSizeOfMissingFileFailsAndLeavesSizeUntouched)
{
    std::uint64_t size = 1234;
    EXPECT_FALSE(ufile::getFileSize(folder_.pathOf(L"missing.bin"), size));
    EXPECT_EQ(size, 1234u);
}

TEST_F(UfileTest, GetFileSizeFailsWhileAnotherHandleWritesButNotWhileOneReads)
{
    const std::wstring path = folder_.pathOf(L"busy.bin");
    ASSERT_TRUE(writeFileBytes(path, "12345"));
    std::uint64_t size = 0;
    {
        // The writer shares both reading and writing, so a refusal can only come from getFileSize
        // not sharing the file with writers. The block closes this handle before the reader is
        // opened, which itself shares reading only and would fail beside a writer.
        const utility::ScopedFileHandle writer(::CreateFileW(path.c_str(), GENERIC_WRITE,
                                                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(writer);
        EXPECT_FALSE(ufile::getFileSize(path, size));
    }
    // Sharing only reading proves that getFileSize asks for no write access; otherwise it would be
    // refused here.
    const utility::ScopedFileHandle reader(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(reader);
    ASSERT_TRUE(ufile::getFileSize(path, size));
    EXPECT_EQ(size, 5u);
}

TEST_F(UfileTest, MakeDirCreatesMissingParents)
{
    // None of the three levels exists yet, so a single CreateDirectory call on the full path would
    // fail.
    const std::wstring nested = folder_.pathOf(L"a\\b\\c");
    ASSERT_TRUE(ufile::makeDir(nested));
    EXPECT_TRUE(isFolder(nested));
}

TEST_F(UfileTest, MakeDirOfExistingFolderSucceeds)
{
    EXPECT_TRUE(ufile::makeDir(folder_.path()));
    EXPECT_TRUE(isFolder(folder_.path()));
    // An existing folder is the wanted result, so it must not be logged as an error.
    EXPECT_EQ(log_.texts(), Texts());
}

TEST_F(UfileTest, MakeDirFailsWhereFileHoldsTheName)
{
    const std::wstring file = folder_.pathOf(L"taken");
    ASSERT_TRUE(writeFileBytes(file, "x"));
    EXPECT_FALSE(ufile::makeDir(file));
    EXPECT_FALSE(isFolder(file));
    // 183 is ERROR_ALREADY_EXISTS. The same code arises for an existing folder, so makeDir has to
    // tell a file from a folder before it reports success.
    EXPECT_EQ(log_.texts(), Texts{L"make dir failed! error = 183."});
    expectLoggedBy(log_, "utility::ufile::makeDir");
    // A file cannot be a parent folder, so the failure must also come through when the obstacle is
    // higher up in the path.
    EXPECT_FALSE(ufile::makeDir(file + L"\\below"));
}

struct MoveCase {
    const char* name;
    bool targetExists;
    DWORD flags;
    bool expectMoved;
};

// Without MOVEFILE_REPLACE_EXISTING an existing target must survive, and the source must stay
// where it was. The content of the target shows which of the two files ended up there.
TEST_F(UfileTest, MoveFileHonoursFlags)
{
    const MoveCase cases[] = {
        {"to a new name", false, 0, true},
        {"onto an existing file", true, 0, false},
        {"onto an existing file, replacing", true, MOVEFILE_REPLACE_EXISTING, true},
    };
    for (const MoveCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Both names are used again in each row, and the first row leaves a to.txt behind. The
        // target is therefore deleted first and written again only if the row asks for it; on the
        // first pass there is nothing to delete, and that result is ignored.
        const std::wstring from = folder_.pathOf(L"from.txt");
        const std::wstring to = folder_.pathOf(L"to.txt");
        ::DeleteFileW(to.c_str());
        ASSERT_TRUE(writeFileBytes(from, "source"));
        if (row.targetExists) {
            ASSERT_TRUE(writeFileBytes(to, "target"));
        }
        EXPECT_EQ(ufile::moveFile(from, to, row.flags), row.expectMoved);
        // A move leaves exactly one of two states: the source is gone after success and still
        // there after a refusal.
        EXPECT_EQ(ufile::isExist(from), !row.expectMoved);
        EXPECT_EQ(readFileBytes(to), row.expectMoved ? "source" : "target");
    }
}

TEST_F(UfileTest, MoveFileOfMissingSourceFails)
{
    const std::wstring from = folder_.pathOf(L"missing");
    const std::wstring to = folder_.pathOf(L"to");
    EXPECT_FALSE(ufile::moveFile(from, to, MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(ufile::isExist(to));
    // The flag is logged as a number, and MOVEFILE_REPLACE_EXISTING is 1. Error 2 is
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(log_.texts(),
              Texts{L"move file from [ " + from + L" ] to [ " + to + L" ] flag = 1 failed! error = 2."});
    expectLoggedBy(log_, "utility::ufile::moveFile");
}

TEST_F(UfileTest, RemoveFileDeletesExistingFileOnly)
{
    const std::wstring path = folder_.pathOf(L"doomed.txt");
    ASSERT_TRUE(writeFileBytes(path, "x"));
    EXPECT_TRUE(ufile::removeFile(path));
    EXPECT_FALSE(ufile::isExist(path));
    EXPECT_EQ(log_.texts(), Texts());
    // The file is already gone, so this second call is the failing case. The success before it
    // logged nothing, which leaves exactly one line to compare.
    EXPECT_FALSE(ufile::removeFile(path));
    EXPECT_EQ(log_.texts(), Texts{L"removeFile file from [ " + path + L" ] error = 2."});
    expectLoggedBy(log_, "utility::ufile::removeFile");
}

TEST_F(UfileTest, RemoveDirRemovesWholeTree)
{
    const std::wstring root = folder_.pathOf(L"tree");
    // The tree mixes nested folders, an empty folder and a file without an extension, because a
    // search for names with a dot or a walk of one level would leave something behind.
    ASSERT_TRUE(ufile::makeDir(root + L"\\sub\\deeper"));
    ASSERT_TRUE(ufile::makeDir(root + L"\\empty"));
    ASSERT_TRUE(writeFileBytes(root + L"\\top.txt", "1"));
    ASSERT_TRUE(writeFileBytes(root + L"\\no-extension", "2"));
    ASSERT_TRUE(writeFileBytes(root + L"\\sub\\deeper\\leaf.bin", "3"));

    EXPECT_TRUE(ufile::removeDir(root));
    EXPECT_FALSE(ufile::isExist(root));
    EXPECT_EQ(log_.texts(), Texts());
}

// One file that cannot be deleted must not stop the walk: its neighbour, the sibling folder and
// the file at the top still go, while the overall result is false.
TEST_F(UfileTest, RemoveDirKeepsReadOnlyFileAndItsFoldersButRemovesTheRest)
{
    const std::wstring root = folder_.pathOf(L"tree");
    const std::wstring keptFolder = root + L"\\kept";
    const std::wstring readOnly = keptFolder + L"\\locked.txt";
    ASSERT_TRUE(ufile::makeDir(keptFolder));
    ASSERT_TRUE(ufile::makeDir(root + L"\\gone"));
    ASSERT_TRUE(writeFileBytes(readOnly, "locked"));
    // DeleteFile refuses a file with the read-only attribute, which gives a failure that is the
    // same on each run.
    ASSERT_TRUE(::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(writeFileBytes(keptFolder + L"\\beside.txt", "1"));
    ASSERT_TRUE(writeFileBytes(root + L"\\gone\\inside.txt", "2"));
    ASSERT_TRUE(writeFileBytes(root + L"\\top.txt", "3"));

    EXPECT_FALSE(ufile::removeDir(root));

    EXPECT_EQ(readFileBytes(readOnly), "locked");
    EXPECT_TRUE(isFolder(keptFolder));
    EXPECT_FALSE(ufile::isExist(keptFolder + L"\\beside.txt"));
    EXPECT_FALSE(ufile::isExist(root + L"\\gone"));
    EXPECT_FALSE(ufile::isExist(root + L"\\top.txt"));

    // The two folders above the file stay, not being empty.
    const Texts expected = {L"DeleteFile fileName = " + readOnly + L" error = 5", L"RemoveDirectory error = 145",
                            L"RemoveDirectory error = 145"};
    // Comparing the whole list also fixes the order, from the inside out: the file fails with 5
    // (access denied), then its folder and then the root fail with 145 (directory not empty).
    EXPECT_EQ(log_.texts(), expected);
    expectLoggedBy(log_, "utility::ufile::removeDir");
}

TEST_F(UfileTest, RemoveDirOfMissingFolderFails)
{
    EXPECT_FALSE(ufile::removeDir(folder_.pathOf(L"missing")));
}

TEST(UfileFoldersTest, ModuleDirHoldsRunningExecutable)
{
    wchar_t modulePath[MAX_PATH] = {};
    // A null module handle asks for the path of the running executable, which gives a value to
    // compare with that does not come from ufile.
    ASSERT_GT(::GetModuleFileNameW(nullptr, modulePath, MAX_PATH), 0u);
    const std::wstring folder = ufile::getModuleDir();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), L'\\');
    // Folder and file name must join to the full path again, so the separator is neither lost nor
    // doubled.
    EXPECT_EQ(folder + ufile::getFileName(modulePath, true), modulePath);
}

TEST(UfileFoldersTest, AppDataDirIsExistingFolderWithoutTrailingSeparator)
{
    const std::wstring folder = ufile::getAppDataDir();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), L'\\');
    EXPECT_TRUE(isFolder(folder));
    // The two functions differ by exactly one backslash, so a caller has to add its own separator
    // after getAppDataDir.
    EXPECT_EQ(ufile::getAppDataDirWithSlash(), folder + L"\\");
}

}  // namespace
