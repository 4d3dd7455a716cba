// What both stream kinds promise alike: stdio's counting conventions at and
// past the end, seeks from every origin, overwrite and extension.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include "image/stream/pix_io_file.h"
#include "image/stream/pix_mem_file.h"
#include "support/temp_path.h"

namespace {

// One stream under test with whatever keeps it alive.
class StreamUnderTest {
public:
    // Virtual because the fixture destroys the concrete stream through a pointer to this base.
    virtual ~StreamUnderTest() = default;
    virtual PixFile& stream() = 0;
};

// The buffer is opened on construction, so the stream is ready for writing as soon as it is made.
class MemoryStream : public StreamUnderTest {
public:
    MemoryStream() { memory_.OpenBuffer(); }
    PixFile& stream() override { return memory_; }

private:
    PixMemFile memory_;
};

// A new, empty file opened for both reading and writing. The members are declared in the order
// they depend on each other: path, handle, wrapper; destruction runs the other way, so the wrapper
// goes before its handle is closed.
class DiskStream : public StreamUnderTest {
public:
    DiskStream() : file_(_wfopen(path_.c_str(), L"w+b")), stream_(file_.get()) {}
    PixFile& stream() override { return stream_; }

private:
    image_test::TempPath path_;
    ScopedStdioFile file_;
    PixIOFile stream_;
};

// One parameter of the suite: a label for the test name and a function that makes a fresh stream,
// so that no test sees another's data.
struct StreamKind {
    const char* name;
    std::unique_ptr<StreamUnderTest> (*make)();
};

// GoogleTest finds this by argument lookup and prints the label; otherwise it would dump the
// struct's raw bytes, which are pointers.
void PrintTo(const StreamKind& kind, std::ostream* out)
{
    *out << kind.name;
}

// The lambdas capture nothing, so they convert to the plain function pointers that StreamKind
// holds.
const StreamKind kKinds[] = {
    {"Memory", [] { return std::unique_ptr<StreamUnderTest>(new MemoryStream()); }},
    {"Disk", [] { return std::unique_ptr<StreamUnderTest>(new DiskStream()); }},
};

class PixStreamContract : public testing::TestWithParam<StreamKind> {
protected:
    // Each test starts with the ten digits in the stream and the position at 0. The seek has a
    // second use on disk: stdio requires a repositioning or flush between writing and reading on
    // the same handle.
    void SetUp() override
    {
        holder_ = GetParam().make();
        ASSERT_EQ(stream().WriteBlock(kDigits, 1, 10), 10u);
        ASSERT_TRUE(stream().SeekTo(0, PixFile::kFromStart));
    }

    PixFile& stream() { return holder_->stream(); }

    // Reads the whole stream from the start and leaves the position at the end, so a test has to
    // check Position() before calling this. A size of -1 counts as empty.
    std::string contents()
    {
        const int32_t size = stream().TotalSize();
        std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
        stream().SeekTo(0, PixFile::kFromStart);
        if (!bytes.empty()) {
            EXPECT_EQ(stream().ReadBlock(&bytes[0], 1, bytes.size()), bytes.size());
        }
        return bytes;
    }

