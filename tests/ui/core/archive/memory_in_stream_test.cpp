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

}  // namespace
