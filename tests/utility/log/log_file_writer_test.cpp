/*
 * Tests the log from formatting a line to the bytes in the file. Text is queued by append and
 * written by a background writer, which acts on an interval, on a size threshold or when it is
 * destroyed. Many tests therefore put the writer in a block and read the file after it, when the
 * pending text has been written; the others poll until the file shows the result. Further tests
 * cover what happens to existing files, overlong lines, the size cap and loggers on several
 * threads.
 */
#include "utility/log/log.h"
#include "utility/log/log_file_writer.h"
#include "utility/log/log_stream.h"
#include "support/log_test_files.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using common::LogFileLimits;
using common::LogFileWriter;
using logtest::readFileBytes;
using logtest::splitLines;
using logtest::waitUntil;

// Only a wake-up or the destructor's final write can write within a test.
LogFileLimits withoutIntervalWrites()
{
    LogFileLimits limits;
    // Ten minutes is far longer than a test waits, so the interval cannot be what made a write
    // happen.
    limits.writeInterval = std::chrono::minutes(10);
    return limits;
}

std::string threadIdField()
{
    char text[16];
    // Padded with zeros to at least four digits, as in the log: id 812 becomes 0812, while a
    // longer id is kept whole.
    std::snprintf(text, sizeof(text), "%04lu", static_cast<unsigned long>(::GetCurrentThreadId()));
    return text;
}

class LogFileWriterTest : public ::testing::Test {
protected:
    logtest::LogFolder folder_;
    // Built from folder_, which must therefore stay declared above it, as members are initialized
    // in order of declaration.
    const std::wstring path_ = folder_.file(L"downloader.log");

    std::string log() const { return readFileBytes(path_); }
};

TEST_F(LogFileWriterTest, LineHasTheSystemsFormat)
{
    SYSTEMTIME before;
    ::GetLocalTime(&before);
    {
        LogFileWriter writer(path_);
        // The full signature goes in, and the log is expected to keep only the qualified name,
        // without return type and parameters.
        common::writeLogLine(&writer, "void utility::ufile::makeDir(const std::wstring&)", 57,
                             L"makeDir failed: C:\\x");
    }
    const std::string text = log();
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    const std::vector<std::string> lines = splitLines(text);
    ASSERT_EQ(lines.size(), 1u) << text;

    // The fields are separated by tabs: date, time with milliseconds, thread id, function, then
    // the line number in brackets and the message. The message is group 10, matched up to the end
    // of the line.
    const std::regex format(R"(^(\d\d)-(\d\d)\t(\d\d):(\d\d):(\d\d)\.(\d\d\d)\t(\d{4,})\t([^\t]*)\t\((-?\d+)\):(.*)$)");
    std::smatch field;
    ASSERT_TRUE(std::regex_match(lines[0], field, format)) << lines[0];
    EXPECT_EQ(std::stoi(field[1]), before.wMonth);
    EXPECT_EQ(std::stoi(field[2]), before.wDay);
    // The clock moves on between taking the time and logging, so the time fields are only checked
    // for their range.
    EXPECT_LT(std::stoi(field[3]), 24);
    EXPECT_LT(std::stoi(field[4]), 60);
    EXPECT_LT(std::stoi(field[5]), 60);
    // The id must be that of the thread that logged the line, not of the one that writes the file.
    EXPECT_EQ(field[7].str(), threadIdField());
    EXPECT_EQ(field[8].str(), "utility::ufile::makeDir");
    EXPECT_EQ(field[9].str(), "57");
    // No separator after the header's colon.
    EXPECT_EQ(field[10].str(), "makeDir failed: C:\\x");
}

TEST_F(LogFileWriterTest, MessageIsWrittenAsUtf8WithoutByteOrderMark)
{
    {
        LogFileWriter writer(path_);
        common::writeLogLine(&writer, "f", 1, L"caf\u00E9 \u4E2D\u6587 \U0001F600");
    }
    const std::string text = log();
    ASSERT_FALSE(text.empty());
    EXPECT_NE(static_cast<unsigned char>(text[0]), 0xEF);
    // On Windows the last character is a surrogate pair of two wchar_t. It must become one
    // sequence of four bytes, not two of three bytes each.
    EXPECT_NE(text.find("):caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80\r\n"), std::string::npos);
}

TEST_F(LogFileWriterTest, MessageLineBreaksMakeContinuationLines)
{
    {
        LogFileWriter writer(path_);
        common::writeLogLine(&writer, "wWinMain", 74, L"\r\n\r\n start run");
    }
    const std::vector<std::string> lines = splitLines(log());
    // The header ends up alone on the first line, the second break makes an empty line, and the
    // text follows on the third without a header of its own.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("\twWinMain\t(74):"), std::string::npos);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], " start run");
}

