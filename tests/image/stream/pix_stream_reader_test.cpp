/*
 * Checks PixStreamReader, which reads little-endian values from a stream and keeps every access
 * inside a bounded part of it. A reader begins at the stream's current position. Its first failed
 * access is remembered, and value reads then answer zero, so a caller can read several fields and
 * ask Failed() once at the end. Several readers here share one stream and therefore its position,
 * which is why they seek before they set a limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "image/stream/pix_mem_file.h"
#include "image/stream/pix_stream_reader.h"
#include "support/mem_stream.h"

namespace {

TEST(PixStreamReaderTest, ReadsLittleEndianValues)
{
    PixMemFile stream;
    image_test::fillStream(stream, std::string("\x01\x34\x12\x78\x56\x34\x12\xFF\xFF\xFF\xFF", 11));
    PixStreamReader reader(stream);
    EXPECT_EQ(reader.Remaining(), 11);
    EXPECT_EQ(reader.ReadU8(), 1);
    EXPECT_EQ(reader.ReadU16(), 0x1234);
    EXPECT_EQ(reader.ReadU32(), 0x12345678u);
    EXPECT_EQ(reader.ReadI32(), -1);
    EXPECT_FALSE(reader.Failed());
    EXPECT_EQ(reader.Remaining(), 0);
}

TEST(PixStreamReaderTest, ShortReadLatchesFailureAndYieldsZeros)
{
    PixMemFile stream;
    image_test::fillStream(stream, "abc");
    PixStreamReader reader(stream);
    EXPECT_EQ(reader.ReadU16(), 0x6261);
    // One byte is left and four are needed. 'c' isn't returned as a partial value, and the read
    // below can't get it either.
    EXPECT_EQ(reader.ReadU32(), 0u);
    EXPECT_TRUE(reader.Failed());
    // Once failed, even a read that would fit answers zero.
    EXPECT_EQ(reader.ReadU8(), 0);
}

TEST(PixStreamReaderTest, StartsAtTheStreamPositionAndBoundsSizes)
{
    PixMemFile stream;
    image_test::fillStream(stream, "0123456789", 4);
    PixStreamReader reader(stream);
    EXPECT_EQ(reader.Position(), 4);
    // The third argument of fillStream put the position at 4, and all ten digits are still ahead
    // of it.
    EXPECT_EQ(reader.Remaining(), 10);
    EXPECT_TRUE(reader.Fits(10));
    EXPECT_FALSE(reader.Fits(11));
    // Cut to 32 bits, this size would be 0xFFFFFFFF, or -1 when signed. Fits() only asks: the
    // refusals don't set the failure, so the Skip below still works.
    EXPECT_FALSE(reader.Fits(0xFFFFFFFFFFFFull));
    EXPECT_TRUE(reader.Skip(9));
    EXPECT_EQ(reader.ReadU8(), '9');
    EXPECT_FALSE(reader.Skip(1));
    EXPECT_TRUE(reader.Failed());
}

TEST(PixStreamReaderTest, SeeksOnlyInsideTheStream)
{
    PixMemFile stream;
    image_test::fillStream(stream, "0123456789");
    PixStreamReader reader(stream);
    // The end itself is a valid target; one byte further, 11, is refused.
    EXPECT_TRUE(reader.SeekTo(10));
    EXPECT_TRUE(reader.SeekTo(3));
    EXPECT_EQ(reader.ReadU8(), '3');
    EXPECT_FALSE(reader.SeekTo(-1));
    EXPECT_TRUE(reader.Failed());

    PixStreamReader beyond(stream);
    EXPECT_FALSE(beyond.SeekTo(11));
}

TEST(PixStreamReaderTest, LimitEndsTheReadablePartButNeverWidensIt)
{
    PixMemFile stream;
    image_test::fillStream(stream, "0123456789");
    PixStreamReader reader(stream);
    ASSERT_TRUE(reader.SeekTo(2));
    // The limit is a position, not a length: from 2 up to 5 leaves three bytes.
    reader.LimitTo(5);
    EXPECT_EQ(reader.Remaining(), 3);
    EXPECT_FALSE(reader.Fits(4));
    EXPECT_FALSE(reader.SeekTo(6));

    // A new reader is needed, as the refused seek has failed the first one.
    PixStreamReader bounded(stream);
    ASSERT_TRUE(bounded.SeekTo(2));
    bounded.LimitTo(5);
    char bytes[4] = {};
    EXPECT_FALSE(bounded.ReadBytes(bytes, 4));  // the fourth byte lies past the limit
    EXPECT_TRUE(bounded.Failed());

    PixStreamReader wide(stream);
    ASSERT_TRUE(wide.SeekTo(0));
    // A limit beyond the data is cut to the data's end at 10.
    wide.LimitTo(1000);
    EXPECT_EQ(wide.Remaining(), 10);
    wide.LimitTo(0);
    EXPECT_EQ(wide.Remaining(), 0);
}

TEST(PixStreamReaderTest, StreamWithoutDataFailsAtOnce)
{
    PixMemFile noBuffer;
    PixStreamReader reader(noBuffer);
    EXPECT_TRUE(reader.Failed());
    EXPECT_EQ(reader.ReadU32(), 0u);
}

}  // namespace
