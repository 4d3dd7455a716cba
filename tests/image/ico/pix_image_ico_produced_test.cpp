// Bitmap entries as real programs write them, against ImageMagick's reading
// of the same file (tests/image/ico/produced/produce.sh made them): 256-pixel
// sides under the directory's 0, both sides or one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "support/fixture_files.h"
#include "support/format_ids.h"
#include "support/png_fixtures.h"

namespace {

using namespace image_test;

TEST(PixImageIcoProduced, BitmapEntriesMatchImageMagicksReading)
{
    struct Row {
        const wchar_t* file;
        const char* why;
        int32_t width;
        int32_t height;
        int32_t entries;
    };
    const std::vector<Row> rows = {
        // 32-bit with soft alpha, the mask bit set wherever alpha is below 255.
        {L"netpbm-bitmap24x16.ico", "soft alpha under the mask", 24, 16, 1},
        // A 1-bit bitmap under the directory's 0 x 0, which once meant PNG.
        {L"icotool-bitmap256.ico", "256-pixel bitmap entry", 256, 256, 2},
        // Qt's 32-bit entries, one side 256 under its 0 and the other its own
        // byte, saved from each of its formats as an icon and as a cursor.
        {L"qt-rgb32-256x4.ico", "Qt, RGB32, width 0", 256, 4, 1},
        {L"qt-rgb888-256x4.ico", "Qt, RGB888, width 0", 256, 4, 1},
        {L"qt-grayscale8-256x4.ico", "Qt, Grayscale8, width 0", 256, 4, 1},
        {L"qt-grayscale16-256x4.ico", "Qt, Grayscale16, width 0", 256, 4, 1},
        {L"qt-indexed8-256x4.ico", "Qt, Indexed8, width 0", 256, 4, 1},
        {L"qt-argb32-256x4.ico", "Qt, ARGB32 with soft alpha, width 0", 256, 4, 1},
        {L"qt-rgb32-4x256.cur", "Qt cursor, RGB32, height 0", 4, 256, 1},
        {L"qt-rgb888-4x256.cur", "Qt cursor, RGB888, height 0", 4, 256, 1},
        {L"qt-grayscale8-4x256.cur", "Qt cursor, Grayscale8, height 0", 4, 256, 1},
        {L"qt-grayscale16-4x256.cur", "Qt cursor, Grayscale16, height 0", 4, 256, 1},
        {L"qt-indexed8-4x256.cur", "Qt cursor, Indexed8, height 0", 4, 256, 1},
        {L"qt-argb32-4x256.cur", "Qt cursor, ARGB32 with soft alpha, height 0", 4, 256, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const std::string icon = readProduced(L"ico", row.file);
        PixImage image(0);
        ASSERT_TRUE(decodeBytes(image, icon, kIco)) << image.LastError();
        EXPECT_EQ(image.TypeId(), kIco);
        EXPECT_EQ(image.Info().frameCount, row.entries);
        EXPECT_EQ(pictureMismatch(image, producedReference(L"ico", row.file)), "");

        PixImage header(0);
        header.Info().escapeCode = -1;
        ASSERT_TRUE(decodeBytes(header, icon, kIco));
        EXPECT_EQ(header.Width(), row.width);
        EXPECT_EQ(header.Height(), row.height);
    }
}

}  // namespace