TEST_F(LogFileWriterTest, ExistingFileIsAppendedToOrEmptiedWhenUtf16)
{
    struct Case {
        const char* name;
        std::string before;
        std::string keptPrefix;
    };
    // Only a file that starts with the bytes FF FE is emptied, since UTF-8 text cannot be added to
    // UTF-16. A lone FF or the big-endian mark FE FF does not count. The first row gives its
    // length of 8 because the text holds zero bytes, at which a plain literal would end.
    const Case cases[] = {
        {"UTF-16 mark", std::string("\xFF\xFE" "o\0l\0d\0", 8), ""},
        {"UTF-16 mark alone", "\xFF\xFE", ""},
        {"old UTF-8 log", "old line\r\n", "old line\r\n"},
        {"lone 0xFF", "\xFF", "\xFF"},
        {"0xFF then other", "\xFF\x41 rest", "\xFF\x41 rest"},
        {"big-endian mark is not ours", "\xFE\xFF", "\xFE\xFF"},
        {"empty file", "", ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(logtest::writeFileBytes(path_, c.before));
        {
            LogFileWriter writer(path_);
            common::writeLogLine(&writer, "f", 1, L"new");
        }
        const std::string text = log();
        EXPECT_EQ(text.substr(0, c.keptPrefix.size()), c.keptPrefix) << c.name;
        // What follows the kept bytes must be exactly the one new line, so nothing else is added,
        // such as a mark or a line break.
        const std::vector<std::string> lines = splitLines(text.substr(c.keptPrefix.size()));
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_NE(lines[0].find("\tf\t(1):new"), std::string::npos) << c.name;
    }
}

TEST_F(LogFileWriterTest, MissingFileIsCreated)
{
    ASSERT_FALSE(logtest::fileExists(path_));
    LogFileWriter writer(path_);
    EXPECT_TRUE(waitUntil([&] { return logtest::fileExists(path_); }));
}

TEST_F(LogFileWriterTest, IntervalWritesASmallBatch)
{
    // With the default limits, one short line is written while the writer is still alive, without
    // a full batch or the destructor.
    LogFileWriter writer(path_);
    common::writeLogLine(&writer, "f", 1, L"small");
    EXPECT_TRUE(waitUntil([&] { return log().find("small\r\n") != std::string::npos; }));
}

TEST_F(LogFileWriterTest, ThresholdWakesTheWriterEarly)
{
    LogFileWriter writer(path_, withoutIntervalWrites());
    std::string below(100, 'a');
    below += "\r\n";
    ASSERT_TRUE(writer.append(below));
    // The first text has 102 bytes. The second is sized so that both together reach the threshold
    // exactly, which makes this the smallest amount that must wake the writer.
    std::string rest(common::kLogThresholdBytes - below.size() - 2, 'b');
    rest += "\r\n";
    ASSERT_TRUE(writer.append(rest));
    EXPECT_TRUE(waitUntil([&] { return log().size() == common::kLogThresholdBytes; }));
    EXPECT_EQ(log(), below + rest);
}

TEST_F(LogFileWriterTest, DestructorWritesWhatIsPending)
{
    {
        LogFileWriter writer(path_, withoutIntervalWrites());
        // Far below the threshold and with no interval write due, so only the destructor can bring
        // this text into the file.
        ASSERT_TRUE(writer.append("pending\r\n"));
    }
    EXPECT_EQ(log(), "pending\r\n");
}

TEST_F(LogFileWriterTest, LongestFittingLineIsKeptAndLongerOnesDropped)
{
    size_t headerBytes = 0;
    {
        common::LogStream probe("f", 1, nullptr);
        // The header's length is measured instead of assumed, because the thread id in it can have
        // more than four digits. The same function name and a line number of the same length are
        // used below.
        headerBytes = probe.text().size();
    }
    // The 2 bytes are the closing line break, which counts towards the limit.
    const size_t fitting = common::kLogLineBytes - headerBytes - 2;
    struct Case {
        const char* name;
        size_t messageChars;
        bool written;
    };
    const Case cases[] = {
        {"exactly fills the line", fitting, true},
        {"one byte too long", fitting + 1, false},
        {"10230 ASCII characters", 10230, false},
        {"as long as the line", common::kLogLineBytes, false},
        {"longer than the line", 3 * common::kLogLineBytes, false},
    };
    for (const Case& c : cases) {
        {
            LogFileWriter writer(path_);
            common::writeLogLine(&writer, "f", 1, std::wstring(c.messageChars, L'm').c_str());
            // A dropped line must not take the next one with it, so this one is expected in each
            // case.
            common::writeLogLine(&writer, "f", 2, L"after");
        }
        const std::vector<std::string> lines = splitLines(log());
        ASSERT_EQ(lines.size(), c.written ? 2u : 1u) << c.name;
        if (c.written) {
            // splitLines leaves out the line break, hence 2 bytes less than the full line.
            EXPECT_EQ(lines[0].size(), common::kLogLineBytes - 2) << c.name;
        }
        EXPECT_NE(lines.back().find("(2):after"), std::string::npos) << c.name;
        // Empties the log for the next case, as a new writer appends to what is there.
        ASSERT_TRUE(logtest::writeFileBytes(path_, ""));
    }
}

TEST_F(LogFileWriterTest, MultiByteMessageCountsItsUtf8Bytes)
{
    {
        LogFileWriter writer(path_);
        // 4000 characters, 12000 bytes of UTF-8: no line can hold it.
        common::writeLogLine(&writer, "f", 1, std::wstring(4000, L'\u4E2D').c_str());
        // 3000 characters make 9000 bytes, which fits. A limit counted in characters would have
        // let the line before through as well.
        common::writeLogLine(&writer, "f", 2, std::wstring(3000, L'\u4E2D').c_str());
    }
    const std::vector<std::string> lines = splitLines(log());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("(2):"), std::string::npos);
}

