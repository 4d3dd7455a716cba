// Bitmap entries as real programs write them, against ImageMagick's reading
// of the same file (tests/image/ico/produced/produce.sh made them).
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
