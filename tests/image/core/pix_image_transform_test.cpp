/*
 * Checks the operations that move pixels or change their depth: flip, mirror, quarter turns, crop
 * and raising the bit depth. Small grids of distinct numbers are turned into pictures at 1, 4, 8
 * and 24 bits, transformed, read back and compared with a grid written by hand. Alpha holds the
 * plain grid numbers at each depth, so it identifies a pixel even where 1-bit colours repeat.
 * Larger pictures are checked against the coordinate mapping instead. The remaining tests cover
 * what goes along with the pixels, such as palette, selection and transparent colour, and that
 * refused operations leave the picture as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "image/core/pix_image.h"
#include "support/pixel_grid.h"

namespace {

using image_test::PixelGrid;
using image_test::fillAlphaGrid;
using image_test::fillGrid;
using image_test::readAlphaGrid;
using image_test::readGrid;

// 4 x 3, every value different, so any misplaced pixel shows.
const PixelGrid kValues = {
    {1, 2, 3, 4},
    {5, 6, 7, 8},
    {9, 10, 11, 12},
};

// What a value of the tables is stored as at each depth: the index itself
// (1-bit pictures keep an asymmetric pattern), or a colour for 24 bits.
uint32_t storedAs(uint32_t value, uint32_t bits)
{
    // The results must fit the depth for the values 1 to 12: at 8 bits the largest index is 12 *
    // 20 = 240, and at 24 bits 12 becomes the bytes 240, 36 and 12. The 1-bit pattern sets four of
    // the twelve pixels.
    switch (bits) {
    case 1: return (value == 1 || value == 2 || value == 5 || value == 12) ? 1 : 0;
    case 4: return value & 0x0F;
    case 8: return value * 20;
    default: return (value * 20) << 16 | (value * 3) << 8 | value;
    }
}

// Converts a whole grid, working on a copy so that the shared tables stay unchanged.
PixelGrid storedAs(const PixelGrid& values, uint32_t bits)
{
    PixelGrid rows = values;
    for (auto& row : rows) {
        for (auto& value : row) {
            value = storedAs(value, bits);
        }
    }
    return rows;
}

void fillPalette(PixImage& image)
{
    // Red is i and green 255 - i, so no two entries are alike. Blue wraps around through the cast:
    // entry 37 gets 259 - 256 = 3.
    for (uint32_t i = 0; i < image.PaletteSize(); ++i) {
        image.StorePaletteEntry(i, static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7));
    }
}

// A picture of the grid's values at the given depth, with the values (not
// their stored form) as alpha.
void makePicture(PixImage& image, const PixelGrid& values, uint32_t bits, bool withAlpha)
{
    // A failed assertion returns from this helper only, so the calling test would go on with an
    // image that has no picture.
    ASSERT_NE(image.Create(static_cast<int32_t>(values[0].size()), static_cast<int32_t>(values.size()), bits, 1),
              nullptr);
    image.FillWithIndex(0);
    fillPalette(image);
    fillGrid(image, storedAs(values, bits));
    if (withAlpha) {
        fillAlphaGrid(image, values);
    }
}

const uint32_t kDepths[] = {1, 4, 8, 24};

// `expected` holds plain grid values; the test converts them with storedAs for each depth, so one
// row serves all four.
struct Reshape {
    const char* name;
    std::function<bool(PixImage&)> apply;
    PixelGrid expected;
};

// Crop arguments are left, top, right, bottom counted from the top left corner, with right and
// bottom exclusive: (1, 1, 4, 3) keeps columns 1 to 3 of rows 1 and 2. Corners may come in either
// order, and edges outside the picture are moved back to its border.
const Reshape kReshapes[] = {
    {"FlipVertical", [](PixImage& image) { return image.FlipVertical(); },
     {{9, 10, 11, 12}, {5, 6, 7, 8}, {1, 2, 3, 4}}},
    {"MirrorHorizontal", [](PixImage& image) { return image.MirrorHorizontal(); },
     {{4, 3, 2, 1}, {8, 7, 6, 5}, {12, 11, 10, 9}}},
    // Counter-clockwise: the old top-left ends bottom-left.
    {"TurnLeft", [](PixImage& image) { return image.TurnLeft(); },
     {{4, 8, 12}, {3, 7, 11}, {2, 6, 10}, {1, 5, 9}}},
    {"TurnRight", [](PixImage& image) { return image.TurnRight(); },
     {{9, 5, 1}, {10, 6, 2}, {11, 7, 3}, {12, 8, 4}}},
    {"CropMiddle", [](PixImage& image) { return image.CropRect(1, 1, 4, 3, nullptr); },
     {{6, 7, 8}, {10, 11, 12}}},
    {"CropTopLeft", [](PixImage& image) { return image.CropRect(0, 0, 2, 2, nullptr); },
     {{1, 2}, {5, 6}}},
    {"CropCornersSwapped", [](PixImage& image) { return image.CropRect(2, 2, 0, 0, nullptr); },
     {{1, 2}, {5, 6}}},
    {"CropBeyondEveryEdgeKeepsAll", [](PixImage& image) { return image.CropRect(-5, -5, 30, 30, nullptr); },
     kValues},
    {"CropOneColumn", [](PixImage& image) { return image.CropRect(3, 0, 4, 3, nullptr); },
     {{4}, {8}, {12}}},
};

TEST(PixImageTransform, PixelsAndAlphaLandWhereTheTableSaysAtEveryDepth)
{
    for (const Reshape& reshape : kReshapes) {
        for (uint32_t bits : kDepths) {
            SCOPED_TRACE(testing::Message() << reshape.name << ", " << bits << " bits");
            // The operations work in place, so each combination needs a fresh picture.
            PixImage image(0);
            makePicture(image, kValues, bits, true);
            ASSERT_TRUE(reshape.apply(image));
            EXPECT_EQ(image.BitCount(), bits);
            EXPECT_EQ(readGrid(image), storedAs(reshape.expected, bits));
            EXPECT_EQ(readAlphaGrid(image), reshape.expected);
            // The palette travels with the picture.
            if (bits != 24) {
                // fillPalette gave entry 1 the green 255 - 1 = 254.
                EXPECT_EQ(image.LoadPaletteEntry(1).rgbGreen, 254);
            }
        }
    }
}

// An image without a bitmap must report failure and must not gain a bitmap on the way.
TEST(PixImageTransform, WithoutPictureEveryTransformationFails)
{
    for (const Reshape& reshape : kReshapes) {
        SCOPED_TRACE(reshape.name);
        PixImage empty(0);
        EXPECT_FALSE(reshape.apply(empty));
        EXPECT_FALSE(empty.HasDib());
    }
    PixImage empty(0);
    EXPECT_FALSE(empty.RaiseBitDepth(24));
}

// Quarter turns of pictures wider than a byte of 1-bit pixels and larger
// than one 64 x 64 block: four turns one way, or one each way, give the
// picture back; one turn matches the mapping pixel by pixel.
TEST(PixImageTransform, TurnsOfLargerPicturesFollowTheMapping)
{
    struct Size {
        int32_t width;
        int32_t height;
    };
    // 9 columns need a second byte at 1 bit, 70 x 65 passes the 64 limit in both directions, and 1
    // x 130 spans three blocks while being a single column wide.
    const Size sizes[] = {{9, 2}, {70, 65}, {1, 130}};
    for (const Size& size : sizes) {
        for (uint32_t bits : kDepths) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << ", " << bits << " bits");
            PixImage image(size.width, size.height, bits, 1);
            image.FillWithIndex(0);
            fillPalette(image);
            for (int32_t y = 0; y < size.height; ++y) {
                for (int32_t x = 0; x < size.width; ++x) {
                    // The product term breaks the regular pattern of the two linear ones, so a
                    // shifted row or column is less likely to match by chance.
                    const uint32_t value = static_cast<uint32_t>(x * 7 + y * 13 + (x * y) % 5);
                    if (bits == 24) {
                        image.PutPixelColor(x, y, RGB(value & 0xFF, (value >> 8) & 0xFF, 9));
                    } else {
                        // The remainder keeps the index within the depth, for example 0 to 15 at 4
                        // bits.
                        image.PutPixelIndex(x, y, static_cast<BYTE>(value % (1u << bits)));
                    }
                }
            }
            const PixelGrid original = readGrid(image);

            // The turn is done on a copy, because `image` is still needed as the reference for the
            // mapping.
            PixImage left(image, true);
            ASSERT_TRUE(left.TurnLeft());
            ASSERT_EQ(left.Width(), size.height);
            ASSERT_EQ(left.Height(), size.width);
            for (int32_t y = 0; y < left.Height(); ++y) {
                for (int32_t x = 0; x < left.Width(); ++x) {
                    const RGBQUAD turned = left.ColorAt(x, y, false);
                    // New pixel (x, y) comes from old column y and old row height - 1 - x. For the
                    // 9 x 2 picture the new bottom left (0, 0) comes from (0, 1), the old top
                    // left.
                    const RGBQUAD old = image.ColorAt(y, size.height - 1 - x, false);
                    // ASSERT ends the test at the first wrong pixel instead of reporting thousands
                    // of them.
                    ASSERT_EQ(std::memcmp(&turned, &old, sizeof(old)), 0) << x << "," << y;
                }
            }
            // TurnLeft has just been verified pixel by pixel, so getting the starting picture back
            // also verifies the mapping of TurnRight.
            ASSERT_TRUE(left.TurnRight());
            EXPECT_EQ(readGrid(left), original);

            for (int i = 0; i < 4; ++i) {
                ASSERT_TRUE(image.TurnRight());
            }
            EXPECT_EQ(readGrid(image), original);
        }
    }
}

// A left turn of a picture of height h gives left = h - top, right = h - bottom, top = old right
// and bottom = old left. With h = 3, {1, 3, 3, 1} becomes {0, 3, 2, 1}. The empty box {4, 0, 0, 3}
// becomes {3, 0, 0, 4}, which is the empty box of the new 3 x 4 picture.
struct BoxTurn {
    const char* name;
    bool clockwise;
    RECT before;
    RECT after;
};

// Picture 4 x 3; boxes are left, top, right, bottom with bottom-up rows.
const BoxTurn kBoxTurns[] = {
    {"LeftSelection", false, {1, 3, 3, 1}, {0, 3, 2, 1}},
    {"RightSelection", true, {1, 3, 3, 1}, {1, 3, 3, 1}},
    {"LeftEmptyBoxStaysEmpty", false, {4, 0, 0, 3}, {3, 0, 0, 4}},
    {"RightEmptyBoxStaysEmpty", true, {4, 0, 0, 3}, {3, 0, 0, 4}},
};

TEST(PixImageTransform, SelectionPlaneAndBoxTurnWithThePicture)
{
    for (const BoxTurn& row : kBoxTurns) {
        SCOPED_TRACE(row.name);
        PixImage image(0);
        makePicture(image, kValues, 8, false);
        ASSERT_TRUE(image.CreateSelectionPlane());
        image.SelectionPlane()[0] = 7;  // bottom-left pixel
        // In the two selection rows the marked pixel lies outside this box, so plane and box are
        // checked independently of each other.
        image.Info().selectionBox = row.before;
        ASSERT_TRUE(row.clockwise ? image.TurnRight() : image.TurnLeft());
        const RECT& box = image.Info().selectionBox;
        EXPECT_EQ(box.left, row.after.left);
        EXPECT_EQ(box.top, row.after.top);
        EXPECT_EQ(box.right, row.after.right);
        EXPECT_EQ(box.bottom, row.after.bottom);
        ASSERT_NE(image.SelectionPlane(), nullptr);
        // The old bottom-left (value 9) moves to the new picture's pixel holding 9.
        int selected = 0;
        for (int32_t y = 0; y < image.Height(); ++y) {
            for (int32_t x = 0; x < image.Width(); ++x) {
                if (image.SelectionPlane()[y * image.Width() + x] != 0) {
                    ++selected;
                    // Value 9 occurs once in the grid, so its index 180 identifies the one pixel
                    // the mark may sit on.
                    EXPECT_EQ(image.IndexAt(x, y), storedAs(9, 8));
                }
            }
        }
        // Exactly one mark must remain; zero would mean the plane was cleared, more that bytes
        // were duplicated.
        EXPECT_EQ(selected, 1);
    }
}

TEST(PixImageTransform, CropRectanglesThatHoldNoPixelFailAndLeaveThePicture)
{
    // In order: no width, no height, wholly right of the picture, wholly above it and wholly left
    // of it. The last three have an area of their own but nothing is left once they are limited to
    // the picture.
    const RECT kEmpty[] = {{1, 0, 1, 2}, {0, 3, 4, 3}, {5, 0, 9, 2}, {0, -4, 4, -1}, {-3, 0, -1, 3}};
    for (const RECT& rect : kEmpty) {
        SCOPED_TRACE(testing::Message() << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom);
        PixImage image(0);
        makePicture(image, kValues, 24, false);
        const BYTE* before = image.Dib();
        EXPECT_FALSE(image.CropRect(rect.left, rect.top, rect.right, rect.bottom, nullptr));
        // The same buffer address shows that the bitmap was not even replaced by an equal one.
        EXPECT_EQ(image.Dib(), before);
        EXPECT_EQ(readGrid(image), storedAs(kValues, 24));
    }
}

TEST(PixImageTransform, CropIntoAnOutputLeavesTheSourceAndReplacesTheOutput)
{
    PixImage source(0);
    makePicture(source, kValues, 8, true);
    // Size, depth and type differ from the source, so anything left over from the old output would
    // show in the checks below.
    PixImage output(7, 7, 24, 4);
    ASSERT_TRUE(source.CropRect(1, 0, 3, 2, &output));
    EXPECT_EQ(readGrid(source), storedAs(kValues, 8));
    EXPECT_EQ(readGrid(output), storedAs(PixelGrid{{2, 3}, {6, 7}}, 8));
    EXPECT_EQ(readAlphaGrid(output), (PixelGrid{{2, 3}, {6, 7}}));
    EXPECT_EQ(output.BitCount(), 8u);
    EXPECT_EQ(output.SelectionPlane(), nullptr);
}

TEST(PixImageTransform, CropKeepsTheTopRowsOfTheDocumentedExample)
{
    // A 20 x 20 picture: (0, 0, 10, 10) is its top-left quarter, DIB rows 10 to 19.
    PixImage image(20, 20, 8, 1);
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            // Values above 255 wrap in the cast, and the expectations below wrap the same way: 19
            // * 20 + 9 = 389 is stored as 133. Keeping the wrong half would put 0 instead of 200
            // at (0, 0).
            image.PutPixelIndex(x, y, static_cast<BYTE>(y * 20 + x));
        }
    }
    ASSERT_TRUE(image.CropRect(0, 0, 10, 10, nullptr));
    ASSERT_EQ(image.Width(), 10);
    ASSERT_EQ(image.Height(), 10);
    EXPECT_EQ(image.IndexAt(0, 0), static_cast<BYTE>(10 * 20));
    EXPECT_EQ(image.IndexAt(9, 9), static_cast<BYTE>(19 * 20 + 9));
}

// On success depthAfter equals `to`, on refusal it equals `from`. Asking for the present depth
// counts as success.
struct Raise {
    uint32_t from;
    uint32_t to;
    bool result;
    uint32_t depthAfter;
};

const Raise kRaises[] = {
    {1, 4, true, 4}, {1, 8, true, 8}, {1, 24, true, 24}, {4, 8, true, 8}, {4, 24, true, 24},
    {8, 24, true, 24}, {24, 24, true, 24}, {8, 8, true, 8},
    // Lowering, and depths that do not exist.
    {8, 4, false, 8}, {24, 8, false, 24}, {4, 1, false, 4}, {8, 16, false, 8}, {4, 32, false, 4},
};

TEST(PixImageTransform, RaisingTheDepthKeepsEveryColour)
{
    for (const Raise& row : kRaises) {
        SCOPED_TRACE(testing::Message() << row.from << " -> " << row.to);
        PixImage image(0);
        makePicture(image, kValues, row.from, true);
        // The copy keeps the old depth and palette, so colours can be compared after the image
        // itself has been changed.
        PixImage before(image, true);
        EXPECT_EQ(image.RaiseBitDepth(row.to), row.result);
        EXPECT_EQ(image.BitCount(), row.depthAfter);
        ASSERT_EQ(image.Width(), 4);
        EXPECT_EQ(readAlphaGrid(image), kValues);
        for (int32_t y = 0; y < 3; ++y) {
            for (int32_t x = 0; x < 4; ++x) {
                // Colours are compared rather than indices, since a 24-bit picture has no index to
                // compare. The reserved byte is left out.
                const RGBQUAD now = image.ColorAt(x, y, true);
                const RGBQUAD was = before.ColorAt(x, y, true);
                EXPECT_EQ(now.rgbBlue, was.rgbBlue);
                EXPECT_EQ(now.rgbGreen, was.rgbGreen);
                EXPECT_EQ(now.rgbRed, was.rgbRed);
            }
        }
    }
}

TEST(PixImageTransform, RaisingToTrueColourTurnsTheTransparentIndexIntoItsColour)
{
    PixImage image(0);
    makePicture(image, kValues, 8, false);
    image.Info().transparentIndex = 2;
    ASSERT_TRUE(image.RaiseBitDepth(24));
    // The index is kept as it was; the colour is filled in beside it from palette entry 2, red 2,
    // green 255 - 2 and blue 2 * 7.
    EXPECT_EQ(image.Info().transparentIndex, 2);
    const RGBQUAD entry2{14, 253, 2, 0};  // blue, green, red
    EXPECT_EQ(std::memcmp(&image.Info().transparentColor, &entry2, sizeof(entry2)), 0);
}

TEST(PixImageTransform, RaisingToTrueColourMovesPaletteAlphaIntoAnAlphaPlane)
{
    PixImage image(2, 1, 4, 1);
    image.StorePaletteQuad(0, RGBQUAD{10, 20, 30, 0});
    image.StorePaletteQuad(1, RGBQUAD{40, 50, 60, 200});
    image.PutPixelIndex(0, 0, 0);
    image.PutPixelIndex(1, 0, 1);
    ASSERT_TRUE(image.RaiseBitDepth(24));
    // The picture had no alpha plane before. At 24 bits there are no palette entries left to hold
    // alpha, so each pixel takes the alpha of its entry, and 0 must not turn into the opaque 255.
    ASSERT_NE(image.AlphaPlane(), nullptr);
    EXPECT_EQ(image.AlphaAt(0, 0), 0);
    EXPECT_EQ(image.AlphaAt(1, 0), 200);
    EXPECT_EQ(image.ColorAt(1, 0, false).rgbRed, 60);
}

TEST(PixImageTransform, RaisingPastTheMemoryLimitFailsAndLeavesThePicture)
{
    // 20000 x 14000 at one bit is 35 MB; at eight bits 280 MB, over the limit.
    PixImage image(20000, 14000, 1, 1);
    ASSERT_TRUE(image.HasDib());
    // One marked pixel shows afterwards that the content survived, without reading back all 280
    // million pixels.
    image.PutPixelIndex(5, 5, 1);
    const BYTE* before = image.Dib();
    EXPECT_FALSE(image.RaiseBitDepth(8));
    EXPECT_STREQ(image.LastError(), "PIXIMAGE_MAX_MEMORY exceeded");
    EXPECT_EQ(image.Dib(), before);
    EXPECT_EQ(image.BitCount(), 1u);
    EXPECT_EQ(image.IndexAt(5, 5), 1);
}

// Unlike the quarter turns, which carry the selection along, these two keep the size and leave
// each selection byte at its position. The pixels below it do move: flip and mirror together
// amount to a half turn.
TEST(PixImageTransform, FlipAndMirrorLeaveTheSelectionPlaneAlone)
{
    PixImage image(0);
    makePicture(image, kValues, 24, false);
    ASSERT_TRUE(image.CreateSelectionPlane());
    image.SelectionPlane()[0] = 1;
    ASSERT_TRUE(image.FlipVertical());
    EXPECT_EQ(image.SelectionPlane()[0], 1);
    ASSERT_TRUE(image.MirrorHorizontal());
    ASSERT_NE(image.SelectionPlane(), nullptr);
    EXPECT_EQ(image.SelectionPlane()[0], 1);
    EXPECT_EQ(readGrid(image), storedAs(PixelGrid{{12, 11, 10, 9}, {8, 7, 6, 5}, {4, 3, 2, 1}}, 24));
}

TEST(PixImageTransform, MirroringAGhostIsRefusedAndTheOwnerKeepsItsPixels)
{
    // The owner is declared first and so destroyed last, after the ghost that refers to it.
    PixImage owner(0);
    makePicture(owner, kValues, 8, false);
    PixImage ghost(0);
    ghost.BecomeGhostOf(&owner);
    EXPECT_FALSE(ghost.MirrorHorizontal());
    EXPECT_FALSE(ghost.TurnLeft());
    EXPECT_EQ(readGrid(owner), storedAs(kValues, 8));
}

}  // namespace