    static constexpr char kDigits[] = "0123456789";

private:
    std::unique_ptr<StreamUnderTest> holder_;
};

TEST_P(PixStreamContract, ReportsSizeAndPosition)
{
    EXPECT_EQ(stream().TotalSize(), 10);
    EXPECT_EQ(stream().Position(), 0);
    EXPECT_TRUE(stream().SeekTo(4, PixFile::kFromStart));
    EXPECT_EQ(stream().TotalSize(), 10);
    EXPECT_EQ(stream().Position(), 4);
    EXPECT_TRUE(stream().FlushStream());
    EXPECT_EQ(stream().HasError(), 0);
}

TEST_P(PixStreamContract, CountsOnlyWholeItemsAndConsumesThePartialOne)
{
    char buffer[12] = {};
    // Ten bytes hold two items of four. The other two bytes are still copied and consumed, which
    // is why the position is 10 and not 8.
    EXPECT_EQ(stream().ReadBlock(buffer, 4, 3), 2u);
    EXPECT_EQ(stream().Position(), 10);
    EXPECT_EQ(std::string(buffer, 10), kDigits);
}

TEST_P(PixStreamContract, ReadingAtTheEndAnswersNothingAndSetsTheEndFlag)
{
    char buffer[4];
    // The seek alone doesn't raise the end flag; the failed read after it does.
    ASSERT_TRUE(stream().SeekTo(0, PixFile::kFromEnd));
    EXPECT_EQ(stream().ReadBlock(buffer, 1, 4), 0u);
    EXPECT_TRUE(stream().AtEnd());
    EXPECT_EQ(stream().GetByte(), -1);
    // A seek clears the end flag.
    ASSERT_TRUE(stream().SeekTo(9, PixFile::kFromStart));
    EXPECT_FALSE(stream().AtEnd());
    EXPECT_EQ(stream().GetByte(), '9');
}

TEST_P(PixStreamContract, ReadingPastTheEndAnswersNothing)
{
    char buffer[4];
    ASSERT_TRUE(stream().SeekTo(100, PixFile::kFromStart));
    EXPECT_EQ(stream().ReadBlock(buffer, 1, 4), 0u);
    EXPECT_TRUE(stream().AtEnd());
    // Seeking past the end and trying to read there must not enlarge the stream.
    EXPECT_EQ(stream().TotalSize(), 10);
}

TEST_P(PixStreamContract, SeeksFromEveryOrigin)
{
    // The position runs 10 - 3 = 7, 8 after the read, 8 - 5 = 3, 4 after the read, then 4 + 2 = 6.
    ASSERT_TRUE(stream().SeekTo(-3, PixFile::kFromEnd));
    EXPECT_EQ(stream().Position(), 7);
    EXPECT_EQ(stream().GetByte(), '7');
    ASSERT_TRUE(stream().SeekTo(-5, PixFile::kFromCurrent));
    EXPECT_EQ(stream().GetByte(), '3');
    ASSERT_TRUE(stream().SeekTo(2, PixFile::kFromCurrent));
    EXPECT_EQ(stream().GetByte(), '6');
}

TEST_P(PixStreamContract, WritingInsideOverwritesAndKeepsTheSize)
{
    ASSERT_TRUE(stream().SeekTo(2, PixFile::kFromStart));
    EXPECT_EQ(stream().WriteBlock("XY", 1, 2), 2u);
    // The single byte goes right behind the block, at offset 4, so both ways of writing share one
    // position.
    EXPECT_TRUE(stream().PutByte('Z'));
    EXPECT_EQ(stream().Position(), 5);
    EXPECT_EQ(contents(), "01XYZ56789");
}

TEST_P(PixStreamContract, WritingPastTheEndExtendsWithZeros)
{
    ASSERT_TRUE(stream().SeekTo(14, PixFile::kFromStart));
    EXPECT_EQ(stream().WriteBlock("ab", 1, 2), 2u);
    EXPECT_EQ(stream().TotalSize(), 16);
    // The length is given because the gap at offsets 10 to 13 holds zero bytes, at which a C
    // string would end.
    EXPECT_EQ(contents(), std::string("0123456789\0\0\0\0ab", 16));
}

TEST_P(PixStreamContract, WritesCountItems)
{
    const uint32_t words[3] = {1, 2, 3};
    ASSERT_TRUE(stream().SeekTo(0, PixFile::kFromEnd));
    // The result counts items, not bytes: three words of four bytes return 3, and the size grows
    // from 10 to 22.
    EXPECT_EQ(stream().WriteBlock(words, sizeof(uint32_t), 3), 3u);
    EXPECT_EQ(stream().TotalSize(), 22);
    // A null source writes nothing and leaves the size alone.
    EXPECT_EQ(stream().WriteBlock(nullptr, 1, 3), 0u);
    EXPECT_EQ(stream().TotalSize(), 22);
}

TEST_P(PixStreamContract, ReadsLinesUpToAndIncludingTheLineFeed)
{
    ASSERT_TRUE(stream().SeekTo(0, PixFile::kFromStart));
    // Ten bytes again, so the digits are overwritten completely and no leftover follows the last
    // line feed.
    ASSERT_EQ(stream().WriteBlock("ab\ncdefgh\n", 1, 10), 10u);
    ASSERT_TRUE(stream().SeekTo(0, PixFile::kFromStart));
    char line[16];
    ASSERT_NE(stream().ReadLine(line, sizeof(line)), nullptr);
    EXPECT_STREQ(line, "ab\n");
    // At most size - 1 bytes, then the terminating 0.
    ASSERT_EQ(stream().ReadLine(line, 4), line);
    EXPECT_STREQ(line, "cde");
    // The line cut short by the small buffer continues here; the rest isn't skipped.
    ASSERT_NE(stream().ReadLine(line, sizeof(line)), nullptr);
    EXPECT_STREQ(line, "fgh\n");
    EXPECT_EQ(stream().ReadLine(line, sizeof(line)), nullptr);
}

TEST_P(PixStreamContract, PutAndGetSingleBytes)
{
    ASSERT_TRUE(stream().SeekTo(0, PixFile::kFromEnd));
    EXPECT_TRUE(stream().PutByte(0xFE));
    ASSERT_TRUE(stream().SeekTo(-1, PixFile::kFromEnd));
    // The byte comes back as 254, not as a negative char, so a value read can be told from the -1
    // at the end.
    EXPECT_EQ(stream().GetByte(), 0xFE);
    EXPECT_EQ(stream().GetByte(), -1);
}

// Runs each test once per kind. The labels become part of the test names, so they must be unique
// and free of characters that GoogleTest refuses there.
INSTANTIATE_TEST_SUITE_P(BothKinds, PixStreamContract, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<StreamKind>& info) { return std::string(info.param.name); });

}  // namespace
