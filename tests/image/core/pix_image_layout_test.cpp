/*
 * Pins down the memory layout of a picture and the limits under which Create will build one. The
 * tables feed sizes and depths through Create, then compare the header, stride, palette and row
 * addresses, or the error text when it refuses. Further cases cover state kept beside the pixels:
 * planes, resolution, format id, codec options, byte order and the last error. The cursor case at
 * the end walks the same rows through ImageRowCursor. Some cases ask for hundreds of megabytes,
 * and two of them accept an allocation failure as a valid result.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "image/core/image_row_cursor.h"
#include "image/core/pix_image.h"

namespace {

constexpr char kZeroSize[] = "PixImage::Create : width and height must be greater than zero";
constexpr char kMaxMemory[] = "PIXIMAGE_MAX_MEMORY exceeded";

// One Create call and the layout it must give. The asked depth is rounded to a stored one: 0 and 1
// give 1 bit, 2 to 4 give 4, 5 to 8 give 8, and the larger values in the table, 9, 24 and 32, give
// 24. The stride is the row's bits rounded up to 4 bytes, so 33 pixels at 1 bit need 8 bytes and 5
// pixels at 24 bits take 15 bytes, stored as 16.
struct LayoutRow {
    int32_t width;
    int32_t height;
    uint32_t askedBits;
    uint16_t depth;
    uint32_t paletteEntries;
    uint32_t rowStride;
};

// Every row of every depth is padded to a whole number of DWORDs.
const LayoutRow kLayouts[] = {
    {1, 1, 1, 1, 2, 4},      {32, 2, 1, 1, 2, 4},      {33, 2, 1, 1, 2, 8},     {1, 3, 0, 1, 2, 4},
    {1, 1, 2, 4, 16, 4},     {3, 2, 3, 4, 16, 4},      {8, 2, 4, 4, 16, 4},     {9, 2, 4, 4, 16, 8},
    {1, 1, 5, 8, 256, 4},    {4, 2, 8, 8, 256, 4},     {5, 2, 8, 8, 256, 8},    {1, 1, 24, 24, 0, 4},
    {4, 2, 24, 24, 0, 12},   {5, 3, 24, 24, 0, 16},    {7, 1, 9, 24, 0, 24},    {2, 2, 32, 24, 0, 8},
};

TEST(PixImageLayout, CreatePadsRowsToDwordsForEveryDepth)
{
    for (const LayoutRow& row : kLayouts) {
        SCOPED_TRACE(testing::Message() << row.width << "x" << row.height << " asked " << row.askedBits);
        PixImage image(0);
        BYTE* dib = image.Create(row.width, row.height, row.askedBits, 7);
        ASSERT_NE(dib, nullptr);
        const BITMAPINFOHEADER& header = image.Header();
        EXPECT_EQ(header.biSize, 40u);
        EXPECT_EQ(header.biWidth, row.width);
        EXPECT_EQ(header.biHeight, row.height);
        EXPECT_EQ(header.biPlanes, 1);
        EXPECT_EQ(header.biBitCount, row.depth);
        EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
        EXPECT_EQ(header.biClrUsed, row.paletteEntries);
        EXPECT_EQ(image.Info().rowStride, row.rowStride);
        EXPECT_EQ(header.biSizeImage, row.rowStride * static_cast<uint32_t>(row.height));
        EXPECT_EQ(image.TypeId(), 7u);
        // The DIB starts with a copy of the header, then the palette, then rows.
        EXPECT_EQ(std::memcmp(dib, &header, sizeof(header)), 0);
        // The palette is sized by depth: an 8-bit picture has its rows at 40 + 4 * 256 = 1064
        // bytes into the DIB. Since 1064 is not a multiple of 64, the DIB's own start must be
        // offset for the rows to meet the alignment checked next.
        EXPECT_EQ(image.Info().pixelData, dib + 40 + 4 * row.paletteEntries);
        // Rows on a cache line, whatever the palette before them.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(image.Info().pixelData) % 64, 0u);
        for (uint32_t i = 0; i < row.paletteEntries; ++i) {
            const RGBQUAD entry = image.LoadPaletteEntry(i);
            EXPECT_EQ(entry.rgbBlue | entry.rgbGreen | entry.rgbRed | entry.rgbReserved, 0);
        }
    }
}

TEST(PixImageLayout, RowsAreStoredBottomUp)
{
    PixImage image(5, 3, 24, 1);
    ASSERT_TRUE(image.HasDib());
    const uint32_t stride = image.Info().rowStride;
    BYTE* data = image.Info().pixelData;
    // Row 0 is the lowest row of the picture and comes first in memory, so addresses grow with y.
    EXPECT_EQ(image.RowAddress(0), data);
    EXPECT_EQ(image.RowAddress(2), data + 2 * stride);
    EXPECT_EQ(image.RowAddress(3), nullptr);
    EXPECT_EQ(image.RowAddress(-1), nullptr);

    // y counts from the bottom: pixel (0, 0) is the first stored pixel.
    image.PutPixelColor(0, 0, RGB(10, 20, 30));
    EXPECT_EQ(data[0], 30);
    EXPECT_EQ(data[1], 20);
    EXPECT_EQ(data[2], 10);
    image.PutPixelColor(4, 2, RGB(1, 2, 3));
    // Five 24-bit pixels take 15 bytes, padded to a stride of 16, and pixel 4 begins at byte 4 * 3
    // = 12 of its row. Channels are stored blue, green, red, hence 3 first and 1 last.
    EXPECT_EQ(image.PixelAddress(4, 2), data + 2 * stride + 12);
    EXPECT_EQ(data[2 * stride + 12], 3);
    EXPECT_EQ(data[2 * stride + 14], 1);
}

TEST(PixImageLayout, RowAddressAndPixelAddressNeedADib)
{
    PixImage empty(0);
    EXPECT_EQ(empty.RowAddress(0), nullptr);
    EXPECT_EQ(empty.PixelAddress(0, 0), nullptr);
    PixImage paletted(4, 4, 8, 1);
    // An 8-bit picture has a DIB but still answers null here, because PixelAddress serves 24-bit
    // pixels and not palette indices.
    EXPECT_EQ(paletted.PixelAddress(0, 0), nullptr);
}

TEST(PixImageLayout, InitDefaultsSetsTheDocumentedValues)
{
    PixImage image(9);
    const ImageInfoBlock& info = image.Info();
    EXPECT_FALSE(image.HasDib());
    EXPECT_EQ(info.typeId, 9u);
    EXPECT_FLOAT_EQ(info.jpegQuality, 90.0f);
    EXPECT_EQ(info.alphaMax, 255);
    EXPECT_EQ(info.transparentIndex, -1);
    EXPECT_TRUE(info.paintEnabled);
    EXPECT_EQ(info.jpegScale, 1);
    EXPECT_EQ(info.xDpi, 96);
    EXPECT_EQ(info.yDpi, 96);
    // 96 dots per inch divided by 0.0254 metres per inch is 3779.5, rounded to 3780.
    EXPECT_EQ(image.Header().biXPelsPerMeter, 3780);
    EXPECT_TRUE(info.littleEndianHost);
    EXPECT_STREQ(image.LastError(), "");
}

struct CreateFailure {
    int32_t width;
    int32_t height;
    uint32_t bits;
    const char* message;
};

// Sizes that Create must refuse, with the message for each. A zero side has its own message, while
// a negative side is reported as too much memory. 16385 x 16384 at 8 bits is 16384 bytes over the
// limit of 268435456. 65536 x 65536 at 1 bit is 512 MiB, and its pixel count is 2^32, which a
// 32-bit product would turn into 0. 10000 x 10000 at 24 bits is 300 million bytes.
const CreateFailure kCreateFailures[] = {
    {0, 10, 24, kZeroSize},
    {10, 0, 24, kZeroSize},
    {-1, 1, 8, kMaxMemory},
    {1, -1, 1, kMaxMemory},
    {16385, 16384, 8, kMaxMemory},
    {65536, 65536, 1, kMaxMemory},
    {10000, 10000, 24, kMaxMemory},
};

TEST(PixImageLayout, RefusedCreateKeepsThePictureAndNamesTheReason)
{
    for (const CreateFailure& row : kCreateFailures) {
        SCOPED_TRACE(testing::Message() << row.width << "x" << row.height << "x" << row.bits);
        PixImage image(6, 4, 8, 2);
        ASSERT_TRUE(image.HasDib());
        // Pixels, palette, alpha plane and type id are all given recognisable values first, so
        // that a Create which frees or overwrites anything before it has checked the size shows up
        // below.
        image.FillWithIndex(77);
        image.StorePaletteEntry(77, 1, 2, 3);
        ASSERT_TRUE(image.EnsureAlphaPlane());
        BYTE* dibBefore = image.Dib();
        const BITMAPINFOHEADER headerBefore = image.Header();

        EXPECT_EQ(image.Create(row.width, row.height, row.bits, 1), nullptr);

        EXPECT_STREQ(image.LastError(), row.message);
        EXPECT_EQ(image.Dib(), dibBefore);
        EXPECT_EQ(std::memcmp(&image.Header(), &headerBefore, sizeof(headerBefore)), 0);
        EXPECT_EQ(image.TypeId(), 2u);
        EXPECT_EQ(image.IndexAt(5, 3), 77);
        EXPECT_EQ(image.LoadPaletteEntry(77).rgbRed, 1);
        EXPECT_NE(image.AlphaPlane(), nullptr);
    }
}

TEST(PixImageLayout, MemoryLimitAdmitsExactlyTwoToTheTwentyEighthBytes)
{
    PixImage image(0);
    // 16384 * 16384 is exactly 2^28 bytes, so the limit is inclusive. The palette and header are
    // not counted against it, or this size would be refused.
    if (image.Create(16384, 16384, 8, 1) == nullptr) {
        // Allowed only when the machine cannot spare the 256 MiB.
        EXPECT_STREQ(image.LastError(), "PixImage::Create can't allocate memory");
        return;
    }
    EXPECT_EQ(image.Header().biSizeImage, 268435456u);
}

TEST(PixImageLayout, MemoryLimitCountsThePlannedPlanes)
{
    // 8192 x 8192 at 24 bits is 192 MiB; each plane adds 64 MiB.
    struct Row {
        int32_t height;
        uint32_t planes;
        bool admitted;
    };
    // 192 MiB plus one plane of 64 MiB is exactly 256 MiB and passes. One more row adds 8192 * 3
    // bytes of pixels and 8192 bytes of plane, which tips it over, yet the same height passes when
    // no plane is planned. Two planes at 8192 rows would need 320 MiB.
    const Row rows[] = {{8192, 1, true}, {8193, 1, false}, {8193, 0, true}, {8192, 2, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.height << " rows, " << row.planes << " planes");
        PixImage image(2, 2, 8, 1);
        if (!row.admitted) {
            EXPECT_EQ(image.Create(8192, row.height, 24, 1, row.planes), nullptr);
            EXPECT_STREQ(image.LastError(), kMaxMemory);
            // The width of the small picture made above shows that the refusal left it in place.
            EXPECT_EQ(image.Width(), 2);
            continue;
        }
        if (image.Create(8192, row.height, 24, 1, row.planes) == nullptr) {
            // Allowed only when the machine cannot spare the memory.
            EXPECT_STREQ(image.LastError(), "PixImage::Create can't allocate memory");
            continue;
        }
        EXPECT_EQ(image.Height(), row.height);
        EXPECT_EQ(image.AlphaPlane(), nullptr);  // counted, not made
    }
}

TEST(PixImageLayout, PlanesCountAgainstTheMemoryLimit)
{
    // 10000 x 10000 at 8 bits: bitmap and alpha make 200 MB; a selection
    // plane would bring the picture to 300 MB.
    PixImage image(10000, 10000, 8, 1);
    ASSERT_TRUE(image.HasDib());
    ASSERT_TRUE(image.EnsureAlphaPlane());
    EXPECT_FALSE(image.CreateSelectionPlane());
    EXPECT_STREQ(image.LastError(), kMaxMemory);
    EXPECT_EQ(image.SelectionPlane(), nullptr);
    EXPECT_NE(image.AlphaPlane(), nullptr);

    // 16384 x 16384 at 1 bit is 32 MiB; an alpha plane would add 256 MiB.
    PixImage bits(16384, 16384, 1, 1);
    ASSERT_TRUE(bits.HasDib());
    EXPECT_FALSE(bits.EnsureAlphaPlane());
    EXPECT_STREQ(bits.LastError(), kMaxMemory);
    EXPECT_EQ(bits.AlphaPlane(), nullptr);
    // Clearing the text makes sure the next message comes from CreateSelectionPlane and is not
    // left over from the alpha plane.
    bits.SetLastError("");
    EXPECT_FALSE(bits.CreateSelectionPlane());
    EXPECT_STREQ(bits.LastError(), kMaxMemory);
}

TEST(PixImageLayout, PaddingBeyondThirtyTwoBitsIsRefusedNotWrapped)
{
    // 1 x 2^31-1 at one bit passes the limit, but its padded rows would need
    // 8 GiB: the size must not wrap into a small block.
    PixImage image(0);
    // Unpadded, 2^31 - 1 pixels at one bit come to just under 2^28 bytes, so the limit lets them
    // through. Each row is padded to 4 bytes, though, and 4 * (2^31 - 1) does not fit in 32 bits.
    // The refusal therefore carries the allocation message and not the limit message.
    EXPECT_EQ(image.Create(1, 0x7FFFFFFF, 1, 1), nullptr);
    EXPECT_STREQ(image.LastError(), "PixImage::Create can't allocate memory");
    EXPECT_FALSE(image.HasDib());
}

TEST(PixImageLayout, CreateStartsAfreshWithoutPlanes)
{
    PixImage image(4, 4, 24, 1);
    ASSERT_TRUE(image.EnsureAlphaPlane());
    ASSERT_TRUE(image.CreateSelectionPlane());
    ASSERT_NE(image.Create(3, 2, 8, 4), nullptr);
    EXPECT_EQ(image.AlphaPlane(), nullptr);
    EXPECT_EQ(image.SelectionPlane(), nullptr);
    // The selection box restarts from the new width 3 and height 2, not from the old 4 x 4
    // picture.
    EXPECT_EQ(image.Info().selectionBox.left, 3);
    EXPECT_EQ(image.Info().selectionBox.bottom, 2);
}

struct ResolutionRow {
    int32_t dpi;
    int32_t storedDpi;
    LONG pelsPerMetre;
};

TEST(PixImageLayout, ResolutionIsStoredInDpiAndPixelsPerMetre)
{
    // Zero and negative values fall back to 96 dpi. The others are divided by 0.0254 and rounded
    // to the nearest whole number: 72 gives 2834.6, stored as 2835, and 1 gives 39.37, stored as
    // 39.
    const ResolutionRow rows[] = {{0, 96, 3780}, {-5, 96, 3780}, {72, 72, 2835}, {300, 300, 11811}, {1, 1, 39}};
    for (const ResolutionRow& row : rows) {
        SCOPED_TRACE(row.dpi);
        PixImage image(2, 2, 24, 1);
        image.SetResolutionX(row.dpi);
        image.SetResolutionY(row.dpi);
        EXPECT_EQ(image.Info().xDpi, row.storedDpi);
        EXPECT_EQ(image.Info().yDpi, row.storedDpi);
        EXPECT_EQ(image.Header().biXPelsPerMeter, row.pelsPerMetre);
        EXPECT_EQ(image.Header().biYPelsPerMeter, row.pelsPerMetre);
        // The header exists twice, in the object and at the start of the DIB, and a setter has to
        // update both or a reader of the raw DIB would see the old resolution.
        const auto* dibHeader = reinterpret_cast<const BITMAPINFOHEADER*>(image.Dib());
        EXPECT_EQ(dibHeader->biXPelsPerMeter, row.pelsPerMetre);
        EXPECT_EQ(dibHeader->biYPelsPerMeter, row.pelsPerMetre);
    }
}

TEST(PixImageLayout, FormatIdsMapToOptionIndices)
{
    // Ids 1 to 15 map to themselves. Id 16 has no index, so 17 to 20 move down by one to 16 to 19.
    // Index 0 stands for every id without a format, including 21 and the largest 32-bit value.
    const uint32_t indexOf[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 16, 17, 18, 19, 0};
    for (uint32_t id = 0; id < sizeof(indexOf) / sizeof(indexOf[0]); ++id) {
        EXPECT_EQ(PixImage::FormatIdToIndex(id), indexOf[id]) << id;
    }
    EXPECT_EQ(PixImage::FormatIdToIndex(0xFFFFFFFFu), 0u);
}

TEST(PixImageLayout, SetTypeIdAcceptsOnlyKnownFormats)
{
    PixImage image(0);
    for (uint32_t id = 0; id <= 22; ++id) {
        const bool known = (id >= 1 && id <= 15) || (id >= 17 && id <= 20);
        EXPECT_EQ(image.SetTypeId(id), known) << id;
        // The image starts with type id 0, and a refused id must leave 0 behind even when the call
        // before it set a known one.
        EXPECT_EQ(image.TypeId(), known ? id : 0u) << id;
    }
}

TEST(PixImageLayout, CodecOptionsAreKeptPerFormat)
{
    PixImage png(4);
    EXPECT_TRUE(png.WriteCodecOption(0x80));
    EXPECT_EQ(png.Info().codecOptions[4], 0x80u);
    EXPECT_EQ(png.ReadCodecOption(4), 0x80u);
    EXPECT_EQ(png.ReadCodecOption(6), 0u);
    // An id without a format index reads the image's own format's word.
    EXPECT_EQ(png.ReadCodecOption(0), 0x80u);
    EXPECT_EQ(png.ReadCodecOption(16), 0x80u);
    PixImage raw(20);
    raw.WriteCodecOption(7);
    // Format id 20 uses word 19, because options are stored by format index and not by id.
    EXPECT_EQ(raw.Info().codecOptions[19], 7u);
}

TEST(PixImageLayout, FillWithIndexSpreadsTheValueOverEveryPixel)
{
    struct Row {
        uint32_t bits;
        BYTE value;
        BYTE expectedByte;
    };
    // At 1 bit, a value such as 9 counts as 1 and sets all eight bits of a byte. At 4 bits the low
    // nibble is kept and doubled, so 0x3A gives 0xAA. The loop runs over biSizeImage, which means
    // the padding bytes at the end of each row must be filled as well.
    const Row rows[] = {{1, 1, 0xFF}, {1, 9, 0xFF}, {1, 0, 0x00}, {4, 0x3A, 0xAA}, {4, 5, 0x55}, {8, 200, 200}, {24, 17, 17}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.bits << " bits, value " << int(row.value));
        PixImage image(13, 3, row.bits, 1);
        image.FillWithIndex(row.value);
        const BYTE* data = image.Info().pixelData;
        for (DWORD i = 0; i < image.Header().biSizeImage; ++i) {
            ASSERT_EQ(data[i], row.expectedByte) << "byte " << i;
        }
    }
}

TEST(PixImageLayout, HeaderByteOrderFollowsTheHost)
{
    PixImage image(0);
    BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biWidth = 0x01020304;
    header.biBitCount = 0x0018;
    image.HeaderFromLittleEndian(header);
    EXPECT_EQ(header.biWidth, 0x01020304);
    EXPECT_EQ(image.FromLittleEndian16(0x1234), 0x1234);

    // The flag can be written, so the byte-swapping path can be run on a little-endian machine
    // too. Swapping works per field width: the 32-bit size 40, or 0x28, becomes 0x28000000, and
    // the 16-bit 0x0018 becomes 0x1800.
    image.Info().littleEndianHost = false;
    image.HeaderFromLittleEndian(header);
    EXPECT_EQ(header.biSize, 0x28000000u);
    EXPECT_EQ(header.biWidth, 0x04030201);
    EXPECT_EQ(header.biBitCount, 0x1800);
    EXPECT_EQ(image.FromLittleEndian16(0x1234), 0x3412);
}

TEST(PixImageLayout, SetLastErrorKeepsAtMost255Characters)
{
    PixImage image(0);
    const std::string longText(400, 'x');
    image.SetLastError(longText.c_str());
    EXPECT_EQ(std::string(image.LastError()), longText.substr(0, 255));
    image.SetLastError(nullptr);
    EXPECT_STREQ(image.LastError(), "");
}

TEST(ImageRowCursorTest, SeeksRowsZeroToHeightInclusive)
{
    PixImage image(3, 4, 8, 1);
    ImageRowCursor cursor(image);
    BYTE* data = image.Info().pixelData;
    const uint32_t stride = image.Info().rowStride;
    EXPECT_EQ(cursor.RowPointer(), data);
    // Row 4 of a 4-row picture is the end position just past the last row, and seeking there is
    // allowed. Rows 5 and -1 are out of range: the cursor stays where it was and returns its
    // current pointer, so a caller cannot tell from the result alone that the seek was refused.
    EXPECT_EQ(cursor.SeekRowPointer(4), data + 4 * stride);
    EXPECT_EQ(cursor.SeekRowPointer(5), data + 4 * stride);
    EXPECT_EQ(cursor.SeekRowPointer(-1), data + 4 * stride);
    EXPECT_EQ(cursor.SeekRowPointer(1), data + stride);
    EXPECT_EQ(cursor.Row(), 1);

    PixImage empty(0);
    ImageRowCursor emptyCursor(empty);
    EXPECT_EQ(emptyCursor.RowPointer(), nullptr);
    EXPECT_EQ(emptyCursor.SeekRowPointer(0), nullptr);
}

}  // namespace
