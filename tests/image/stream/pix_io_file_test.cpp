/*
 * Checks PixIOFile, the stream wrapper over a stdio handle, where the answers depend on that
 * handle: who closes it, what a read-only file refuses, and what comes back with no handle at all.
 * The reading tests put known bytes into a temporary file through a small fixture, which opens it
 * and lends the handle to the wrapper. A scoped holder keeps ownership throughout, so the wrapper
 * has to go before the holder does.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "image/stream/pix_io_file.h"
#include "support/temp_path.h"

namespace {

// A real file holding `contents`, open for reading, and a wrapper over it.
class FileWithContents {
public:
    explicit FileWithContents(const std::string& contents)
        : file_(openWith(path_, contents)), stream_(file_.get())
    {
    }
    bool opened() const { return file_.valid(); }
    PixIOFile& stream() { return stream_; }

private:
    // Static because it runs in the initialiser list, before the object is complete. Binary mode
    // keeps offsets and line feeds untranslated on reading.
    static FILE* openWith(const image_test::TempPath& path, const std::string& contents)
    {
        image_test::writeWholeFile(path.str(), contents);
        return _wfopen(path.c_str(), L"rb");
    }

    // The declaration order matters: the path must exist before the file is opened, and the handle
    // before the wrapper takes it. Destruction runs backwards, so the handle is closed before the
    // path object goes.
    image_test::TempPath path_;
    ScopedStdioFile file_;
    PixIOFile stream_;
};

TEST(PixIOFileTest, WrapperOverACallersHandleNeverClosesIt)
{
    image_test::TempPath path;
    ScopedStdioFile file(_wfopen(path.c_str(), L"w+b"));
    ASSERT_TRUE(file);
    {
        PixIOFile stream(file.get());
        ASSERT_EQ(stream.WriteBlock("abc", 1, 3), 3u);
        // Closing a borrowed handle answers true and keeps it.
        EXPECT_TRUE(stream.CloseStream());
        EXPECT_EQ(stream.TotalSize(), 3);
    }
    // Still open and usable after the wrapper is gone.
    EXPECT_EQ(std::fputc('d', file.get()), 'd');
    // release() comes first so that the holder doesn't close the handle a second time. Closing
    // also flushes the bytes before they are read back.
    EXPECT_EQ(std::fclose(file.release()), 0);
    EXPECT_EQ(image_test::readWholeFile(path.str()), "abcd");
}

TEST(PixIOFileTest, TotalSizeKeepsThePosition)
{
    FileWithContents file("0123456789");
    ASSERT_TRUE(file.opened());
    PixIOFile& stream = file.stream();
    ASSERT_TRUE(stream.SeekTo(3, PixFile::kFromStart));
    EXPECT_EQ(stream.TotalSize(), 10);
    EXPECT_EQ(stream.Position(), 3);
    EXPECT_EQ(stream.GetByte(), '3');
}

TEST(PixIOFileTest, LastLineWithoutLineFeedIsStillALine)
{
    FileWithContents file("ab\ncd");
    ASSERT_TRUE(file.opened());
    PixIOFile& stream = file.stream();
    char line[8];
    ASSERT_NE(stream.ReadLine(line, sizeof(line)), nullptr);
    ASSERT_NE(stream.ReadLine(line, sizeof(line)), nullptr);
    EXPECT_STREQ(line, "cd");
    EXPECT_EQ(stream.ReadLine(line, sizeof(line)), nullptr);
}

TEST(PixIOFileTest, ScanValueReadsOneValue)
{
    FileWithContents file(" 42 x");
    ASSERT_TRUE(file.opened());
    PixIOFile& stream = file.stream();
    int value = 0;
    EXPECT_EQ(stream.ScanValue("%d", &value), 1);
    EXPECT_EQ(value, 42);
    // The second conversion skips the blank and stops at 'x', which counts as 0 values rather than
    // as the end of the file.
    EXPECT_EQ(stream.ScanValue("%d", &value), 0);
}

TEST(PixIOFileTest, WriteOnAReadOnlyFileIsAnError)
{
    FileWithContents file("abc");
    ASSERT_TRUE(file.opened());
    PixIOFile& stream = file.stream();
    EXPECT_EQ(stream.WriteBlock("x", 1, 1), 0u);
    // The refused write must leave a lasting error as well as a zero count.
    EXPECT_NE(stream.HasError(), 0);
}

TEST(PixIOFileTest, WithoutHandleEveryOperationAnswersItsDefault)
{
    PixIOFile stream(nullptr);
    char buffer[4];
    EXPECT_TRUE(stream.CloseStream());
    EXPECT_EQ(stream.ReadBlock(buffer, 1, 4), 0u);
    EXPECT_EQ(stream.WriteBlock("x", 1, 1), 0u);
    EXPECT_FALSE(stream.SeekTo(0, PixFile::kFromStart));
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_EQ(stream.TotalSize(), -1);
    EXPECT_FALSE(stream.FlushStream());
    EXPECT_TRUE(stream.AtEnd());
    EXPECT_EQ(stream.HasError(), -1);
    EXPECT_FALSE(stream.PutByte(1));
    EXPECT_EQ(stream.GetByte(), -1);
    EXPECT_EQ(stream.ReadLine(buffer, 4), nullptr);
    EXPECT_EQ(stream.ScanValue("%d", buffer), -1);
}

}  // namespace
