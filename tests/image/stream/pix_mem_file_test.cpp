/*
 * Checks PixMemFile, the growing in-memory stream, in what is particular to it: capacity steps,
 * positions beyond the data, integer limits and the state without a buffer. A stream has to be
 * opened before it can take data; the tests either open it and write, or let fillStream prepare
 * it. From then on, writes move the position and enlarge size and capacity. Closing, or a growth
 * that can't be met, puts the stream back in the state without a buffer, where the size reads -1.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image/stream/pix_mem_file.h"
#include "support/mem_stream.h"

namespace {

TEST(PixMemFileTest, OpenBufferStartsEmpty)
{
    PixMemFile stream;
    ASSERT_TRUE(stream.OpenBuffer());
    EXPECT_EQ(stream.TotalSize(), 0);
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_EQ(stream.Capacity(), 0u);
    // A second open on a stream that already has a buffer is refused.
    EXPECT_FALSE(stream.OpenBuffer());
}

TEST(PixMemFileTest, GrowsInSixtyFourKibSteps)
{
    PixMemFile stream;
    ASSERT_TRUE(stream.OpenBuffer());
    const std::vector<BYTE> ten(10, 1);
    ASSERT_EQ(stream.WriteBlock(ten.data(), 1, ten.size()), ten.size());
    EXPECT_EQ(stream.Capacity(), 65536u);
    EXPECT_EQ(stream.TotalSize(), 10);

    // 10 + 65536 = 65546 bytes no longer fit one step, so the capacity goes to two steps, 131072.
    // The bytes at 9 and 65545 show that the old data survived the growth and that the new block
    // was copied to its end.
    const std::vector<BYTE> more(65536, 2);
    ASSERT_EQ(stream.WriteBlock(more.data(), 1, more.size()), more.size());
    EXPECT_EQ(stream.Capacity(), 131072u);
    EXPECT_EQ(stream.TotalSize(), 65546);
    EXPECT_EQ(stream.Data()[9], 1);
    EXPECT_EQ(stream.Data()[65545], 2);
}

TEST(PixMemFileTest, ByteWritesGrowToo)
{
    PixMemFile stream;
    ASSERT_TRUE(stream.OpenBuffer());
    for (int i = 0; i < 70000; ++i) {
        ASSERT_TRUE(stream.PutByte(static_cast<BYTE>(i)));
    }
    EXPECT_EQ(stream.TotalSize(), 70000);
    EXPECT_EQ(stream.Capacity(), 131072u);
    // 69999 is cut to its low byte: 69999 - 273 x 256 = 111.
    EXPECT_EQ(stream.Data()[69999], static_cast<BYTE>(69999));
}

TEST(PixMemFileTest, SeekBeyondTheDataIsAllowedAndReportedAsError)
{
    PixMemFile stream;
    ASSERT_TRUE(stream.OpenBuffer());
    ASSERT_EQ(stream.WriteBlock("0123456789", 1, 10), 10u);
    // The position may pass the end without changing the size. The error state lasts only until
    // the write at 100 makes the data reach the position again, at 102 bytes.
    ASSERT_TRUE(stream.SeekTo(100, PixFile::kFromStart));
    EXPECT_EQ(stream.HasError(), 1);
    char byte;
    EXPECT_EQ(stream.ReadBlock(&byte, 1, 1), 0u);
    EXPECT_TRUE(stream.AtEnd());
    EXPECT_EQ(stream.WriteBlock("ab", 1, 2), 2u);
    EXPECT_EQ(stream.TotalSize(), 102);
    EXPECT_EQ(stream.HasError(), 0);
    // The gap reads as zeros, never as stale heap bytes.
    for (int i = 10; i < 100; ++i) {
        ASSERT_EQ(stream.Data()[i], 0) << i;
    }
}

TEST(PixMemFileTest, SeekClampsBelowZeroAndRefusesUnknownOrigins)
{
    PixMemFile stream;
    ASSERT_TRUE(stream.OpenBuffer());
    ASSERT_EQ(stream.WriteBlock("0123", 1, 4), 4u);
    EXPECT_TRUE(stream.SeekTo(-5, PixFile::kFromStart));
    EXPECT_EQ(stream.Position(), 0);
    // 4 - 50 = -46 is clamped to 0, and the seek still counts as done.
    EXPECT_TRUE(stream.SeekTo(-50, PixFile::kFromEnd));
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_FALSE(stream.SeekTo(0, 3));
    EXPECT_TRUE(stream.SeekTo(INT32_MAX, PixFile::kFromStart));
    // INT32_MAX + 1 doesn't fit the 32-bit position, so the seek is refused and the position stays
    // where it was.
    EXPECT_FALSE(stream.SeekTo(1, PixFile::kFromCurrent));
    EXPECT_EQ(stream.Position(), INT32_MAX);
}

TEST(PixMemFileTest, ReachingTheEndExactlyDoesNotSetTheEndFlag)
{
    PixMemFile stream;
    image_test::fillStream(stream, "0123");
    char bytes[4];
    EXPECT_EQ(stream.ReadBlock(bytes, 2, 2), 2u);
    // As with stdio, the flag needs a read that asks for more than is left; taking the last byte
    // isn't enough.
    EXPECT_FALSE(stream.AtEnd());
}

TEST(PixMemFileTest, LineCutByTheEndAnswersNull)
{
    PixMemFile stream;
    image_test::fillStream(stream, "ab\ncd");
    char line[8];
    ASSERT_NE(stream.ReadLine(line, sizeof(line)), nullptr);
    // Unlike PixIOFile, which hands out a last line without a line feed, the memory stream answers
    // null for \"cd\".
    EXPECT_EQ(stream.ReadLine(line, sizeof(line)), nullptr);
    EXPECT_EQ(stream.ReadLine(line, 0), nullptr);
}

TEST(PixMemFileTest, ScanValueConvertsNothing)
{
    PixMemFile stream;
    image_test::fillStream(stream, "42");
    int value = 7;
    EXPECT_EQ(stream.ScanValue("%d", &value), 0);
    EXPECT_EQ(value, 7);
}

TEST(PixMemFileTest, StreamWithoutBufferAnswersLikeAClosedOne)
{
    PixMemFile fresh;
    PixMemFile closed;
    ASSERT_TRUE(closed.OpenBuffer());
    ASSERT_EQ(closed.WriteBlock("abc", 1, 3), 3u);
    EXPECT_TRUE(closed.CloseStream());
    EXPECT_EQ(closed.Data(), nullptr);

    // One stream was never opened, the other was closed after use; both must answer alike. Two
    // answers differ from a PixIOFile without a handle: the position is -1 instead of 0, and
    // ScanValue gives 0 instead of -1.
    for (PixMemFile* stream : {&fresh, &closed}) {
        char buffer[4];
        EXPECT_TRUE(stream->CloseStream());
        EXPECT_EQ(stream->ReadBlock(buffer, 1, 4), 0u);
        EXPECT_EQ(stream->WriteBlock("x", 1, 1), 0u);
        EXPECT_FALSE(stream->SeekTo(0, PixFile::kFromStart));
        EXPECT_EQ(stream->Position(), -1);
        EXPECT_EQ(stream->TotalSize(), -1);
        EXPECT_FALSE(stream->FlushStream());
        EXPECT_TRUE(stream->AtEnd());
        EXPECT_EQ(stream->HasError(), -1);
        EXPECT_FALSE(stream->PutByte(1));
        EXPECT_EQ(stream->GetByte(), -1);
        EXPECT_EQ(stream->ReadLine(buffer, 4), nullptr);
        EXPECT_EQ(stream->ScanValue("%d", buffer), 0);
    }
}

TEST(PixMemFileTest, ImpossibleGrowthFailsTheWriteAndDropsTheBuffer)
{
    PixMemFile stream;
    ASSERT_TRUE(stream.OpenBuffer());
    ASSERT_EQ(stream.WriteBlock("abc", 1, 3), 3u);
    // The cast comes before the addition, as INT32_MAX + 1 would overflow an int. Sizes are
    // reported as signed 32-bit values, so this request can't be met.
    EXPECT_FALSE(stream.EnsureCapacity(static_cast<size_t>(INT32_MAX) + 1));
    EXPECT_EQ(stream.TotalSize(), -1);
    EXPECT_EQ(stream.WriteBlock("abc", 1, 3), 0u);
}

TEST(PixMemFileTest, OversizedItemCountsDoNotWrap)
{
    PixMemFile stream;
    image_test::fillStream(stream, "abcd");
    char buffer[8] = {};
    // size x count overflows: the read is bounded by the data, not wrapped.
    EXPECT_EQ(stream.ReadBlock(buffer, 2, SIZE_MAX / 2 + 2), 2u);
    // 2 x (SIZE_MAX / 2 + 2) wraps round to 2. A write trusting that product would store two
    // bytes; it has to store none and leave the size at 4.
    EXPECT_EQ(stream.WriteBlock(buffer, 2, SIZE_MAX / 2 + 2), 0u);
    EXPECT_EQ(stream.TotalSize(), 4);
}

}  // namespace
