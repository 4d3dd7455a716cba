// WMF and EMF: metafiles recorded here with GDI's own calls (shapes, text, a
// bitmap), decoded through PixImage and compared with GDI's own playback into
// a DIB in the same test; the size rules, broken files and mutation runs; the
// records' object indexes, the glyph bound of text records and the playback's
// budget by file size and picture; what a record draws, taken to device pixels, and
// the records refused for drawing far beyond the picture.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/metafile/metafile_device_reach.h"
#include "image/metafile/metafile_framing.h"
#include "image/metafile/metafile_playback.h"
#include "image/metafile/metafile_text_bound.h"
#include "image/metafile/pix_image_wmf.h"
#include "support/decode_verdict.h"
#include "support/emf_builder.h"
#include "support/little_endian.h"
#include "support/mutation_runs.h"
#include "support/png_fixtures.h"
#include "support/picture_compare.h"
#include "support/memory_canvas.h"
#include "utility/scoped_resource.h"

namespace {

using namespace image_test;

// The type number handed to decodeBytes for both WMF and EMF bytes; a decoded picture has to
// answer the same number from TypeId.
constexpr uint32_t kWmf = 10;
// A stock object's number as records carry it.
constexpr uint32_t kStockBlackBrush = 0x80000000u | BLACK_BRUSH;

// Shapes, text and a small bitmap, drawn into whatever device records them.
void drawScene(HDC dc)
{
    // The scene is about 200 x 120 units, the size recordWindows sets as its window extent.
    // Expected sizes and painted shares elsewhere rest on these coordinates, so moving a shape can
    // change them.
    utility::ScopedGdiObject red(CreateSolidBrush(RGB(220, 30, 40)));
    utility::ScopedGdiObject blue(CreateSolidBrush(RGB(20, 60, 200)));
    utility::ScopedGdiObject pen(CreatePen(PS_SOLID, 3, RGB(0, 128, 0)));
    HGDIOBJ oldBrush = SelectObject(dc, red.get());
    HGDIOBJ oldPen = SelectObject(dc, pen.get());
    Rectangle(dc, 10, 10, 120, 70);
    SelectObject(dc, blue.get());
    Ellipse(dc, 90, 40, 190, 110);
    // The diagonal runs from corner to corner. It stretches the bounds that GDI gathers while
    // recording an EMF over nearly the whole scene, and those bounds decide the decoded size.
    MoveToEx(dc, 0, 119, nullptr);
    LineTo(dc, 199, 0);
    // Without this, GDI would also fill the text's character cells with the background colour.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(10, 10, 10));
    TextOutW(dc, 20, 80, L"Vantor", 6);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = 4;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    // 4 x 4 pixels of 4 bytes each are 64 bytes. The height is positive, so the rows run
    // bottom-up, which makes no difference here because all four rows are alike.
    info.bmiHeader.biSizeImage = 64;
    uint32_t pixels[16];
    for (int i = 0; i < 16; ++i) {
        // With 4 pixels a row, an even index is also an even column, so the bitmap is made of
        // vertical stripes. A 32-bit DIB holds its colours as 0x00RRGGBB, the reverse of a
        // COLORREF.
        pixels[i] = (i % 2 == 0) ? 0x00FFD700 : 0x00008080;
    }
    StretchDIBits(dc, 150, 5, 40, 30, 0, 0, 4, 4, pixels, &info, DIB_RGB_COLORS, SRCCOPY);
    // The old brush and pen go back in before the scoped ones reach the end of their lives: a GDI
    // object must not be deleted while it is selected into a device context.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

// Ends the recording and answers the file's bytes.
std::string closeRecording(HDC recorder)
{
    // Closing ends the recorder's life as a device context, so callers must not draw with it or
    // close it again afterwards.
    HENHMETAFILE metafile = CloseEnhMetaFile(recorder);
    // With a null buffer GDI only answers the size it needs; the second call then fills a string
    // of exactly that size.
    const UINT size = GetEnhMetaFileBits(metafile, 0, nullptr);
    std::string bytes(size, '\0');
    GetEnhMetaFileBits(metafile, size, reinterpret_cast<BYTE*>(&bytes[0]));
    // The bytes are a copy by now, so the handle can go.
    DeleteEnhMetaFile(metafile);
    return bytes;
}

// Given neither a file nor a frame rectangle, GDI records in memory and takes bounds and frame
// from what is drawn, here from drawScene's shapes.
std::string recordEnhanced()
{
    HDC recorder = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    drawScene(recorder);
    return closeRecording(recorder);
}

// Answers a bare WMF, starting at its own 18-byte header. Tests that expect it to decode put a
// placeableHeader in front, since the bare form is refused.
std::string recordWindows()
{
    HDC recorder = CreateMetaFileW(nullptr);
    // A bare WMF doesn't say how large its drawing is. Recording the window origin and extent lets
    // a player stretch the 200 x 120 units over whatever box it is given.
    SetWindowOrgEx(recorder, 0, 0, nullptr);
    SetWindowExtEx(recorder, 200, 120, nullptr);
    drawScene(recorder);
    HMETAFILE metafile = CloseMetaFile(recorder);
    const UINT size = GetMetaFileBitsEx(metafile, 0, nullptr);
    std::string bytes(size, '\0');
    GetMetaFileBitsEx(metafile, size, &bytes[0]);
    DeleteMetaFile(metafile);
    return bytes;
}

// Builds the 22 bytes that go before a bare WMF: 20 bytes of fields, then a checksum that is the
// XOR of the ten 16-bit words before it. For the box 0, 0, 400, 240 at 720 units per inch that is
// 0xCDD7 ^ 0x9AC6 ^ 0x0190 ^ 0x00F0 ^ 0x02D0 = 0x54A1. A checksumChange other than 0 makes the sum
// wrong on purpose and leaves the fields as they were.
std::string placeableHeader(int16_t left, int16_t top, int16_t right, int16_t bottom, uint16_t unitsPerInch,
                            int checksumChange = 0)
{
    std::string header = le32(0x9AC6CDD7) + le16(0) + le16(static_cast<uint16_t>(left)) +
                         le16(static_cast<uint16_t>(top)) + le16(static_cast<uint16_t>(right)) +
                         le16(static_cast<uint16_t>(bottom)) + le16(unitsPerInch) + le32(0);
    uint16_t sum = 0;
    for (size_t i = 0; i < header.size(); i += 2) {
        // The low byte comes first. The casts to uint8_t matter because char may be signed, and a
        // byte such as 0x9A would otherwise spread its sign over the upper bits.
        sum ^= static_cast<uint16_t>(static_cast<uint8_t>(header[i]) | (static_cast<uint8_t>(header[i + 1]) << 8));
    }
    return header + le16(static_cast<uint16_t>(sum + checksumChange));
}

uint32_t windowColour()
{
    // A COLORREF holds blue in its high byte and red in its low one. The channels are repacked as
    // 0x00RRGGBB so that the result compares directly with pixels packed the same way.
    const COLORREF c = GetSysColor(COLOR_WINDOW);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// The pixels that are not the window background.
size_t pixelsPainted(const PixImage& image)
{
    // The picture comes as four bytes a pixel in the order red, green, blue, alpha; the alpha byte
    // takes no part in the count.
    const ReferencePicture ours = pictureOf(image);
    size_t painted = 0;
    for (size_t i = 0; i < ours.rgba.size(); i += 4) {
        // A pixel drawn in exactly the window colour counts as unpainted, so the total is a lower
        // bound, and the tests ask only for a minimum.
        painted += static_cast<uint32_t>((ours.rgba[i] << 16) | (ours.rgba[i + 1] << 8) | ours.rgba[i + 2]) != windowColour() ? 1 : 0;
    }
    return painted;
}

// GDI's own playback of the metafile into a 32-bit DIB of the same size on
// the window background, compared pixel by pixel with the decoded picture.
size_t pixelsDifferingFromGdi(const PixImage& image, HENHMETAFILE metafile)
{
    // The canvas starts out in the same window colour the decoder paints under a metafile, so
    // parts the records leave alone agree as well.
    MemoryCanvas canvas(image.Width(), image.Height(), windowColour());
    EXPECT_TRUE(canvas.ready());
    // GDI stretches the metafile's frame over this rectangle. Taking it from the decoded size
    // gives both playbacks the same scale.
    const RECT area{0, 0, image.Width(), image.Height()};
    PlayEnhMetaFile(canvas.dc(), metafile, &area);
    const ReferencePicture ours = pictureOf(image);
    size_t differing = 0;
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            // Rows lie one after another at four bytes a pixel. The cast comes before the
            // multiplication so that the index is worked out in size_t.
            const uint8_t* p = &ours.rgba[(static_cast<size_t>(y) * image.Width() + x) * 4];
            const uint32_t colour = (p[0] << 16) | (p[1] << 8) | p[2];
            // There is no tolerance: a difference of one step in one channel counts as a whole
            // pixel.
            differing += colour != canvas.pixel(x, y) ? 1 : 0;
        }
    }
    return differing;
}

// A placeable WMF gives its size in inches, so its size in pixels depends on the screen of the
// machine running the tests. Expectations are computed from this instead of assuming 96.
int screenDpi(int index)
{
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, index);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// Decodes a recorded EMF, then rebuilds a metafile handle from the same bytes so that GDI can play
// it as the reference.
TEST(PixImageWmf, EnhancedMetafileMatchesGdisPlayback)
{
    const std::string bytes = recordEnhanced();
    PixImage image;
    ASSERT_TRUE(decodeBytes(image, bytes, kWmf)) << image.LastError();
    ENHMETAHEADER header{};
    HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()),
                                               reinterpret_cast<const BYTE*>(bytes.data()));
    ASSERT_NE(metafile, nullptr);
    GetEnhMetaFileHeader(metafile, sizeof(header), &header);
    // The width is right minus left, with nothing added for the last column: bounds from 0 to 199
    // give 199 pixels.
    EXPECT_EQ(image.Width(), header.rclBounds.right - header.rclBounds.left);
    EXPECT_EQ(image.Height(), header.rclBounds.bottom - header.rclBounds.top);
    EXPECT_EQ(image.TypeId(), kWmf);
    EXPECT_EQ(image.BitCount(), 24u);
    EXPECT_EQ(pixelsDifferingFromGdi(image, metafile), 0u);
    DeleteEnhMetaFile(metafile);
    std::printf("EMF: %dx%d picture compared with GDI's playback\n", image.Width(), image.Height());
}

