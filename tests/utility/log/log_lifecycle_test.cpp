// The process-wide logger from start-up on. Its state cannot be reset, so the
// whole life of it is one test.
#include "utility/log/log.h"
#include "utility/log/log_file_writer.h"
#include "utility/log/log_stream.h"
#include "support/log_test_files.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using logtest::fileExists;
using logtest::readFileBytes;
using logtest::splitLines;

TEST(LogLifecycleTest, StartUpOrderDecidesWhatReachesTheFile)
{
    logtest::LogFolder folder;
    const std::wstring path = folder.file(L"downloader.log");
    const std::wstring otherPath = folder.file(L"other.log");

    // Before the sink: a no-op, not even formatted (this would crash).
    common::writeLog("wWinMain", 1, L"%s", reinterpret_cast<const wchar_t*>(1));

    // Sink but no writer (an empty path creates none): built and dropped.
    common::setLogSink(common::fileLogSink);
    common::openLogFile(L"");
    ASSERT_EQ(common::LogFileWriter::instance(), nullptr);
    common::writeLog("wWinMain", 2, L"before the file");

    common::openLogFile(path);
    common::LogFileWriter* const writer = common::LogFileWriter::instance();
    ASSERT_NE(writer, nullptr);
    common::writeLog("int wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)", 74, L"\r\n\r\n start run");
    WRITE_LOG(L"value %d of %s", 7, L"x");

    // A second open is ignored, whatever its path.
    common::openLogFile(otherPath);
    EXPECT_EQ(common::LogFileWriter::instance(), writer);

    ASSERT_TRUE(logtest::waitUntil([&] { return readFileBytes(path).find("value 7 of x\r\n") != std::string::npos; }));
    const std::vector<std::string> lines = splitLines(readFileBytes(path));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("\twWinMain\t(74):"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], " start run");
    EXPECT_NE(lines[3].find("LogLifecycleTest_StartUpOrderDecidesWhatReachesTheFile_Test::TestBody\t("),
              std::string::npos)
        << lines[3];
    EXPECT_FALSE(fileExists(otherPath));
}

}  // namespace
