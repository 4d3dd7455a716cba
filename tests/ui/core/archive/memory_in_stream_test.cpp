#include "ui/core/archive/memory_in_stream.h"

#include <gtest/gtest.h>

namespace {

TEST(MemoryInStream, ReadsWhatRemainsAndNothingPastTheEnd)
{
    const char text[] = "0123456789";
    SkinUI::MemoryInStream stream(text, 10);
    char buffer[16] = {};
    size_t size = 4;
    ASSERT_EQ(ISeekInStream_Read(&stream.vt, buffer, &size), SZ_OK);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");

    size = 16;
    ASSERT_EQ(ISeekInStream_Read(&stream.vt, buffer, &size), SZ_OK);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(std::string(buffer, 6), "456789");

    size = 16;  // exactly at the end: nothing, and no error
    EXPECT_EQ(ISeekInStream_Read(&stream.vt, buffer, &size), SZ_OK);
    EXPECT_EQ(size, 0u);

    Int64 offset = 20;  // beyond the end: nothing, and input-EOF
    ASSERT_EQ(ISeekInStream_Seek(&stream.vt, &offset, SZ_SEEK_SET), SZ_OK);
    size = 16;
    EXPECT_EQ(ISeekInStream_Read(&stream.vt, buffer, &size), SZ_ERROR_INPUT_EOF);
    EXPECT_EQ(size, 0u);
}

TEST(MemoryInStream, SeeksFromEachOriginAndRefusesPositionsBeforeTheStart)
{
    const char text[] = "0123456789";
    SkinUI::MemoryInStream stream(text, 10);
    struct Row {
        Int64 offset;
        ESzSeek origin;
        SRes result;
        Int64 position;
    };
    const Row rows[] = {
        {3, SZ_SEEK_SET, SZ_OK, 3},   {2, SZ_SEEK_CUR, SZ_OK, 5},    {0, SZ_SEEK_END, SZ_OK, 10},
        {-4, SZ_SEEK_END, SZ_OK, 6},  {-7, SZ_SEEK_CUR, SZ_ERROR_PARAM, 6},
        {-1, SZ_SEEK_SET, SZ_ERROR_PARAM, 6}, {INT64_MAX, SZ_SEEK_CUR, SZ_ERROR_PARAM, 6},
    };
    for (const Row& row : rows) {
        Int64 offset = row.offset;
        EXPECT_EQ(ISeekInStream_Seek(&stream.vt, &offset, row.origin), row.result) << row.offset;
        EXPECT_EQ(static_cast<Int64>(stream.position), row.position) << row.offset;
    }
}

TEST(MemoryInStream, LooksAtTheBytesInPlaceAndSkipsNoFurtherThanTheEnd)
{
    const char text[] = "0123456789";
    SkinUI::MemoryInStream stream(text, 10);
    // One step per row: seek to `seekTo` when it is set, look at up to
    // `request` bytes, then skip `skip` of them.
    struct Row {
        Int64 seekTo;
        size_t request;
        SRes lookResult;
        size_t offset;  // of the looked-at bytes in the text
        size_t shown;
        size_t skip;
        SRes skipResult;
        UInt64 positionAfter;
    };
    const Row rows[] = {
        {-1, 4, SZ_OK, 0, 4, 3, SZ_OK, 3},            // a look moves nothing; the skip does
        {-1, 100, SZ_OK, 3, 7, 7, SZ_OK, 10},         // no more than what remains
        {-1, 4, SZ_OK, 10, 0, 1, SZ_ERROR_PARAM, 10},  // at the end: nothing, and no skip past it
        {6, 2, SZ_OK, 6, 2, 5, SZ_ERROR_PARAM, 6},     // a skip beyond the end leaves the position
        {20, 4, SZ_ERROR_INPUT_EOF, 0, 0, 0, SZ_ERROR_PARAM, 20},  // past the end after a seek
    };
    for (const Row& row : rows) {
        if (row.seekTo >= 0) {
            Int64 position = row.seekTo;
            ASSERT_EQ(ILookInStream_Seek(&stream.look, &position, SZ_SEEK_SET), SZ_OK);
        }
        const void* bytes = nullptr;
        size_t size = row.request;
        EXPECT_EQ(ILookInStream_Look(&stream.look, &bytes, &size), row.lookResult) << row.seekTo;
        EXPECT_EQ(size, row.shown) << row.seekTo;
        if (row.shown != 0) {
            EXPECT_EQ(bytes, text + row.offset) << row.seekTo;
        }
        EXPECT_EQ(ILookInStream_Skip(&stream.look, row.skip), row.skipResult) << row.seekTo;
        EXPECT_EQ(stream.position, row.positionAfter) << row.seekTo;
    }
}

TEST(MemoryInStream, ReadsThroughTheLookStreamFromTheSharedPosition)
{
    const char text[] = "0123456789";
    SkinUI::MemoryInStream stream(text, 10);
    Int64 position = 7;
    ASSERT_EQ(ISeekInStream_Seek(&stream.vt, &position, SZ_SEEK_SET), SZ_OK);
    char buffer[16] = {};
    size_t size = sizeof buffer;
    ASSERT_EQ(ILookInStream_Read(&stream.look, buffer, &size), SZ_OK);
    EXPECT_EQ(std::string(buffer, size), "789");
    EXPECT_EQ(stream.position, 10u);

    position = -4;
    ASSERT_EQ(ILookInStream_Seek(&stream.look, &position, SZ_SEEK_CUR), SZ_OK);
    size = 2;
    ASSERT_EQ(ISeekInStream_Read(&stream.vt, buffer, &size), SZ_OK);
    EXPECT_EQ(std::string(buffer, size), "67");
}

}  // namespace