TEST(PixImageWmf, PlaceableMetafileMatchesGdisPlaybackAtTheHeadersSize)
{
    const std::string wmf = recordWindows();
    const std::string file = placeableHeader(0, 0, 400, 240, 720) + wmf;
    PixImage image;
    ASSERT_TRUE(decodeBytes(image, file, kWmf)) << image.LastError();
    // Adding half of 720 before dividing rounds to the nearest pixel. At 96 dpi the width is
    // (38400 + 360) / 720 = 53 and the height (23040 + 360) / 720 = 32.
    EXPECT_EQ(image.Width(), (400 * screenDpi(LOGPIXELSX) + 360) / 720);
    EXPECT_EQ(image.Height(), (240 * screenDpi(LOGPIXELSY) + 360) / 720);

    // Converted at the box's own size, in 0.01 mm.
    HDC screen = GetDC(nullptr);
    // An inch is 2540 hundredths of a millimetre, so the box is 1411 x 846 after integer division.
    // The handle field stays null because the bits are passed separately.
    METAFILEPICT picture{MM_ANISOTROPIC, 400 * 2540 / 720, 240 * 2540 / 720, nullptr};
    HENHMETAFILE metafile = SetWinMetaFileBits(static_cast<UINT>(wmf.size()),
                                               reinterpret_cast<const BYTE*>(wmf.data()), screen, &picture);
    ReleaseDC(nullptr, screen);
    ASSERT_NE(metafile, nullptr);
    // Zero differences would also come out if both playbacks drew nothing, so the count of painted
    // pixels below is needed as well.
    EXPECT_EQ(pixelsDifferingFromGdi(image, metafile), 0u);
    DeleteEnhMetaFile(metafile);
    // Something was drawn: the picture is not all background.
    EXPECT_GT(pixelsPainted(image), static_cast<size_t>(image.Width()) * image.Height() / 10);
}

// Fills only the left quarter of the picture, then looks at one pixel inside the fill and one well
// outside it.
TEST(PixImageWmf, UnpaintedPartsKeepTheWindowBackground)
{
    HDC recorder = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    utility::ScopedGdiObject brush(CreateSolidBrush(RGB(0, 0, 255)));
    RECT left{0, 0, 20, 40};
    FillRect(recorder, &left, static_cast<HBRUSH>(brush.get()));
    // LineTo leaves out its end point, so this draws a single pixel at (79, 39). It widens the
    // bounds to about 80 x 40 while leaving the middle unpainted.
    MoveToEx(recorder, 79, 39, nullptr);
    LineTo(recorder, 80, 40);
    const std::string bytes = closeRecording(recorder);

    PixImage image;
    ASSERT_TRUE(decodeBytes(image, bytes, kWmf)) << image.LastError();
    // An ASSERT and not an EXPECT, because the pixel at column 50 is read below and has to exist.
    ASSERT_GE(image.Width(), 60);
    const ReferencePicture ours = pictureOf(image);
    const uint8_t* farPixel = &ours.rgba[(static_cast<size_t>(image.Height() / 2) * image.Width() + 50) * 4];
    EXPECT_EQ(static_cast<uint32_t>((farPixel[0] << 16) | (farPixel[1] << 8) | farPixel[2]), windowColour());
    const uint8_t* nearPixel = &ours.rgba[(static_cast<size_t>(image.Height() / 2) * image.Width() + 5) * 4];
    EXPECT_EQ(static_cast<uint32_t>((nearPixel[0] << 16) | (nearPixel[1] << 8) | nearPixel[2]), 0x0000FFu);
}

