/*
 * Checks how palettes are stored, filled, searched and swapped, and how pixels follow when entries
 * change places. Values go in through the palette writers and are read back with LoadPaletteEntry,
 * comparing all four bytes. The order of arguments matters throughout: StorePaletteEntry takes
 * red, green, blue, whereas a quad lists blue first. The nearest-colour search keeps its last
 * answer, so whether the palette was changed through a writer or directly decides what it returns.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "image/core/pix_image.h"

namespace {

// Arguments follow the memory order of RGBQUAD, blue first, which is the reverse of
// StorePaletteEntry and the RGB macro.
RGBQUAD quad(BYTE blue, BYTE green, BYTE red, BYTE fourth = 0)
{
    return RGBQUAD{blue, green, red, fourth};
}

void expectQuad(const RGBQUAD& actual, BYTE blue, BYTE green, BYTE red, BYTE fourth)
{
    EXPECT_EQ(actual.rgbBlue, blue);
    EXPECT_EQ(actual.rgbGreen, green);
    EXPECT_EQ(actual.rgbRed, red);
    EXPECT_EQ(actual.rgbReserved, fourth);
}

TEST(PixImagePalette, EntriesAreStoredBlueGreenRed)
{
    PixImage image(2, 2, 4, 1);
    image.StorePaletteEntry(3, 10, 20, 30);
    expectQuad(image.LoadPaletteEntry(3), 30, 20, 10, 0);
    image.StorePaletteQuad(4, quad(1, 2, 3, 4));
    expectQuad(image.LoadPaletteEntry(4), 1, 2, 3, 4);
    // The palette begins right after the 40-byte header.
    EXPECT_EQ(image.PaletteAddress(), reinterpret_cast<RGBQUAD*>(image.Dib() + 40));

    // Past the palette: reads answer 0 and writes are ignored.
    image.StorePaletteEntry(16, 9, 9, 9);
    expectQuad(image.LoadPaletteEntry(16), 0, 0, 0, 0);
}

TEST(PixImagePalette, OperationsWithoutPaletteDoNothing)
{
    PixImage rgb(2, 2, 24, 1);
    PixImage empty(0);
    for (PixImage* image : {&rgb, &empty}) {
        EXPECT_EQ(image->PaletteAddress(), nullptr);
        image->StorePaletteEntry(0, 1, 2, 3);
        expectQuad(image->LoadPaletteEntry(0), 0, 0, 0, 0);
        image->FillGreyPalette();
        EXPECT_FALSE(image->HasGreyPalette());
        EXPECT_FALSE(image->PaletteCarriesAlpha());
        // Index 0 is the answer when there is nothing to search, so callers cannot tell it from a
        // real match on entry 0.
        EXPECT_EQ(image->FindNearestPaletteIndex(quad(1, 2, 3)), 0);
    }
}

TEST(PixImagePalette, BulkSettersStopAtThePaletteSize)
{
    // A 1-bit picture has two palette entries, so the third quad and the third triple below have
    // nowhere to go and are dropped.
    PixImage image(1, 1, 1, 1);
    const RGBQUAD quads[3] = {quad(1, 1, 1, 9), quad(2, 2, 2, 9), quad(3, 3, 3, 9)};
    image.SetPaletteFromQuads(quads, 3);
    expectQuad(image.LoadPaletteEntry(1), 2, 2, 2, 9);

    const BYTE triples[] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    image.SetPaletteFromTriples(triples, 3);
    // Triples are red, green, blue; the fourth byte is left alone.
    expectQuad(image.LoadPaletteEntry(0), 30, 20, 10, 9);
    expectQuad(image.LoadPaletteEntry(1), 60, 50, 40, 9);

    image.SetPaletteFromQuads(nullptr, 2);
    image.SetPaletteFromTriples(nullptr, 2);
    expectQuad(image.LoadPaletteEntry(1), 60, 50, 40, 9);
}

TEST(PixImagePalette, PlanesFallBackFromBlueToGreenToRed)
{
    PixImage image(1, 1, 4, 1);
    const BYTE red[] = {1, 2};
    const BYTE green[] = {3, 4};
    const BYTE blue[] = {5, 6};
    image.SetPaletteFromPlanes(2, red, green, blue);
    expectQuad(image.LoadPaletteEntry(1), 6, 4, 2, 0);
    // A missing blue plane takes its values from green, and with green missing as well both take
    // red, giving grey. Red is required: without it the last call leaves the earlier 2, 2, 2 in
    // place.
    image.SetPaletteFromPlanes(2, red, green, nullptr);
    expectQuad(image.LoadPaletteEntry(1), 4, 4, 2, 0);
    image.SetPaletteFromPlanes(2, red, nullptr, nullptr);
    expectQuad(image.LoadPaletteEntry(1), 2, 2, 2, 0);
    image.SetPaletteFromPlanes(2, nullptr, green, blue);
    expectQuad(image.LoadPaletteEntry(1), 2, 2, 2, 0);
}

TEST(PixImagePalette, GreyPaletteSpreadsLevelsEvenly)
{
    PixImage grey(1, 1, 8, 1);
    grey.FillGreyPalette();
    expectQuad(grey.LoadPaletteEntry(200), 200, 200, 200, 0);
    EXPECT_TRUE(grey.HasGreyPalette());
    // A difference of one step in a single channel of a single entry is enough to make the palette
    // count as not grey.
    grey.StorePaletteEntry(7, 7, 8, 7);
    EXPECT_FALSE(grey.HasGreyPalette());

    PixImage nibble(1, 1, 4, 1);
    nibble.FillGreyPalette();
    expectQuad(nibble.LoadPaletteEntry(15), 255, 255, 255, 0);
    // Sixteen levels spread over 0 to 255 lie 255 / 15 = 17 apart.
    expectQuad(nibble.LoadPaletteEntry(1), 17, 17, 17, 0);
}

TEST(PixImagePalette, UsedCountIsBoundedByTheDepth)
{
    struct Row {
        uint32_t bits;
        uint32_t count;
        DWORD important;
    };
    // A count above the palette size is cut to it at 1 and 4 bits: 5 becomes 2 and 20 becomes 16.
    // At 8 bits 257 is not cut to 256; the field reads 0, as it does for a count of 0.
    const Row rows[] = {{1, 5, 2}, {1, 1, 1}, {4, 20, 16}, {4, 9, 9}, {8, 200, 200}, {8, 0, 0}, {8, 257, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.bits << " bits, count " << row.count);
        PixImage image(1, 1, row.bits, 1);
        image.SetPaletteUsedCount(row.count);
        EXPECT_EQ(image.Header().biClrImportant, row.important);
    }
    PixImage rgb(1, 1, 24, 1);
    rgb.SetPaletteUsedCount(5);
    EXPECT_EQ(rgb.Header().biClrImportant, 0u);
}

TEST(PixImagePalette, CarriesAlphaWhenAnyFourthByteIsSet)
{
    PixImage image(1, 1, 4, 1);
    EXPECT_FALSE(image.PaletteCarriesAlpha());
    image.StorePaletteQuad(15, quad(0, 0, 0, 1));
    EXPECT_TRUE(image.PaletteCarriesAlpha());
}

TEST(PixImagePalette, ExchangeIndicesSwapsEntriesAndPixels)
{
    PixImage image(5, 2, 4, 1);
    image.StorePaletteEntry(2, 200, 0, 0);
    image.StorePaletteEntry(9, 0, 0, 200);
    const BYTE pattern[] = {2, 9, 3, 2, 9};
    for (int32_t x = 0; x < 5; ++x) {
        image.PutPixelIndex(x, 1, pattern[x]);
    }
    // Both the entries and the pixels that use them are exchanged, so the two changes cancel out
    // on screen. Index 3 takes no part and stays. At 4 bits the pixels share bytes, and the odd
    // width of 5 ends on half a byte.
    image.ExchangeIndices(2, 9);
    expectQuad(image.LoadPaletteEntry(2), 200, 0, 0, 0);
    expectQuad(image.LoadPaletteEntry(9), 0, 0, 200, 0);
    const BYTE expected[] = {9, 2, 3, 9, 2};
    for (int32_t x = 0; x < 5; ++x) {
        EXPECT_EQ(image.IndexAt(x, 1), expected[x]) << x;
        // The colour each pixel shows is unchanged.
        EXPECT_EQ(image.ColorAt(x, 1, false).rgbRed, pattern[x] == 2 ? 200 : 0) << x;
    }
}

TEST(PixImagePalette, SwapRedBlueAllTurnsPaletteAndPixels)
{
    PixImage paletted(1, 1, 8, 1);
    paletted.StorePaletteEntry(0, 1, 2, 3);
    paletted.SwapRedBlueAll();
    // The entry was stored as red 1, green 2, blue 3. After the swap blue is 1 and red is 3, while
    // green stays in the middle.
    expectQuad(paletted.LoadPaletteEntry(0), 1, 2, 3, 0);

    PixImage rgb(3, 2, 24, 1);
    rgb.PutPixelColor(2, 1, RGB(10, 20, 30));
    rgb.SwapRedBlueAll();
    expectQuad(rgb.ColorAt(2, 1, false), 10, 20, 30, 0);
}

TEST(PixImagePalette, SwapRedBlueTouchesWholePixelsOfOneRowOnly)
{
    PixImage rgb(2, 1, 24, 1);  // row of 6 pixel bytes, stride 8
    BYTE buffer[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // The buffer is longer than a row, but the swap stops after the 2 * 3 = 6 pixel bytes, so
    // neither the padding nor what follows it changes.
    rgb.SwapRedBlue(buffer, sizeof(buffer));
    const BYTE rowSwapped[10] = {3, 2, 1, 6, 5, 4, 7, 8, 9, 10};
    EXPECT_EQ(0, std::memcmp(buffer, rowSwapped, sizeof(buffer)));

    BYTE shortBuffer[5] = {1, 2, 3, 4, 5};
    // Four bytes hold one whole pixel and a third of the next. The incomplete pixel is left alone,
    // because swapping it would reach past the given length.
    rgb.SwapRedBlue(shortBuffer, 4);
    const BYTE shortSwapped[5] = {3, 2, 1, 4, 5};
    EXPECT_EQ(0, std::memcmp(shortBuffer, shortSwapped, sizeof(shortBuffer)));

    PixImage paletted(2, 1, 8, 1);
    BYTE untouched[3] = {1, 2, 3};
    paletted.SwapRedBlue(untouched, 3);
    EXPECT_EQ(untouched[0], 1);
}

TEST(PixImagePalette, NearestIndexPrefersTheFirstOfEqualEntriesAndCaches)
{
    PixImage image(1, 1, 4, 1);
    for (uint32_t i = 0; i < 16; ++i) {
        image.StorePaletteEntry(i, 255, 255, 255);
    }
    image.StorePaletteEntry(3, 100, 0, 0);
    image.StorePaletteEntry(7, 120, 0, 0);
    const RGBQUAD asked = quad(0, 0, 110);
    // Red 110 is equally far from 100 at entry 3 and 120 at entry 7, and the lower index wins.
    EXPECT_EQ(image.FindNearestPaletteIndex(asked), 3);

    // Changed behind the palette writers' back: the cache still answers.
    image.PaletteAddress()[3] = quad(255, 255, 255);
    EXPECT_EQ(image.FindNearestPaletteIndex(asked), 3);

    // A palette writer invalidates the cache.
    image.StorePaletteEntry(5, 255, 255, 255);
    // Entry 3 is white by now, so the fresh search finds 7. The write itself went to entry 5,
    // which shows that any entry written through StorePaletteEntry drops the cached answer, not
    // just the cached one.
    EXPECT_EQ(image.FindNearestPaletteIndex(asked), 7);

    image.StorePaletteEntry(12, 110, 0, 0);
    EXPECT_EQ(image.FindNearestPaletteIndex(asked), 12);
}

TEST(PixImagePalette, NearestIndexScansOnlyTheImportantEntries)
{
    PixImage image(1, 1, 8, 1);
    for (uint32_t i = 0; i < 256; ++i) {
        image.StorePaletteEntry(i, static_cast<BYTE>(i), 0, 0);
    }
    image.SetPaletteUsedCount(10);
    // The used count of 10 limits the search to entries 0 to 9. The closest red there is 9,
    // although entry 200 would match exactly.
    EXPECT_EQ(image.FindNearestPaletteIndex(quad(0, 0, 200)), 9);
}

TEST(PixImagePalette, TransparentColourComesFromThePaletteBelow24Bits)
{
    PixImage paletted(1, 1, 8, 1);
    paletted.StorePaletteEntry(4, 9, 8, 7);
    paletted.Info().transparentColor = quad(1, 1, 1);
    // The transparent index is still -1 here, so the stored colour is used even for a paletted
    // picture.
    expectQuad(paletted.GetTransparentColor(), 1, 1, 1, 0);
    paletted.Info().transparentIndex = 4;
    expectQuad(paletted.GetTransparentColor(), 7, 8, 9, 0);

    PixImage rgb(1, 1, 24, 1);
    rgb.Info().transparentIndex = 4;
    rgb.Info().transparentColor = quad(5, 6, 7, 8);
    // At 24 bits there is no palette to look in, so the index 4 is ignored and the stored colour
    // comes back with its fourth byte.
    expectQuad(rgb.GetTransparentColor(), 5, 6, 7, 8);
}

}  // namespace
