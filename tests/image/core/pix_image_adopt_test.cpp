// A bitmap built by a decoder inside a block of its own: the image owns the
// block from then on and frees it once, through the block's own release.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/core/pix_image.h"

namespace {

// A colour block holds the bitmap header and, straight after it, the pixel rows, so the rows begin
// this many bytes past the DIB offset.
constexpr size_t kAdoptedHeaderBytes = sizeof(BITMAPINFOHEADER);

// Shared by both tests through recordRelease, so each test or table row clears it before building
// its block.
std::vector<void*> g_released;

// Logs the pointer before freeing it, which lets a test count releases and compare addresses.
// std::free pairs with the std::malloc in markedBlock.
void recordRelease(void* block)
{
    g_released.push_back(block);
    std::free(block);
}

// A block with room for `slack` bytes beyond a width x height 24-bit DIB
// whose rows start on a cache line, the rows filled with a marked pattern.
struct TestBlock {
    PixPixelBlock block;
    size_t bytes = 0;
    size_t dibOffset = 0;
};

// The header is left unwritten, so the width that the first test reads back from it has to come
// from AdoptColourBlock. The extra kPixelRowAlignment bytes pay for the shift that aligns the
// rows.
TestBlock markedBlock(int32_t width, int32_t height, size_t slack)
{
    const size_t rows = static_cast<size_t>(PixImage::RowStrideFor(width, 24)) * static_cast<size_t>(height);
    TestBlock made;
    made.bytes = PixImage::kPixelRowAlignment + kAdoptedHeaderBytes + rows + slack;
    made.block = PixPixelBlock(static_cast<BYTE*>(std::malloc(made.bytes)), PixBlockRelease{recordRelease});
    const auto start = reinterpret_cast<uintptr_t>(made.block.get()) + kAdoptedHeaderBytes;
    // The outer remainder turns a full step into 0 when the rows would already start on the
    // boundary; otherwise the offset is the distance to the next one.
    made.dibOffset = (PixImage::kPixelRowAlignment - start % PixImage::kPixelRowAlignment) % PixImage::kPixelRowAlignment;
    BYTE* pixels = made.block.get() + made.dibOffset + kAdoptedHeaderBytes;
    for (size_t i = 0; i < rows; ++i) {
        // The value wraps at a byte: i = 36 gives 252 and i = 37 gives 3.
        pixels[i] = static_cast<BYTE>(i * 7);
    }
    return made;
}

TEST(PixImageAdopt, AdoptedBlockIsThePictureAndIsReleasedOnceByItsLastOwner)
{
    g_released.clear();
    TestBlock made = markedBlock(5, 3, 0);
    // The raw address is kept because made.block gives up its pointer in the move below.
    BYTE* const block = made.block.get();
    {
        PixImage image(0);
        ASSERT_TRUE(image.AdoptColourBlock(std::move(made.block), made.bytes, made.dibOffset, 5, 3, 12));
        EXPECT_EQ(image.Width(), 5);
        EXPECT_EQ(image.Height(), 3);
        EXPECT_EQ(image.BitCount(), 24u);
        EXPECT_EQ(image.TypeId(), 12u);
        EXPECT_EQ(image.Dib(), block + made.dibOffset);
        EXPECT_EQ(reinterpret_cast<const BITMAPINFOHEADER*>(image.Dib())->biWidth, 5);
        // Five pixels of 3 bytes make 15, padded to a multiple of 4.
        EXPECT_EQ(image.Info().rowStride, 16u);
        // Bottom row, second pixel: bytes 3, 4, 5 of the pattern.
        EXPECT_EQ(image.ColorAt(1, 0, false).rgbBlue, 21);
        // Blue is stored first and red third, so red is byte 5 of the pattern: 5 x 7 = 35.
        EXPECT_EQ(image.ColorAt(1, 0, false).rgbRed, 35);

        PixImage copy(image, true);
        EXPECT_NE(copy.Dib(), image.Dib());
        EXPECT_EQ(copy.ColorAt(1, 0, false).rgbRed, 35);

        // The block changes owner here without being released. The ghost refers to the taker's
        // picture and is destroyed before it, so the single release expected after the scope also
        // shows that the ghost frees nothing.
        PixImage taker(0);
        ASSERT_TRUE(taker.TakeBuffersFrom(image, false));
        EXPECT_FALSE(image.HasDib());
        EXPECT_TRUE(g_released.empty());
        PixImage ghost(0);
        ghost.BecomeGhostOf(&taker);
    }
    ASSERT_EQ(g_released.size(), 1u);
    EXPECT_EQ(g_released[0], block);
}

TEST(PixImageAdopt, RefusedBlocksAreReleasedAndLeaveTheImageAsItWas)
{
    struct Row {
        const char* name;
        int32_t width;
        int32_t height;
        // Moves the rows off the cache line, or claims fewer bytes.
        size_t shift;
        size_t missingBytes;
        const char* message;
    };
    const Row rows[] = {
        {"rows off a cache line", 5, 3, 4, 0, "PixImage::AdoptColourBlock : the rows do not fit the block"},
        {"block one byte short", 5, 3, 0, 1, "PixImage::AdoptColourBlock : the rows do not fit the block"},
        {"empty picture", 0, 3, 0, 0, "PixImage::Create : width and height must be greater than zero"},
        {"past the memory limit", 60000, 60000, 0, 0, "PIXIMAGE_MAX_MEMORY exceeded"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        g_released.clear();
        PixImage image(2, 2, 8, 4);
        BYTE* const dib = image.Dib();
        const bool huge = row.width > 1000;
        // The 60000 x 60000 row would need 10.8 GB, so it gets a 1 x 1 block and must be refused
        // on its dimensions alone. The 8 bytes of slack keep rows shifted by 4 inside the block,
        // leaving alignment as the only fault.
        TestBlock made = markedBlock(huge ? 1 : row.width, huge ? 1 : row.height, 8);
        BYTE* const block = made.block.get();
        const size_t rowsEnd = made.dibOffset + kAdoptedHeaderBytes +
                               PixImage::RowStrideFor(row.width, 24) * static_cast<size_t>(std::max(row.height, 0));
        // For the short block this is one byte less than the end of the last row, the smallest
        // shortfall possible.
        const size_t claimed = huge || row.missingBytes == 0 ? made.bytes : rowsEnd - row.missingBytes;
        EXPECT_FALSE(image.AdoptColourBlock(std::move(made.block), claimed, made.dibOffset + row.shift, row.width,
                                            row.height, 12));
        EXPECT_STREQ(image.LastError(), row.message);
        // A refused call still consumes the block, so the caller has nothing left to free.
        ASSERT_EQ(g_released.size(), 1u);
        EXPECT_EQ(g_released[0], block);
        EXPECT_EQ(image.Dib(), dib);
        EXPECT_EQ(image.Width(), 2);
        EXPECT_EQ(image.BitCount(), 8u);
        EXPECT_EQ(image.TypeId(), 4u);
    }
}

}  // namespace