// At 96 dpi, 30000 units at 360 per inch are 8000 pixels, twice the 4000 a full decode is clamped
// to. A clamped answer would therefore fail the width check.
TEST(PixImageWmf, HeaderOnlyReadGivesTheSizeBeforeTheClamp)
{
    const std::string file = placeableHeader(0, 0, 30000, 7500, 360) + recordWindows();
    PixImage image;
    // With -1 here the decode stops once the dimensions are known. It must be set before decoding.
    image.Info().escapeCode = -1;
    ASSERT_TRUE(decodeBytes(image, file, kWmf));
    EXPECT_EQ(image.Width(), (30000 * screenDpi(LOGPIXELSX) + 180) / 360);
    EXPECT_EQ(image.TypeId(), kWmf);
    // The call succeeds and still leaves a text in LastError, so a non-empty text alone doesn't
    // mean failure.
    EXPECT_STREQ(image.LastError(), "output dimensions returned");
    EXPECT_FALSE(image.HasDib());
}

TEST(PixImageWmf, LargeMetafilesAreClampedTo4000Pixels)
{
    struct Row {
        int32_t width, height, clampedWidth, clampedHeight;
    };
    const std::vector<Row> rows = {
        {8000, 2000, 4000, 1000}, {3000, 6000, 2000, 4000}, {4000, 4000, 4000, 4000}, {9000, 9000, 4000, 4000},
        {100, 50, 100, 50}};
    for (const Row& row : rows) {
        int32_t width = row.width;
        int32_t height = row.height;
        // Works in place on both values. The longer side comes down to 4000 and the other shrinks
        // by the same factor, so 3000 x 6000 becomes 2000 x 4000; a picture already within the
        // limit stays as it is.
        PixImageWMF::ClampSize(width, height);
        EXPECT_EQ(width, row.clampedWidth);
        EXPECT_EQ(height, row.clampedHeight);
    }
    // 8000 x 2000 pixels at 96 dpi: a real decode comes out 4000 x 1000.
    const int dpi = screenDpi(LOGPIXELSX);
    // With the screen's own dpi as units per inch, one unit is one pixel across, so the box is
    // 8000 pixels wide on any screen.
    const std::string file = placeableHeader(0, 0, 8000, 2000, static_cast<uint16_t>(dpi)) + recordWindows();
    PixImage image;
    ASSERT_TRUE(decodeBytes(image, file, kWmf)) << image.LastError();
    EXPECT_EQ(image.Width(), 4000);
    // The units were chosen from the horizontal dpi; this factor covers a screen whose vertical
    // dpi differs.
    EXPECT_EQ(image.Height(), 1000 * screenDpi(LOGPIXELSY) / dpi);
}

TEST(PixImageWmf, PlaceableHeaderChecks)
{
    PixImageWMF::PlaceableHeader header{0x9AC6CDD7, 0, 0, 0, 400, 300, 720, 0, 0};
    uint16_t sum = 0;
    // Only the words that aren't zero are listed, since a zero leaves an XOR unchanged. The key
    // contributes its two halves.
    for (uint16_t word : {uint16_t(0xCDD7), uint16_t(0x9AC6), uint16_t(400), uint16_t(300), uint16_t(720)}) {
        sum ^= word;
    }
    header.checksum = sum;
    EXPECT_TRUE(PixImageWMF::CheckPlaceableHeader(header));
    PixImageWMF::PlaceableHeader wrongSum = header;
    wrongSum.checksum ^= 1;
    EXPECT_FALSE(PixImageWMF::CheckPlaceableHeader(wrongSum));
    for (uint16_t units : {0, 2541}) {
        PixImageWMF::PlaceableHeader wrongUnits = header;
        // XOR takes the old units out of the sum and puts the new ones in. The checksum stays
        // right, so only the range of the units can cause the refusal. For 0 units the sum goes
        // from 0x557D to 0x57AD.
        wrongUnits.checksum = static_cast<uint16_t>(header.checksum ^ header.unitsPerInch ^ units);
        wrongUnits.unitsPerInch = units;
        EXPECT_FALSE(PixImageWMF::CheckPlaceableHeader(wrongUnits));
    }
}

