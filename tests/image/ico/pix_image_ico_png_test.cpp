// Icons whose picture is an embedded PNG: written for pictures wider or taller
// than 255 pixels, read back through the PNG decoder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "support/fixture_files.h"
#include "support/format_ids.h"
#include "support/little_endian.h"
#include "support/png_fixtures.h"

namespace {

using namespace image_test;

// An icon with one entry of the given size bytes whose data is `data`, the
// directory saying it lies at `offset` (22, right after the directory, when 0).
std::string iconWith(const std::string& data, uint32_t offset = 0, BYTE width = 0, BYTE height = 0)
{
    std::string file = le16(0) + le16(1) + le16(1);
    file += static_cast<char>(width);
    file += static_cast<char>(height);
    file += std::string(2, '\0');
    file += le16(1) + le16(32) + le32(static_cast<uint32_t>(data.size())) + le32(offset == 0 ? 22 : offset);
    return file + data;
}

PixImage* largePicture(int32_t width, int32_t height)
{
    auto* image = new PixImage(width, height, 24, 1);
    image->EnsureAlphaPlane();
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            image->PutPixelColor(x, y, RGB(x, y, x ^ y));
            image->PutAlpha(x, y, static_cast<BYTE>((x + 2 * y) & 0xFF));
        }
    }
    return image;
}

// A header-only read of the icon answers the picture's size and the icon type.
void expectHeaderOnlySize(const std::string& icon, int32_t width, int32_t height)
{
    PixImage header(0);
    header.Info().escapeCode = -1;
    ASSERT_TRUE(decodeBytes(header, icon, kIco));
    EXPECT_EQ(header.Width(), width);
    EXPECT_EQ(header.Height(), height);
    EXPECT_EQ(header.TypeId(), kIco);
}

TEST(PixImageIcoPng, LargePicturesComeBackFromTheirEmbeddedPng)
{
    for (const auto& size : {std::pair<int32_t, int32_t>{256, 256}, std::pair<int32_t, int32_t>{300, 16}}) {
        SCOPED_TRACE(size.first);
        std::unique_ptr<PixImage> image(largePicture(size.first, size.second));
        bool encoded = false;
        const std::string icon = encodeBytes(*image, kIco, &encoded);
        ASSERT_TRUE(encoded) << image->LastError();
        ASSERT_EQ(icon.substr(22, 8), std::string("\x89PNG\r\n\x1a\n"));

        // The embedded stream is a PNG any reader takes.
        const ReferencePicture reference = referenceDecode(icon.substr(22));
        ASSERT_TRUE(reference.error.empty()) << reference.error;
        EXPECT_EQ(reference.width, size.first);

        PixImage back(0);
        ASSERT_TRUE(decodeBytes(back, icon, kIco)) << back.LastError();
        EXPECT_EQ(back.TypeId(), kIco);
        ASSERT_EQ(back.Width(), size.first);
        ASSERT_EQ(back.Height(), size.second);
        ASSERT_NE(back.AlphaPlane(), nullptr);
        EXPECT_EQ(0, std::memcmp(back.AlphaPlane(), image->AlphaPlane(),
                                 static_cast<size_t>(size.first) * static_cast<size_t>(size.second)));
        EXPECT_EQ(0, std::memcmp(back.Dib() + 40, image->Dib() + 40, image->Header().biSizeImage));

        expectHeaderOnlySize(icon, size.first, size.second);
    }
}

// pamtowinicon stores entries of 128 pixels and more (fewer with
// -pngthreshold) as PNG and writes their real size in the directory, not the
// 0 that stands for 256.
TEST(PixImageIcoPng, PngEntriesOfAnySizeAreFoundByTheirSignature)
{
    struct Row {
        const wchar_t* file;
        int32_t width;
        int32_t height;
    };
    const std::vector<Row> rows = {
        {L"netpbm-png24x16.ico", 24, 16},
        {L"netpbm-png128.ico", 128, 128},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(narrow(row.file));
        const std::string icon = readProduced(L"ico", row.file);
        PixImage image(0);
        ASSERT_TRUE(decodeBytes(image, icon, kIco)) << image.LastError();
        EXPECT_EQ(image.TypeId(), kIco);
        EXPECT_EQ(pictureMismatch(image, producedReference(L"ico", row.file)), "");
        expectHeaderOnlySize(icon, row.width, row.height);
    }
}

TEST(PixImageIcoPng, BrokenEmbeddedPngFailsAndLeavesTheTargetAlone)
{
    std::unique_ptr<PixImage> picture(largePicture(256, 256));
    const std::string png = encodeBytes(*picture, kPng);
    ASSERT_FALSE(png.empty());
    const std::string whole = iconWith(png);
    struct Case {
        const char* name;
        std::string icon;
        const char* message;
    };
    const Case cases[] = {
        {"offset past the end", iconWith(png, static_cast<uint32_t>(whole.size()) + 1),
         "PixImageICO: truncated image data"},
        {"offset far past the end", iconWith(png, 0x7FFFFFF0u), "PixImageICO: truncated image data"},
        {"offset into the last bytes", iconWith(png, static_cast<uint32_t>(whole.size()) - 4), "Read Error"},
        {"offset at the directory", iconWith(png, 6), "Not a PNG file"},
        {"PNG cut short", whole.substr(0, whole.size() - png.size() / 2), "Read Error"},
        {"PNG without its end", whole.substr(0, whole.size() - 12), "Read Error"},
        // The whole PNG is in the file, but the entry says it ends earlier.
        {"entry ends before the PNG does", whole.substr(0, 14) + le32(static_cast<uint32_t>(png.size()) - 12) +
                                               whole.substr(18),
         "Read Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixImage kept(3, 3, 24, 1);
        kept.FillWithIndex(9);
        BYTE* dib = kept.Dib();
        EXPECT_FALSE(decodeBytes(kept, c.icon, kIco));
        EXPECT_STREQ(kept.LastError(), c.message);
        EXPECT_EQ(kept.Dib(), dib);
        EXPECT_EQ(kept.TypeId(), 1u);
        EXPECT_EQ(kept.ColorAt(1, 1, false).rgbGreen, 9);
        EXPECT_EQ(kept.AlphaPlane(), nullptr);
    }
}

}  // namespace