// A sink is called without a writer argument, so the test hands its writer over through this
// global.
LogFileWriter* g_sinkWriter = nullptr;

void writerSink(const char* function, int line, const wchar_t* text)
{
    common::writeLogLine(g_sinkWriter, function, line, text);
}

TEST_F(LogFileWriterTest, OverlongFormattedMessageIsCutNotOverrun)
{
    {
        LogFileWriter writer(path_);
        g_sinkWriter = &writer;
        common::setLogSink(writerSink);
        const std::wstring huge(20000, L'y');
        common::writeLog("f", 1, L"%s", huge.c_str());
        // The sink is removed first, then the pointer is cleared, and only then does the block
        // destroy the writer, so no log call can reach a writer that is gone.
        common::setLogSink(nullptr);
        g_sinkWriter = nullptr;
    }
    const std::vector<std::string> lines = splitLines(log());
    ASSERT_EQ(lines.size(), 1u);
    // Unlike an overlong line given to writeLogLine, a formatted message is shortened and kept.
    // The limit counts the terminating zero, which leaves one character less for text; the 4 skips
    // "(1):".
    EXPECT_EQ(lines[0].substr(lines[0].find("(1):") + 4), std::string(common::kLogMessageChars - 1, 'y'));
}

TEST_F(LogFileWriterTest, CapKeepsExactlyTheLastTwoMebibytes)
{
    // Five bytes below the cap, so that one more line passes it; numbered
    // lines, so that a wrong cut shows.
    const size_t capBytes = static_cast<size_t>(common::kLogFileCapBytes);
    std::string before;
    before.reserve(capBytes + 100);
    for (int i = 0; before.size() < capBytes; ++i) {
        char line[128];
        // 9 characters of text, 88 for the padded number and 2 for the line break make 99 bytes a
        // line.
        std::snprintf(line, sizeof(line), "old line %-88d\r\n", i);
        before += line;
    }
    before.resize(capBytes - 5);
    ASSERT_TRUE(logtest::writeFileBytes(path_, before));
    // 13 bytes on a file 5 below the cap bring it to 8 bytes over.
    const std::string newest = "newest line\r\n";
    {
        LogFileWriter writer(path_);
        ASSERT_TRUE(writer.append(newest));
    }
    const std::string text = log();
    ASSERT_EQ(text.size(), static_cast<size_t>(common::kLogFileKeepBytes));
    const std::string expected = before + newest;
    // Compared inside EXPECT_TRUE so that a failure does not print megabytes of text. The expected
    // bytes are the tail of old and new text together, even if the cut falls in the middle of a
    // line.
    EXPECT_TRUE(text == expected.substr(expected.size() - text.size())) << "kept bytes differ from the tail";
    EXPECT_EQ(text.substr(text.size() - newest.size()), newest);
}

TEST_F(LogFileWriterTest, FileOverTheCapIsLeftAloneUntilAWrite)
{
    const std::string big(static_cast<size_t>(common::kLogFileCapBytes) + 10, 'z');
    ASSERT_TRUE(logtest::writeFileBytes(path_, big));
    { LogFileWriter writer(path_); }
    EXPECT_EQ(log().size(), big.size());
}