// Each broken file starts from a good recording with one thing changed, so the reason for the
// refusal is known. Files with a broken structure answer "corrupted WMF"; whole files whose box
// has no positive width answer "empty WMF". EMF files get the same two messages.
TEST(PixImageWmf, BrokenFilesFailWithTheirMessage)
{
    const std::string wmf = recordWindows();
    const std::string emf = recordEnhanced();
    std::string wmfLyingRecord = wmf;
    // The WMF header is 18 bytes long, and the record after it begins with its size.
    wmfLyingRecord.replace(18, 4, le32(0x00FFFFFF));  // the first record's size in words
    std::string wmfLyingSize = wmf;
    wmfLyingSize.replace(6, 4, le32(0x0FFFFFFF));  // the whole metafile's size in words
    std::string emfLyingRecord = emf;
    // The header record carries its own length at offset 4. Two of the four bytes are enough, as
    // the header is far shorter than 64 KB.
    const uint32_t headerBytes = static_cast<uint8_t>(emf[4]) | (static_cast<uint8_t>(emf[5]) << 8);
    // Offset 4 of the record after the header is its size. 0x7FFFFFF0 is a multiple of 4, so it
    // passes an alignment check and has to be caught by comparing it with the bytes left.
    emfLyingRecord.replace(headerBytes + 4, 4, le32(0x7FFFFFF0));
    std::string emfOddRecord = emf;
    // Six is not a multiple of 4, and also less than the 8 bytes that a record's type and size
    // take up.
    emfOddRecord.replace(headerBytes + 4, 4, le32(6));
    std::string emfLyingPalette = emf;
    emfLyingPalette.replace(68, 4, le32(0x3C000000));  // nPalEntries: 15 GB of palette in a few KB
    const RECT box{0, 0, 20, 20};
    // A frame is in hundredths of a millimetre: 20 pixels at 96 per inch are 20 * 2540 / 96 = 529.
    const RECT boxFrame{0, 0, 529, 529};
    // The file has a good brush in slot 1 of its table, so the stock number in the region record
    // is the only thing to refuse.
    const std::string emfFillWithStockBrush = emfFile(
        box, boxFrame, 2, {emfCreateBrush(1, RGB(0, 0, 255)), emfRegionWithBrush(EMR_FILLRGN, kStockBlackBrush, box)});
    const std::string emfFrameWithStockBrush = emfFile(
        box, boxFrame, 2, {emfCreateBrush(1, RGB(0, 0, 255)), emfRegionWithBrush(EMR_FRAMERGN, kStockBlackBrush, box)});
    std::string emfEmpty = emf;
    emfEmpty.replace(8, 16, le32(10) + le32(10) + le32(10) + le32(50));  // rclBounds 0 wide

    struct Broken {
        std::string name;
        std::string bytes;
        const char* message;
    };
    // The WMF cut to 60 bytes keeps both headers, 22 and 18 bytes, and ends 20 bytes into its
    // records.
    const std::vector<Broken> rows = {
        {"empty", "", "corrupted WMF"},
        {"plain WMF without a placeable header", wmf, "corrupted WMF"},
        {"placeable header with a wrong checksum", placeableHeader(0, 0, 400, 240, 720, 1) + wmf, "corrupted WMF"},
        {"placeable header with 0 units per inch", placeableHeader(0, 0, 400, 240, 0) + wmf, "corrupted WMF"},
        {"placeable header with 2541 units per inch", placeableHeader(0, 0, 400, 240, 2541) + wmf, "corrupted WMF"},
        {"placeable header only", placeableHeader(0, 0, 400, 240, 720), "corrupted WMF"},
        {"placeable WMF cut", (placeableHeader(0, 0, 400, 240, 720) + wmf).substr(0, 60), "corrupted WMF"},
        {"WMF record with a lying size", placeableHeader(0, 0, 400, 240, 720) + wmfLyingRecord, "corrupted WMF"},
        {"WMF claiming more than the file", placeableHeader(0, 0, 400, 240, 720) + wmfLyingSize, "corrupted WMF"},
        {"placeable box of zero width", placeableHeader(100, 0, 100, 240, 720) + wmf, "empty WMF"},
        {"placeable box drawn backwards", placeableHeader(400, 0, 0, 240, 720) + wmf, "empty WMF"},
        {"EMF cut in its header", emf.substr(0, 50), "corrupted WMF"},
        {"EMF cut in its records", emf.substr(0, emf.size() - 30), "corrupted WMF"},
        {"EMF record with a lying size", emfLyingRecord, "corrupted WMF"},
        {"EMF record size not a multiple of 4", emfOddRecord, "corrupted WMF"},
        {"EMF bounds of zero width", emfEmpty, "empty WMF"},
        {"EMF header with more palette entries than the file", emfLyingPalette, "corrupted WMF"},
        {"EMF filling a region with a stock brush", emfFillWithStockBrush, "corrupted WMF"},
        {"EMF framing a region with a stock brush", emfFrameWithStockBrush, "corrupted WMF"},
    };
    for (const Broken& row : rows) {
        SCOPED_TRACE(row.name);
        // A new image for each row, so that a message left by the row before can't pass for this
        // one's.
        PixImage image;
        expectDecodeVerdict(image, row.bytes, kWmf, row.message);
    }
}

