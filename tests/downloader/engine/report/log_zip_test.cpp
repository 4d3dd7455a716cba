/*
 * Checks engine::zipFiles by writing files into a scratch folder, zipping them and reading the
 * archive back with a separate reader. Between them the tests fix which inputs are skipped, which
 * still have to be added and when the call as a whole fails: a missing input is passed over, but
 * an archive that cannot be created is an error.
 */
#include "downloader/engine/report/log_zip.h"

#include "tests/downloader/engine/support/zip_reader.h"
#include "tests/utility/support/http_download_probe.h"
#include "tests/utility/support/scratch_folder.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

using enginetest::ZipEntry;
using testsupport::ScratchFolder;

// The file's last-access time in UTC, as the archive should date its entry.
SYSTEMTIME lastAccessUtc(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    SYSTEMTIME utc{};
    // If this fails, the zeroed data converts to the year 1601, so the date checks fail as well.
    EXPECT_TRUE(::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
    ::FileTimeToSystemTime(&data.ftLastAccessTime, &utc);
    return utc;
}

TEST(LogZip, EntriesReadBackWithTheirNamesBytesAndAccessTime)
{
    ScratchFolder folder;
    const std::wstring text = folder.pathOf(L"downloader_log_2026-12-12_15_00_00.log");
    const std::wstring binary = folder.pathOf(L"random.bin");
    const std::wstring empty = folder.pathOf(L"empty.log");
    const std::string textBytes = "==================== downloader ====================\r\n\nline one\r\nline two\r\n";
    const std::string binaryBytes = testsupport::generatedContent(150000, 9);
    ASSERT_TRUE(testsupport::writeFileBytes(text, textBytes));
    ASSERT_TRUE(testsupport::writeFileBytes(binary, binaryBytes));
    ASSERT_TRUE(testsupport::writeFileBytes(empty, ""));
    const std::wstring archive = folder.pathOf(L"logs.zip");

    // The missing file stands between two real ones: it must neither fail the call nor leave a
    // gap, so random.bin becomes entry 1.
    ASSERT_TRUE(engine::zipFiles({text, folder.pathOf(L"missing.log"), binary, empty}, archive));

    std::vector<ZipEntry> entries;
    ASSERT_TRUE(enginetest::readZip(archive, entries));
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ("downloader_log_2026-12-12_15_00_00.log", entries[0].name);
    EXPECT_EQ(textBytes, entries[0].bytes);
    EXPECT_EQ("random.bin", entries[1].name);
    EXPECT_EQ(binaryBytes, entries[1].bytes);
    EXPECT_EQ("empty.log", entries[2].name);
    EXPECT_EQ("", entries[2].bytes);
    for (const ZipEntry& entry : entries) {
        // Holds for the empty file and the random bytes too, although deflating gains nothing
        // there.
        EXPECT_EQ(Z_DEFLATED, entry.method) << entry.name;
    }
    // MS-DOS times count seconds in twos.
    const SYSTEMTIME accessed = lastAccessUtc(text);
    EXPECT_EQ(accessed.wYear, entries[0].year);
    EXPECT_EQ(accessed.wMonth, entries[0].month);
    EXPECT_EQ(accessed.wDay, entries[0].day);
    EXPECT_EQ(accessed.wHour, entries[0].hour);
    EXPECT_EQ(accessed.wMinute, entries[0].minute);
    // The integer division drops the odd second: 37 / 2 * 2 gives 36.
    EXPECT_EQ(accessed.wSecond / 2 * 2, entries[0].second);
}

TEST(LogZip, FileOpenForWritingElsewhereIsStillAdded)
{
    ScratchFolder folder;
    const std::wstring log = folder.pathOf(L"downloader.log");
    ASSERT_TRUE(testsupport::writeFileBytes(log, "being written"));
    // Like the program's own log, held by its writer.
    const HANDLE writer = ::CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, writer);
    // The writer's handle allows sharing, but opening the log still fails unless the reader in
    // turn shares write access. An archiver that shares reading only would leave the log out.
    const bool zipped = engine::zipFiles({log}, folder.pathOf(L"logs.zip"));
    ::CloseHandle(writer);
    ASSERT_TRUE(zipped);
    std::vector<ZipEntry> entries;
    ASSERT_TRUE(enginetest::readZip(folder.pathOf(L"logs.zip"), entries));
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("being written", entries[0].bytes);
}

TEST(LogZip, ArchiveUnderAFolderOutsideTheAnsiCodePage)
{
    ScratchFolder folder;
    // Two characters that many ANSI code pages cannot express. A path narrowed on its way to the
    // zip code would lose them, so both the input and the archive lie under this folder.
    const std::wstring profile = folder.pathOf(L"\u65e5\u672c");
    ASSERT_TRUE(::CreateDirectoryW(profile.c_str(), nullptr));
    const std::wstring log = profile + L"\\a.log";
    ASSERT_TRUE(testsupport::writeFileBytes(log, "abc"));
    ASSERT_TRUE(engine::zipFiles({log}, profile + L"\\a.log.zip"));
    std::vector<ZipEntry> entries;
    ASSERT_TRUE(enginetest::readZip(profile + L"\\a.log.zip", entries));
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("abc", entries[0].bytes);
}

TEST(LogZip, NoReadableFileGivesAnEmptyArchive)
{
    ScratchFolder folder;
    // Success is expected even though no input exists. The file then holds 4 signature bytes and
    // 18 zero bytes, 22 in all.
    ASSERT_TRUE(engine::zipFiles({folder.pathOf(L"missing.log")}, folder.pathOf(L"logs.zip")));
    // Only the end-of-central-directory record, counting no entries. (unzip
    // cannot read this back: it never looks for the record at offset 0.)
    EXPECT_EQ(std::string("PK\x05\x06", 4) + std::string(18, '\0'),
              testsupport::readFileBytes(folder.pathOf(L"logs.zip")));
}

TEST(LogZip, ArchiveInAMissingFolderFails)
{
    ScratchFolder folder;
    ASSERT_TRUE(testsupport::writeFileBytes(folder.pathOf(L"a.log"), "abc"));
    // The input is readable, so the failure comes from the archive's path alone: zipFiles must not
    // create the missing folder.
    EXPECT_FALSE(engine::zipFiles({folder.pathOf(L"a.log")}, folder.pathOf(L"missing\\logs.zip")));
}

}  // namespace
