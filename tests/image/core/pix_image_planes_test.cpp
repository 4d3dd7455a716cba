/*
 * Exercises the two optional byte planes a PixImage can carry beside its pixels, one for alpha and
 * one for the selection. Both hold one byte per pixel, row after row without padding, so the tests
 * can compare a whole plane with a short byte list. A plane has to be created first; until then
 * its pointer is null, and flip, mirror and copy report false. A copy demands equal width and
 * height, and the value that belongs to the plane, alphaMax or the selection box, travels with the
 * bytes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "image/core/pix_image.h"

namespace {

// Copies Width() * Height() bytes from the pointer, so the plane must exist; the tests create it
// before they call this.
std::vector<BYTE> planeBytes(const BYTE* plane, const PixImage& image)
{
    return std::vector<BYTE>(plane, plane + image.Width() * image.Height());
}

// Alpha of (x, y) = 10 * y + x on a 3 x 2 picture.
void markAlpha(PixImage& image)
{
    // ASSERT_TRUE in a void helper leaves only the helper; the calling test runs on after a
    // failure.
    ASSERT_TRUE(image.EnsureAlphaPlane());
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            image.PutAlpha(x, y, static_cast<BYTE>(10 * y + x));
        }
    }
}

TEST(PixImageAlphaPlane, StartsOpaqueAndIsKeptOnce)
{
    PixImage image(3, 2, 24, 1);
    EXPECT_EQ(image.AlphaPlane(), nullptr);
    EXPECT_EQ(image.AlphaAt(0, 0), 0);
    ASSERT_TRUE(image.EnsureAlphaPlane());
    EXPECT_EQ(planeBytes(image.AlphaPlane(), image), std::vector<BYTE>(6, 255));
    BYTE* plane = image.AlphaPlane();
    image.PutAlpha(0, 0, 1);
    // A second call must neither allocate a new plane nor refill it with 255: the pointer and the
    // 1 written above both stay.
    EXPECT_TRUE(image.EnsureAlphaPlane());
    EXPECT_EQ(image.AlphaPlane(), plane);
    EXPECT_EQ(image.AlphaAt(0, 0), 1);
    image.DropAlphaPlane();
    EXPECT_EQ(image.AlphaPlane(), nullptr);

    PixImage empty(0);
    EXPECT_FALSE(empty.EnsureAlphaPlane());
}

// The image as a decoder sees it, with the plane a decoder fills itself.
class DecoderTarget : public PixImage {
public:
    using PixImage::PixImage;
    using PixImage::ReserveAlphaPlane;
};

TEST(PixImageAlphaPlane, ReservedForADecoderUnderTheSameChecks)
{
    struct Row {
        const char* what;
        int32_t width;
        int32_t height;
        uint32_t bits;
        bool ghost;
        bool reserved;
    };
    const Row rows[] = {
        {"a 3 x 2 picture", 3, 2, 24, false, true},
        {"no picture", 0, 0, 24, false, false},
        {"a ghost, which owns nothing", 3, 2, 24, true, false},
        // 32 MiB of bitmap; the plane would add 256 MiB.
        {"a plane beyond the memory limit", 16384, 16384, 1, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DecoderTarget owner(0);
        // Width 0 marks the row without a picture: Create is skipped and the owner stays empty.
        if (row.width != 0) {
            ASSERT_NE(owner.Create(row.width, row.height, row.bits, 1), nullptr);
        }
        DecoderTarget ghost(0);
        ghost.BecomeGhostOf(&owner);
        DecoderTarget& target = row.ghost ? ghost : owner;
        EXPECT_EQ(target.ReserveAlphaPlane(), row.reserved);
        EXPECT_EQ(target.AlphaPlane() != nullptr, row.reserved);
        // For the ghost row this looks at the other image: a request refused to the ghost must not
        // give its owner a plane either.
        EXPECT_EQ(owner.AlphaPlane() != nullptr, row.reserved);
        if (!row.reserved) {
            continue;
        }
        // Asked again it keeps the plane and what was written into it.
        BYTE* plane = target.AlphaPlane();
        target.PutAlpha(2, 1, 7);
        EXPECT_TRUE(target.ReserveAlphaPlane());
        EXPECT_EQ(target.AlphaPlane(), plane);
        EXPECT_EQ(target.AlphaAt(2, 1), 7);
    }
}

TEST(PixImageAlphaPlane, AddressesAreRowMajorBottomUpAndBounded)
{
    PixImage image(3, 2, 24, 1);
    markAlpha(image);
    EXPECT_EQ(planeBytes(image.AlphaPlane(), image), (std::vector<BYTE>{0, 1, 2, 10, 11, 12}));
    EXPECT_EQ(image.AlphaAddress(2, 1), image.AlphaPlane() + 5);
    // Column 3 of row 0 would be offset 3, which lies inside the six bytes but belongs to pixel
    // (0, 1), so x needs a range check of its own.
    EXPECT_EQ(image.AlphaAddress(3, 0), nullptr);
    EXPECT_EQ(image.AlphaAddress(0, -1), nullptr);
    EXPECT_EQ(image.AlphaAt(3, 1), 0);
    // Unchecked, these two writes would land at offsets -1 and 6, just outside the six bytes; they
    // must be dropped.
    image.PutAlpha(-1, 0, 99);
    image.PutAlpha(0, 2, 99);
    EXPECT_EQ(planeBytes(image.AlphaPlane(), image), (std::vector<BYTE>{0, 1, 2, 10, 11, 12}));
}

TEST(PixImageAlphaPlane, InvertFlipAndMirror)
{
    PixImage image(3, 2, 24, 1);
    markAlpha(image);
    // Each byte v becomes 255 - v, so 10 gives 245, and the second inversion below brings 10 back.
    image.InvertAlphaPlane();
    EXPECT_EQ(planeBytes(image.AlphaPlane(), image), (std::vector<BYTE>{255, 254, 253, 245, 244, 243}));
    image.InvertAlphaPlane();
    ASSERT_TRUE(image.FlipAlphaPlane());
    EXPECT_EQ(planeBytes(image.AlphaPlane(), image), (std::vector<BYTE>{10, 11, 12, 0, 1, 2}));
    ASSERT_TRUE(image.MirrorAlphaPlane());
    EXPECT_EQ(planeBytes(image.AlphaPlane(), image), (std::vector<BYTE>{12, 11, 10, 2, 1, 0}));

    // With an odd number of rows the middle one has no partner to swap with and must stay in
    // place.
    PixImage odd(1, 3, 8, 1);
    ASSERT_TRUE(odd.EnsureAlphaPlane());
    odd.PutAlpha(0, 0, 1);
    odd.PutAlpha(0, 1, 2);
    odd.PutAlpha(0, 2, 3);
    ASSERT_TRUE(odd.FlipAlphaPlane());
    EXPECT_EQ(planeBytes(odd.AlphaPlane(), odd), (std::vector<BYTE>{3, 2, 1}));

    PixImage noPlane(3, 2, 24, 1);
    EXPECT_FALSE(noPlane.FlipAlphaPlane());
    EXPECT_FALSE(noPlane.MirrorAlphaPlane());
}

TEST(PixImageAlphaPlane, CopyNeedsASourcePlaneOfTheSameSize)
{
    PixImage source(3, 2, 24, 1);
    markAlpha(source);
    source.Info().alphaMax = 128;

    PixImage target(3, 2, 8, 1);
    ASSERT_TRUE(target.CopyAlphaPlane(source));
    EXPECT_EQ(planeBytes(target.AlphaPlane(), target), planeBytes(source.AlphaPlane(), source));
    EXPECT_EQ(target.Info().alphaMax, 128);

    // 2 x 3 also has six pixels, so comparing only the number of bytes would wrongly accept this
    // copy.
    PixImage otherSize(2, 3, 24, 1);
    EXPECT_FALSE(otherSize.CopyAlphaPlane(source));
    EXPECT_EQ(otherSize.AlphaPlane(), nullptr);
    PixImage noPlane(3, 2, 24, 1);
    EXPECT_FALSE(target.CopyAlphaPlane(noPlane));
}

TEST(PixImageSelectionPlane, CreateStartsEmptyWithAnEmptyBox)
{
    PixImage image(4, 3, 24, 1);
    ASSERT_TRUE(image.CreateSelectionPlane());
    EXPECT_EQ(planeBytes(image.SelectionPlane(), image), std::vector<BYTE>(12, 0));
    const RECT& box = image.Info().selectionBox;
    // Left 4 lies beyond right 0 and bottom 3 beyond top 0. Rows count from the bottom, so a box
    // that holds pixels has top greater than bottom; this one holds none.
    EXPECT_EQ(box.left, 4);
    EXPECT_EQ(box.right, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.bottom, 3);

    image.SelectionPlane()[0] = 1;
    image.Info().selectionBox = RECT{0, 1, 1, 0};
    // Creating over an existing plane starts afresh: the byte and the box set above are both
    // reset.
    ASSERT_TRUE(image.CreateSelectionPlane());
    EXPECT_EQ(image.SelectionPlane()[0], 0);
    EXPECT_EQ(image.Info().selectionBox.left, 4);

    EXPECT_TRUE(image.DropSelectionPlane());
    EXPECT_EQ(image.SelectionPlane(), nullptr);
}

TEST(PixImageSelectionPlane, CopyTakesBytesAndBox)
{
    PixImage source(2, 2, 24, 1);
    ASSERT_TRUE(source.CreateSelectionPlane());
    source.SelectionPlane()[3] = 255;
    // Right and top are exclusive, so the box covers just pixel (1, 1), whose byte is 1 * 2 + 1 =
    // 3.
    source.Info().selectionBox = RECT{1, 2, 2, 1};

    PixImage target(2, 2, 24, 1);
    ASSERT_TRUE(target.CopySelectionPlane(source));
    EXPECT_EQ(target.SelectionPlane()[3], 255);
    EXPECT_EQ(target.Info().selectionBox.top, 2);

    PixImage otherSize(3, 2, 24, 1);
    EXPECT_FALSE(otherSize.CopySelectionPlane(source));
    PixImage noPlane(2, 2, 24, 1);
    EXPECT_FALSE(target.CopySelectionPlane(noPlane));
}

}  // namespace