TEST_F(LogFileWriterTest, EveryWriteReachingTheCapCutsAgain)
{
    LogFileLimits limits;
    limits.capBytes = 1000;
    limits.keepBytes = 300;
    limits.writeInterval = 5ms;
    LogFileWriter writer(path_, limits);
    size_t expectedSize = 0;
    int cuts = 0;
    for (int i = 0; i < 40; ++i) {
        char line[128];
        std::snprintf(line, sizeof(line), "%-97.3d\r\n", i);  // 99 bytes
        ASSERT_TRUE(writer.append(line));
        // Written, and cut when it reached the cap.
        ASSERT_TRUE(waitUntil([&] {
            const std::string text = log();
            // Sizes from 1000 up are rejected because the file may be read between the write and
            // the cut. Waiting for each line also keeps two lines from sharing one write, which
            // would upset the expected size.
            return text.size() < 1000 && text.size() >= 99 && text.compare(text.size() - 99, 99, line) == 0;
        })) << "line " << i;
        expectedSize += 99;
        if (expectedSize >= 1000) {
            expectedSize = 300;
            ++cuts;
        }
        ASSERT_EQ(log().size(), expectedSize) << "line " << i;
    }
    EXPECT_GE(cuts, 3);
}

TEST_F(LogFileWriterTest, OthersMayReadWriteAndDeleteTheOpenLog)
{
    LogFileWriter writer(path_);
    ASSERT_TRUE(waitUntil([&] { return logtest::fileExists(path_); }));
    // Asking for DELETE access succeeds only if the writer opened its file with FILE_SHARE_DELETE,
    // and asking for write access needs FILE_SHARE_WRITE in the same way.
    HANDLE other = ::CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(other, INVALID_HANDLE_VALUE) << ::GetLastError();
    if (other != INVALID_HANDLE_VALUE) {
        ::CloseHandle(other);
    }
    // The name may stay visible until the writer closes its handle, so only the result of the call
    // is checked.
    EXPECT_TRUE(::DeleteFileW(path_.c_str())) << ::GetLastError();
}

TEST_F(LogFileWriterTest, UnopenableFileLosesLinesSilently)
{
    const std::wstring inMissingFolder = folder_.file(L"missing\\downloader.log");
    {
        LogFileWriter writer(inMissingFolder, withoutIntervalWrites());
        // A full threshold of bytes wakes the writer at once, which forces the failing write while
        // the test is still running.
        const std::string line(common::kLogThresholdBytes, 'x');
        EXPECT_TRUE(writer.append(line));
        // The failed write still empties the queue, so logging goes on.
        EXPECT_TRUE(waitUntil([&] { return writer.append("again\r\n"); }));
    }
    EXPECT_FALSE(logtest::fileExists(inMissingFolder));
}

TEST_F(LogFileWriterTest, ConcurrentLoggersLoseNoLineUnderTheThreshold)
{
    constexpr int kThreads = 8;
    constexpr int kLinesEach = 15;
    {
        LogFileWriter writer(path_, withoutIntervalWrites());
        std::vector<std::thread> loggers;
        for (int t = 0; t < kThreads; ++t) {
            // t is captured by value, since the loop variable changes while the threads run.
            loggers.emplace_back([&writer, t] {
                for (int i = 0; i < kLinesEach; ++i) {
                    wchar_t message[64];
                    std::swprintf(message, 64, L"logger %d line %02d", t, i);
                    // The line number repeats the logger's number, 100 + t, so a header joined to
                    // another thread's message can be recognized.
                    common::writeLogLine(&writer, "worker", 100 + t, message);
                }
            });
        }
        for (std::thread& logger : loggers) {
            // All loggers must have finished before the block destroys the writer they use.
            logger.join();
        }
    }
    const std::vector<std::string> lines = splitLines(log());
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLinesEach));
    const std::regex format(R"(^\d\d-\d\d\t\d\d:\d\d:\d\d\.\d\d\d\t\d{4,}\tworker\t\((1\d\d)\):logger (\d) line (\d\d)$)");
    std::set<std::pair<int, int>> seen;
    for (const std::string& line : lines) {
        std::smatch field;
        ASSERT_TRUE(std::regex_match(line, field, format)) << line;
        EXPECT_EQ(std::stoi(field[1]) - 100, std::stoi(field[2]));
        // emplace reports false for a pair already seen, so a line written twice fails here. With
        // 8 * 15 = 120 lines and no repeats, none can be missing.
        EXPECT_TRUE(seen.emplace(std::stoi(field[2]), std::stoi(field[3])).second) << line;
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLinesEach));
}

TEST_F(LogFileWriterTest, NoWriterMeansNoLine)
{
    // A null writer is allowed and drops the line.
    common::writeLogLine(nullptr, "f", 1, L"nowhere");
    {
        common::LogStream stream("f", 1, nullptr);
        stream << "built and dropped";
    }
    EXPECT_FALSE(logtest::fileExists(path_));
}

}  // namespace