// Repeats one cheap record many times: the file stays small while the work of drawing it grows
// with the number of fills.
TEST(PixImageWmf, RecordsThatWouldTakeTooLongToDrawAreRefused)
{
    struct Row {
        const char* name;
        int fills;
        bool decodes;
    };
    // Each record fills the whole 4000 x 4000 picture; 40,000 of them
    // (under 1 MB) would keep the player busy for minutes.
    const Row rows[] = {
        {"5 full fills", 5, true},
        {"40000 full fills", 40000, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HDC recorder = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
        utility::ScopedGdiObject brush(CreateSolidBrush(RGB(200, 10, 10)));
        SelectObject(recorder, brush.get());
        for (int i = 0; i < row.fills; ++i) {
            Rectangle(recorder, 0, 0, 4000, 4000);
        }
        const std::string bytes = closeRecording(recorder);
        // Below 1 MiB the file's size earns no more than the basic half second. The 16 million
        // pixels add 3.2 seconds at 200 ns each, so about 3.7 seconds is the whole budget.
        ASSERT_LT(bytes.size(), 1024u * 1024u);

        PixImage image;
        EXPECT_EQ(decodeBytes(image, bytes, kWmf), row.decodes) << image.LastError();
        if (row.decodes) {
            // One less than 4000 is allowed because the size is right minus left of the recorded
            // bounds.
            EXPECT_GE(image.Width(), 3999);
            const RGBQUAD centre = image.ColorAt(image.Width() / 2, image.Height() / 2, false);
            EXPECT_EQ(centre.rgbRed, 200);
            EXPECT_EQ(centre.rgbBlue, 10);
        } else {
            EXPECT_STREQ(image.LastError(), "WMF takes too long to draw");
            // The fills played before time ran out must not be left behind as a half-drawn
            // picture.
            EXPECT_FALSE(image.HasDib());
        }
    }
}

// Reaches the same 40000 pixel glyphs by three routes: the font's own height, a world transform
// and a mapping, the last two as 400 * 100. A bound that looked at the font height alone would
// miss two of them.
TEST(PixImageWmf, TextOfAbsurdSizeIsDrawnWithItsGlyphsBounded)
{
    struct Row {
        const char* name;
        std::vector<std::string> scaling;
        int32_t fontHeight;
    };
    // Eight glyphs 40000 device pixels tall: whole, they would take a
    // gigabyte and many seconds to rasterise inside one record.
    const std::vector<Row> rows = {
        {"font 40000 units tall", {}, -40000},
        {"font 400 units tall under a world transform of 100", {emfWorldScale(100)}, -400},
        {"font 400 units tall under a mapping of 100", emfMappingScale(100), -400},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The scaling records come first so that it is already in force when the font is selected
        // and the text drawn.
        std::vector<std::string> records = row.scaling;
        records.push_back(emfCreateFont(1, row.fontHeight, L"Arial"));
        records.push_back(emfSelectObject(1));
        records.push_back(emfTextOut(0, 0, L"WWWWWWWW"));
        const std::string file = emfFile(RECT{0, 0, 400, 400}, RECT{0, 0, 10000, 10000}, 2, records);

        PixImage image;
        ASSERT_TRUE(decodeBytes(image, file, kWmf)) << image.LastError();
        EXPECT_EQ(image.Width(), 400);
        // Still drawn, only smaller.
        EXPECT_GT(pixelsPainted(image), 400u * 400u / 100);
    }
}

TEST(PixImageWmf, LargeDrawingsGetTimeToDrawByTheirSize)
{
    // A map of 12000 filled polygons of 50 corners: some megabytes of
    // records that take the player longer than the half second a small file
    // gets, but not longer than their size allows.
    HDC recorder = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    std::vector<utility::ScopedGdiObject> brushes;
    for (int i = 0; i < 16; ++i) {
        brushes.emplace_back(CreateSolidBrush(RGB(i * 15, 255 - i * 15, (i * 40) % 256)));
    }
    HGDIOBJ previous = SelectObject(recorder, brushes[0].get());
    // Covers 2000 x 1500 units at the start, so neither the width nor the painted share checked at
    // the end depends on where the polygons fall.
    Rectangle(recorder, 0, 0, 2000, 1500);
    // A fixed start value gives the same drawing on each run, so the file's size and its drawing
    // work don't vary.
    uint32_t random = 12345;
    const auto next = [&random](int range) {
        random = random * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a short cycle, so the lowest eight are
        // dropped before the remainder is taken.
        return static_cast<LONG>((random >> 8) % static_cast<uint32_t>(range));
    };
    std::vector<POINT> corners(50);
    for (int shape = 0; shape < 12000; ++shape) {
        SelectObject(recorder, brushes[shape % brushes.size()].get());
        const LONG x = next(2000);
        const LONG y = next(1500);
        for (POINT& corner : corners) {
            // Corners lie from 100 units before the shape's centre to 99 after it, so shapes near
            // an edge reach past the first rectangle and widen the bounds a little.
            corner = POINT{x + next(200) - 100, y + next(200) - 100};
        }
        Polygon(recorder, corners.data(), static_cast<int>(corners.size()));
    }
    // The recorder lets go of the last brush before the vector that owns it is destroyed.
    SelectObject(recorder, previous);
    const std::string bytes = closeRecording(recorder);
    // Even at 4 bytes a corner, 12000 * 50 corners are 2,400,000 bytes, more than the 2,097,152
    // asked for here. From that size on the bytes' part of the budget is at least 4.5 seconds.
    ASSERT_GT(bytes.size(), 2u * 1024 * 1024);

    PixImage image;
    ASSERT_TRUE(decodeBytes(image, bytes, kWmf)) << image.LastError();
    EXPECT_GE(image.Width(), 2000);
    EXPECT_GT(pixelsPainted(image), static_cast<size_t>(image.Width()) * image.Height() / 2);
}

// A recording of an ellipse whose header says the reference screen is
// `millimetresTall` mm tall: its frame, taken to pixels with that, becomes a
// sliver that the player stretches over the whole picture.
std::string recordEllipseOnAScreenOfHeight(int32_t millimetresTall)
{
    HDC recorder = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    Ellipse(recorder, 10, 10, 90, 60);
    std::string bytes = closeRecording(recorder);
    // szlMillimeters holds the width and then the height, so the height lies one LONG further on.
    // Only these four bytes change; the records and the frame stay as recorded.
    bytes.replace(offsetof(ENHMETAHEADER, szlMillimeters) + sizeof(LONG), 4, le32(static_cast<uint32_t>(millimetresTall)));
    return bytes;
}

// The coordinates in these records look moderate or the header looks plausible; only the mapping
// to the device makes the shapes enormous. Each must be refused by working out its device box,
// with its own message and no picture kept.
TEST(PixImageWmf, ShapesHugeOnlyOnTheDeviceAreRefusedBeforeTheyDraw)
{
    // A 19 x 9 picture from a 1024 x 768 screen 270 x 203 mm large; the
    // mapping below makes a logical unit 1024 x 768 device pixels, so a box
    // 131072 units tall is a hundred million pixels tall on the device.
    const EmfDevice screen{{1024, 768}, {270, 203}};
    const RECT bounds{0, 0, 19, 9};
    // The frame matches the bounds on this screen: 502 * 1024 / 27000 is about 19 pixels and 237 *
    // 768 / 20300 about 9.
    const RECT frame{0, 0, 502, 237};
    const RECT tallBox{0, 131072, 19, 9};
    // The window extent is left at its default of 1 x 1, so the viewport extent alone sets the
    // scale. The mapping mode has to come first, because GDI ignores extents in the fixed modes.
    const auto mapped = [&](const std::string& shape) {
        return emfFile(bounds, frame, 1,
                       {emfRecord(EMR_SETMAPMODE, le32(MM_ANISOTROPIC)),
                        emfRecord(EMR_SETVIEWPORTEXTEX, le32(1024) + le32(768)), shape},
                       screen);
    };
    // Takes (x, y) to 0.7071 * (x - y) and 0.7071 * (x + y). In the row that uses it, the box's
    // corners (0, -90000) and (90000, 0) land 63639 pixels out on each axis, but (90000, -90000)
    // lands at x = 127278.
    const XFORM eighthTurn{0.7071f, 0.7071f, -0.7071f, 0.7071f, 0, 0};
    struct Row {
        const char* name;
        std::string file;
    };
    const std::vector<Row> rows = {
        {"arc under an anisotropic mapping", mapped(emfArc(EMR_ARC, tallBox, POINT{0, 0}, POINT{19, 9}))},
        {"pie under an anisotropic mapping", mapped(emfArc(EMR_PIE, tallBox, POINT{0, 0}, POINT{19, 9}))},
        {"chord under an anisotropic mapping", mapped(emfArc(EMR_CHORD, tallBox, POINT{0, 0}, POINT{19, 9}))},
        {"ellipse under an anisotropic mapping", mapped(emfBox(EMR_ELLIPSE, tallBox))},
        {"polygon under an anisotropic mapping", mapped(emfPoints16(EMR_POLYGON16, {{0, 0}, {19, 32767}, {0, 9}}))},
        {"Bézier under an anisotropic mapping",
         mapped(emfPoints16(EMR_POLYBEZIER16, {{0, 0}, {19, 32767}, {-19, 32767}, {0, 9}}))},
        {"ellipse under a world transform of a million",
         emfFile(bounds, frame, 1, {emfWorldScale(1e6f), emfBox(EMR_ELLIPSE, RECT{0, 0, 19, 9})}, screen)},
        {"ellipse far only through a corner the rotation brings out",
         emfFile(bounds, frame, 1, {emfWorldTransform(eighthTurn), emfBox(EMR_ELLIPSE, RECT{0, -90000, 90000, 0})},
                 screen)},
        {"recorded ellipse on a screen said to be 268 km tall", recordEllipseOnAScreenOfHeight(0x10000000)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PixImage image;
        EXPECT_FALSE(decodeBytes(image, row.file, kWmf));
        EXPECT_STREQ(image.LastError(), "WMF draws far beyond its picture");
        EXPECT_FALSE(image.HasDib());
    }
}

TEST(PixImageWmf, HugeHeaderBoundsScaleTheFrameOntoTheLargestPictureOnly)
{
    // Bounds 8388607 x 50331695 pixels: the picture is clamped to 666 x 4000
    // and the 19 x 9 pixel frame stretched over it, so the ellipse is a few
    // thousand pixels large: it is played, and lands below the picture as it
    // does when GDI plays the file.
    const std::string file = emfFile(RECT{0, -50331648, 8388607, 47}, RECT{0, 0, 502, 237}, 1,
                                     {emfBox(EMR_ELLIPSE, RECT{10, 10, 49, 34})}, EmfDevice{{1024, 768}, {270, 203}});
    PixImage image;
    ASSERT_TRUE(decodeBytes(image, file, kWmf)) << image.LastError();
    // The height is cut to 4000 and the width follows: 8388607 * 4000 / 50331695 is 666.7, with
    // the fraction dropped.
    EXPECT_EQ(image.Width(), 666);
    EXPECT_EQ(image.Height(), 4000);
    HENHMETAFILE metafile =
        SetEnhMetaFileBits(static_cast<UINT>(file.size()), reinterpret_cast<const BYTE*>(file.data()));
    ASSERT_NE(metafile, nullptr);
    // The frame's 9 pixels are stretched over 4000 rows, so an ellipse whose top is at 10 starts
    // near row 4444. Both pictures are bare background, and a match shows that the shape was
    // placed and not refused.
    EXPECT_EQ(pixelsDifferingFromGdi(image, metafile), 0u);
    DeleteEnhMetaFile(metafile);
}

// The counterpart to the refusals: scaled, flipped and rotated drawings of ordinary size must
// still decode and match GDI exactly.
TEST(PixImageWmf, DrawingsScaledByTheirMappingDrawAsGdiPlaysThem)
{
    struct Row {
        const char* name;
        int32_t windowExtent[2];
        int32_t viewportExtent[2];
        XFORM world;
    };
    // The scene is 200 x 120 units; each mapping draws it larger or smaller.
    const std::vector<Row> rows = {
        {"anisotropic, four times wider and three times taller", {200, 120}, {800, 360}, {1, 0, 0, 1, 0, 0}},
        {"anisotropic, halved and flipped upside down", {200, 120}, {100, -60}, {1, 0, 0, 1, 0, 60}},
        {"anisotropic under a rotating world transform", {100, 100}, {300, 300}, {0.8f, 0.6f, -0.6f, 0.8f, 80, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HDC recorder = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
        // GDI accepts a world transform only in the advanced graphics mode, so this must come
        // before SetWorldTransform.
        SetGraphicsMode(recorder, GM_ADVANCED);
        SetWorldTransform(recorder, &row.world);
        // Extents take effect only once the mode is anisotropic. In the first row 800 / 200 makes
        // x four times larger and 360 / 120 makes y three times larger; the negative extent of the
        // second row turns the scene over.
        SetMapMode(recorder, MM_ANISOTROPIC);
        SetWindowExtEx(recorder, row.windowExtent[0], row.windowExtent[1], nullptr);
        SetViewportExtEx(recorder, row.viewportExtent[0], row.viewportExtent[1], nullptr);
        drawScene(recorder);
        // drawScene has no arcs or curves, so these calls add the record kinds whose device reach
        // is computed from a box or from control points.
        Arc(recorder, 5, 5, 60, 50, 60, 5, 5, 50);
        Pie(recorder, 120, 60, 180, 115, 180, 60, 120, 60);
        Chord(recorder, 60, 60, 110, 110, 60, 60, 110, 110);
        const POINT curve[4] = {{0, 100}, {60, 0}, {140, 120}, {200, 20}};
        PolyBezier(recorder, curve, 4);
        const std::string bytes = closeRecording(recorder);

        PixImage image;
        ASSERT_TRUE(decodeBytes(image, bytes, kWmf)) << image.LastError();
        HENHMETAFILE metafile =
            SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
        ASSERT_NE(metafile, nullptr);
        EXPECT_EQ(pixelsDifferingFromGdi(image, metafile), 0u);
        DeleteEnhMetaFile(metafile);
        EXPECT_GT(pixelsPainted(image), static_cast<size_t>(image.Width()) * image.Height() / 10);
        std::printf("%s: %dx%d picture compared with GDI's playback\n", row.name, image.Width(), image.Height());
    }
}

// Damages good files in repeatable ways. A mutant may decode or be refused, but anything
// runMutations lists as a fault fails the test.
TEST(PixImageWmf, MutatedFilesDecodeOrFailWithAMessage)
{
    const std::string placeable = placeableHeader(0, 0, 200, 120, 96) + recordWindows();
    uint32_t seed = 10001;
    for (const std::string& file : {placeable, recordEnhanced()}) {
        // Each format gets its own seed, and the increment happens here, before the printf below
        // reads it.
        const MutationTally outcome = runMutations({file}, kWmf, 300, seed++);
        // The streamed part is evaluated only when the expectation fails, so front() isn't called
        // on an empty list.
        EXPECT_TRUE(outcome.faults.empty()) << outcome.faults.front();
        // The seed has already moved on: 10002 at this point means the first file, the WMF, has
        // just run.
        std::printf("%s mutation run: %d decoded, %d refused with a message\n", seed == 10002 ? "WMF" : "EMF",
                    outcome.decoded, outcome.refused);
    }
}

TEST(MetafileFraming, RegionsArePaintedOnlyWithBrushesFromTheFilesOwnTable)
{
    struct Row {
        const char* name;
        std::string record;
        bool fits;
    };
    const RECT box{0, 0, 10, 10};
    const std::vector<Row> rows = {
        {"fill with the file's brush", emfRegionWithBrush(EMR_FILLRGN, 1, box), true},
        {"frame with the file's brush", emfRegionWithBrush(EMR_FRAMERGN, 1, box), true},
        {"fill with a stock brush", emfRegionWithBrush(EMR_FILLRGN, kStockBlackBrush, box), false},
        {"frame with a stock brush", emfRegionWithBrush(EMR_FRAMERGN, kStockBlackBrush, box), false},
        {"fill with the table's own slot", emfRegionWithBrush(EMR_FILLRGN, 0, box), false},
        {"fill with a slot past the table", emfRegionWithBrush(EMR_FILLRGN, 2, box), false},
        // Selecting a stock object is what stock numbers are for.
        {"stock brush selected", emfSelectObject(kStockBlackBrush), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The table has two slots: 0, which belongs to the metafile itself, and 1 for the brush
        // created here. Slot 2 is therefore the first one past its end.
        const std::string file = emfFile(box, RECT{0, 0, 265, 265}, 2, {emfCreateBrush(1, RGB(0, 0, 255)), row.record});
        EXPECT_EQ(emfRecordsFit(reinterpret_cast<const uint8_t*>(file.data()), file.size()), row.fits);
    }
}

// Expected scales follow from area: the text covers characters times glyph pixels, and shrinking
// the font by s shrinks that by s squared.
TEST(MetafileTextBound, FontShrinksOnlyWhenTheGlyphsCoverMoreThanTheBudget)
{
    struct Row {
        uint64_t characters;
        double glyphPixels;
        double scale;
    };
    const Row rows[] = {
        {0, 1e12, 1.0},
        {2000, 30.0 * 60.0, 1.0},                 // a page of text
        {1, 4000.0 * 4000.0, 1.0},                // one glyph as large as the largest picture
        {4, 4000.0 * 4000.0, 0.5},                // four of them: each side halved
        {8, 40000.0 * 40000.0, 1.0 / (10 * 2.8284271247461903)},
        {100, 0.0, 1.0},
    };
    for (const Row& row : rows) {
        // Eight glyphs of 40000 x 40000 cover 12.8 billion pixels against a budget of 16 million,
        // so the scale is the root of 0.00125, about 0.035. Zero characters or zero pixels must
        // give 1 and not a division by zero.
        const double scale = textFontScale(row.characters, row.glyphPixels);
        EXPECT_NEAR(scale, row.scale, 1e-9) << row.characters << " x " << row.glyphPixels;
        // Whatever the row, the scaled text has to fit the budget; the small factor only allows
        // for rounding in the root.
        EXPECT_LE(static_cast<double>(row.characters) * row.glyphPixels * scale * scale,
                  kTextGlyphPixelBudget * (1 + 1e-9));
    }
}

// Past the first MiB each further MiB adds 4000 ms, up to a ceiling of 60000: 15 MiB give 500 + 14
// * 4000 = 56500, while 16 MiB would give 60500 and are capped.
TEST(MetafilePlayback, BytesBudgetIsHalfASecondUpToAMebibyteThenGrowsWithTheFile)
{
    constexpr uint64_t kMiB = 1024 * 1024;
    struct Row {
        uint64_t bytes;
        uint32_t milliseconds;
    };
    const Row rows[] = {
        {0, 500},
        {200, 500},
        {kMiB - 1, 500},
        {kMiB, 500},
        {kMiB + 1024, 503},
        {kMiB + kMiB / 2, 2500},
        {2 * kMiB, 4500},
        {4 * kMiB, 12500},
        {15 * kMiB, 56500},
        {16 * kMiB, 60000},
        {UINT64_MAX, 60000},
    };
    for (const Row& row : rows) {
        // 1024 bytes past the first MiB earn 3.9 ms, of which 3 count. The largest 64-bit size
        // must reach the ceiling too, so the multiplication may not wrap round to a small budget.
        EXPECT_EQ(metafileBytesBudgetMilliseconds(row.bytes), row.milliseconds) << row.bytes;
    }
}

TEST(MetafilePlayback, BudgetIsTheBytesPartAndTwoHundredNanosecondsAPicturePixel)
{
    struct Row {
        uint64_t bytes;
        RECT area;
        double nanoseconds;
    };
    const Row rows[] = {
        {200, RECT{0, 0, 1, 1}, 500e6 + 200},
        {200, RECT{0, 0, 1000, 750}, 500e6 + 1000 * 750 * 200.0},
        {200, RECT{0, 0, 4000, 4000}, 500e6 + 4000 * 4000 * 200.0},
        {2 * 1024 * 1024, RECT{0, 0, 4000, 3000}, 4500e6 + 4000 * 3000 * 200.0},
    };
    for (const Row& row : rows) {
        // The two parts simply add up: 2 MiB and 4000 x 3000 pixels get 4.5 + 2.4 = 6.9 seconds.
        EXPECT_DOUBLE_EQ(metafilePlaybackBudgetNanoseconds(row.bytes, row.area), row.nanoseconds) << row.bytes;
    }
}

// The cast keeps the two's complement bits, so -1 becomes four bytes of 0xFF.
std::string i32(int32_t value)
{
    return le32(static_cast<uint32_t>(value));
}

// Answers a view into the string's own buffer and not a copy, so the string must outlive the
// reference and stay unchanged.
const ENHMETARECORD& asRecord(const std::string& bytes)
{
    return *reinterpret_cast<const ENHMETARECORD*>(bytes.data());
}

// A right edge left of the left one marks bounds that hold nothing. Records built with it show
// that recordExtent reads the coordinates drawn and not the bounds a file claims.
const std::string kNoBounds = i32(0) + i32(0) + i32(-1) + i32(-1);

// The 76 is counted from the start of the record: 8 bytes of type and size, 16 of bounds, 4 of
// mode and 8 of scales make 36, and the 40 bytes of the text block end at 76. A field added here
// would move it.
std::string textRecord(uint32_t options)
{
    // Bounds, graphics mode, scales; the block: reference point, one
    // character at 76, options, rectangle, no spacing; the character.
    return emfRecord(EMR_EXTTEXTOUTW, kNoBounds + le32(GM_COMPATIBLE) + le32(0x3F800000) + le32(0x3F800000) + i32(5) +
                                          i32(6) + le32(1) + le32(76) + le32(options) + i32(-7) + i32(-8) + i32(70) +
                                          i32(80) + le32(0) + le16('A'));
}

// In the polypolygon row the words 0xFFFB and 0xFFF8 are -5 and -8, so its points are (1, 2), (3,
// 4), (-5, 6) and (7, -8). The parallelogram gives three corners and the fourth is the second plus
// the third minus the first: (100, 10) + (-20, 50) - (0, 0) = (80, 60), which sets the bottom edge
// at 60.
TEST(MetafileDeviceReach, ExtentCoversTheBoxPointsOrDestinationARecordDraws)
{
    struct Row {
        const char* name;
        std::string record;
        bool empty;
        bool fromCurrentPosition;
        double left, top, right, bottom;
    };
    const std::vector<Row> rows = {
        {"ellipse", emfBox(EMR_ELLIPSE, RECT{0, 131072, 19, 9}), false, false, 0, 9, 19, 131072},
        // The radial points only give directions: far ones are harmless.
        {"pie with far radials", emfArc(EMR_PIE, RECT{-5, -6, 7, 8}, POINT{-900000, 0}, POINT{0, 900000}), false, false,
         -5, -6, 7, 8},
        {"polygon of 16-bit points", emfPoints16(EMR_POLYGON16, {{3, -4}, {-32768, 9}, {32767, 2}}), false, false,
         -32768, -4, 32767, 9},
        {"polyline of 32-bit points",
         emfRecord(EMR_POLYLINE, kNoBounds + le32(2) + i32(-70000) + i32(5) + i32(10) + i32(900000)), false, false,
         -70000, 5, 10, 900000},
        {"polypolygon of 16-bit points",
         emfRecord(EMR_POLYPOLYGON16, kNoBounds + le32(2) + le32(4) + le32(2) + le32(2) + le16(1) + le16(2) + le16(3) +
                                          le16(4) + le16(0xFFFB) + le16(6) + le16(7) + le16(0xFFF8)),
         false, false, -5, -8, 7, 6},
        {"line from the current position", emfRecord(EMR_LINETO, i32(40) + i32(-50)), false, true, 40, -50, 40, -50},
        {"Bézier from the current position", emfPoints16(EMR_POLYBEZIERTO16, {{1, 2}, {3, 4}, {5, 6}}), false, true, 1,
         2, 5, 6},
        {"bitmap stretched over a box drawn right to left", emfStretchDib(RECT{100, 10, -300, 90}), false, false, -300,
         10, 100, 90},
        {"bitmap onto a parallelogram: the fourth corner completes it",
         emfRecord(EMR_PLGBLT, kNoBounds + i32(0) + i32(0) + i32(100) + i32(10) + i32(-20) + i32(50)), false, false,
         -20, 0, 100, 60},
        {"gradient through its vertices",
         emfRecord(EMR_GRADIENTFILL, kNoBounds + le32(2) + le32(1) + le32(GRADIENT_FILL_RECT_H) + i32(-9) + i32(4) +
                                         le32(0) + le32(0) + i32(30) + i32(-40) + le32(0) + le32(0) + le32(0) + le32(1)),
         false, false, -9, -40, 30, 4},
        {"text with its rectangle filled", textRecord(ETO_OPAQUE), false, false, -7, -8, 70, 80},
        {"text with its rectangle only clipping", textRecord(ETO_CLIPPED), true, false, 0, 0, 0, 0},
        {"mapping mode", emfRecord(EMR_SETMAPMODE, le32(MM_ANISOTROPIC)), true, false, 0, 0, 0, 0},
        {"ellipse cut short", emfRecord(EMR_ELLIPSE, i32(1) + i32(2)), true, false, 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Boxes may come with their edges swapped, yet left and top of the extent are the smaller
        // values. A record that draws nothing, or is too short for its fields, gives an empty
        // extent.
        const RecordExtent extent = recordExtent(asRecord(row.record));
        EXPECT_EQ(extent.empty, row.empty);
        // Such records don't carry their starting point. The extent covers only the points they
        // hold, and this flag says that the current position has to be added.
        EXPECT_EQ(extent.fromCurrentPosition, row.fromCurrentPosition);
        // The edges of an empty extent have no meaning, so they aren't compared.
        if (!row.empty) {
            EXPECT_EQ(extent.left, row.left);
            EXPECT_EQ(extent.top, row.top);
            EXPECT_EQ(extent.right, row.right);
            EXPECT_EQ(extent.bottom, row.bottom);
        }
    }
}

TEST(MetafileDeviceReach, DeviceBoxIsTakenThroughAllFourCorners)
{
    // A NaN compares false with any number, so a test written as "too far?" would let it pass. The
    // last row expects such a mapping to count as far.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double half = std::sqrt(0.5);
    const DeviceMapping identity{1, 0, 0, 1, 0, 0};
    // 45 degrees: (x, y) goes to ((x - y) / sqrt 2, (x + y) / sqrt 2).
    const DeviceMapping rotated{half, half, -half, half, 0, 0};
    struct Row {
        const char* name;
        RECT box;
        DeviceMapping mapping;
        bool staysNear;
    };
    const std::vector<Row> rows = {
        {"on the picture", RECT{0, 0, 400, 300}, identity, true},
        {"running over the picture's edges", RECT{-2000, -2000, 3000, 3000}, identity, true},
        {"as far off as the reach allows", RECT{-65536, 0, 400 + 65536, 300}, identity, true},
        {"a pixel beyond the reach", RECT{0, 0, 400 + 65537, 300}, identity, false},
        {"small, but scaled 1024 times", RECT{0, 0, 100, 100}, DeviceMapping{1024, 0, 0, 1024, 0, 0}, false},
        {"small, but moved far", RECT{0, 0, 10, 10}, DeviceMapping{1, 0, 0, 1, 0, -1e6}, false},
        // Two of its corners land near, (0, -90000) and (90000, 0); the
        // corner (90000, -90000) lands 127000 pixels to the right.
        {"rotated so that only a third corner lands far", RECT{0, -90000, 90000, 0}, rotated, false},
        {"a transform gone to NaN", RECT{0, 0, 10, 10}, DeviceMapping{nan, 0, 0, 1, 0, 0}, false},
    };
    // The reach is 65536 pixels past each edge of this area and includes the limit itself: x = 400
    // + 65536 is still near, one more is not. Scaling 100 units by 1024 gives 102400, which is
    // beyond it.
    const RECT area{0, 0, 400, 300};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordExtent extent;
        // Two opposite corners describe the box before mapping; extentStaysNear has to derive the
        // other two, or the rotated row would pass.
        extent.add(row.box.left, row.box.top);
        extent.add(row.box.right, row.box.bottom);
        EXPECT_EQ(extentStaysNear(extent, row.mapping, area), row.staysNear);
    }
    // An extent to which nothing was added draws nothing, so even a scale of a thousand million
    // can't take it far.
    EXPECT_TRUE(extentStaysNear(RecordExtent{}, DeviceMapping{1e9, 0, 0, 1e9, 0, 0}, area));
}

TEST(MetafileDeviceReach, MappingOfADeviceContextFollowsItsTransformAndExtents)
{
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    SetGraphicsMode(dc, GM_ADVANCED);
    // Takes (x, y) to (2x + y + 5, 3y + 7). The factors all differ, so mixing up rows, columns or
    // axes would change the result.
    const XFORM shear{2, 0, 1, 3, 5, 7};
    SetWorldTransform(dc, &shear);
    SetMapMode(dc, MM_ANISOTROPIC);
    // The extents give factors of 30 / 10 = 3 across and -40 / 20 = -2 down, so the y axis is also
    // flipped.
    SetWindowExtEx(dc, 10, 20, nullptr);
    SetViewportExtEx(dc, 30, -40, nullptr);
    SetWindowOrgEx(dc, 1, 2, nullptr);
    SetViewportOrgEx(dc, 100, 200, nullptr);
    // World transform, window and viewport are folded into one mapping, in that order. For (0, 0)
    // the transform gives (5, 7), and then (5 - 1) * 3 + 100 = 112 and (7 - 2) * -2 + 200 = 190.
    const DeviceMapping mapping = DeviceMapping::of(dc);
    // LPtoDP is GDI's own answer for points that stay small.
    for (POINT point : {POINT{0, 0}, POINT{10, -20}, POINT{-300, 70}}) {
        // LPtoDP overwrites its points, so it works on a copy; the original is still needed for
        // the mapping.
        POINT device = point;
        LPtoDP(dc, &device, 1);
        // GDI answers in whole pixels, hence a tolerance of half a pixel.
        EXPECT_NEAR(mapping.deviceX(point.x, point.y), device.x, 0.5) << point.x << "," << point.y;
        EXPECT_NEAR(mapping.deviceY(point.x, point.y), device.y, 0.5) << point.x << "," << point.y;
    }
    DeleteDC(dc);
}

}  // namespace
