// Metafiles that real programs wrote (Inkscape, LibreOffice, fig2dev,
// gnuplot; see produced/produce.sh) and GDI's own recorder, each decoded
// through PixImage and compared with GDI's own playback of the same file at
// the same size in the same run: a placeable WMF converted with its box's own
// extents, an EMF loaded as it is. Around them, the writers' quirks taken to
// their edges: metafile sizes that count the placeable header, EMF headers
// whose description takes the place of the extension fields, placeable boxes
// of every shape, and pattern brushes whose bitmaps carry no colour table or
// one of palette indexes.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/metafile/metafile_framing.h"
#include "support/decode_verdict.h"
#include "support/fixture_files.h"
#include "support/little_endian.h"
#include "support/memory_canvas.h"
#include "support/metafile_picture_box.h"
#include "support/picture_compare.h"
#include "support/png_fixtures.h"
#include "utility/scoped_resource.h"

namespace {

using namespace image_test;

constexpr uint32_t kMetafileTypeId = 10;
// Byte offsets in a placeable file.
enum PlaceableFileOffset : size_t {
    kPlaceableBytes = 22,
    kStatedWordsAt = 28,  // the standard header's size of the metafile, in words
};
// The end-of-file record of a WMF: 3 words, function 0.
constexpr size_t kWmfEndRecordBytes = 6;
// Byte offsets in an EMF header record.
enum EmfHeaderOffset : size_t {
    kEmfDescriptionCountAt = 60,
    kEmfDescriptionOffsetAt = 64,
    kEmfPixelFormatBytesAt = 88,
    kEmfPixelFormatOffsetAt = 92,
};

// Byte offsets in a pattern brush record (EMR_CREATEMONOBRUSH,
// EMR_CREATEDIBPATTERNBRUSHPT), and in the bitmap header it carries.
enum PatternBrushOffset : size_t {
    kBrushUsageAt = 12,
    kBrushInfoOffsetAt = 16,
    kBrushInfoBytesAt = 20,
    kBrushBitsOffsetAt = 24,
    kBrushBitsBytesAt = 28,
};
enum DibHeaderOffset : size_t {
    kDibWidthAt = 4,
    kDibHeightAt = 8,
    kDibPlanesAt = 12,    // 16 bits
    kDibBitCountAt = 14,  // 16 bits
    kDibCompressionAt = 16,
    kDibImageBytesAt = 20,
    kDibColoursUsedAt = 32,
};
// The usage of a monochrome brush (DIB_PAL_MONO) and of a brush of palette
// indexes without a table (DIB_PAL_INDICES): one value the SDK headers leave
// out.
constexpr uint32_t kDibPaletteMonochrome = 2;
constexpr uint32_t kDibPaletteIndices = 2;
// The recorded pictures: a rectangle filled with the brush.
constexpr int kRecordedWidth = 120;
constexpr int kRecordedHeight = 80;
// An 8 x 8 pattern of diagonal stripes, one byte a row.
constexpr uint8_t kPatternRows[8] = {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88};

struct EnhMetaFileOwner {
    using pointer = HENHMETAFILE;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer metafile) noexcept { ::DeleteEnhMetaFile(metafile); }
};
using ProducedEnhMetaFile = utility::ScopedResource<EnhMetaFileOwner>;

std::string producedMetafile(const wchar_t* name)
{
    return readProduced(L"metafile", name);
}

int screenPixelsPerInchFor(int index)
{
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, index);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// What GDI makes of the file: a placeable WMF's standard metafile converted
// with a picture description of the box's own size in 0.01 mm, an EMF as
// it is.
ProducedEnhMetaFile gdiMetafileOf(const std::string& file)
{
    if (!isPlaceable(file)) {
        return ProducedEnhMetaFile(
            SetEnhMetaFileBits(static_cast<UINT>(file.size()), reinterpret_cast<const BYTE*>(file.data())));
    }
    const ProducedBox box = boxOf(file);
    METAFILEPICT picture{MM_ANISOTROPIC, (box.right - box.left) * 2540 / box.unitsPerInch,
                         (box.bottom - box.top) * 2540 / box.unitsPerInch, nullptr};
    HDC screen = GetDC(nullptr);
    HENHMETAFILE metafile = SetWinMetaFileBits(static_cast<UINT>(file.size() - kPlaceableBytes),
                                               reinterpret_cast<const BYTE*>(file.data() + kPlaceableBytes), screen,
                                               &picture);
    ReleaseDC(nullptr, screen);
    return ProducedEnhMetaFile(metafile);
}

// At most 4000 pixels on either side, the longer side first.
SIZE withinLargestPicture(int64_t width, int64_t height)
{
    constexpr int64_t kLargest = 4000;
    if (width > kLargest) {
        height = height * kLargest / width;
        width = kLargest;
    }
    if (height > kLargest) {
        width = width * kLargest / height;
        height = kLargest;
    }
    return SIZE{static_cast<LONG>(width), static_cast<LONG>(height)};
}

// The size a user sees the picture at: the placeable box at the screen's
// resolution, or the EMF's bounds.
SIZE expectedPictureSize(const std::string& file, HENHMETAFILE metafile)
{
    if (isPlaceable(file)) {
        const ProducedBox box = boxOf(file);
        const int64_t half = box.unitsPerInch / 2;
        return withinLargestPicture(
            ((box.right - box.left) * int64_t{screenPixelsPerInchFor(LOGPIXELSX)} + half) / box.unitsPerInch,
            ((box.bottom - box.top) * int64_t{screenPixelsPerInchFor(LOGPIXELSY)} + half) / box.unitsPerInch);
    }
    ENHMETAHEADER header{};
    GetEnhMetaFileHeader(metafile, sizeof(header), &header);
    return withinLargestPicture(header.rclBounds.right - header.rclBounds.left,
                                header.rclBounds.bottom - header.rclBounds.top);
}

uint32_t windowBackground()
{
    const COLORREF colour = GetSysColor(COLOR_WINDOW);
    return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}

// GDI playing the metafile into a DIB of the given size on the window
// background, as 8-bit RGBA rows top first.
ReferencePicture gdiPlayback(HENHMETAFILE metafile, int32_t width, int32_t height)
{
    MemoryCanvas canvas(width, height, windowBackground());
    ReferencePicture picture;
    if (!canvas.ready()) {
        picture.error = "no canvas";
        return picture;
    }
    const RECT area{0, 0, width, height};
    PlayEnhMetaFile(canvas.dc(), metafile, &area);
    picture.width = width;
    picture.height = height;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t colour = canvas.pixel(x, y);
            picture.rgba.insert(picture.rgba.end(), {static_cast<uint8_t>(colour >> 16),
                                                     static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour),
                                                     255});
        }
    }
    return picture;
}

// The share of the picture not left on the window background.
double paintedShare(const ReferencePicture& picture)
{
    const uint32_t background = windowBackground();
    size_t painted = 0;
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        const uint32_t colour = (picture.rgba[i] << 16) | (picture.rgba[i + 1] << 8) | picture.rgba[i + 2];
        painted += colour != background ? 1 : 0;
    }
    return picture.rgba.empty() ? 0.0 : static_cast<double>(painted) / (picture.rgba.size() / 4);
}

// Decodes the file and holds it against GDI's playback of `reference` (the
// file itself unless a variant should draw as its original does).
void expectDrawnAsGdiPlaysIt(const std::string& file, const std::string& reference)
{
    PixImage image;
    ASSERT_TRUE(decodeBytes(image, file, kMetafileTypeId)) << image.LastError();
    const ProducedEnhMetaFile metafile = gdiMetafileOf(reference);
    ASSERT_TRUE(metafile);
    const SIZE size = expectedPictureSize(reference, metafile.get());
    ASSERT_EQ(image.Width(), size.cx);
    ASSERT_EQ(image.Height(), size.cy);
    EXPECT_EQ(image.TypeId(), kMetafileTypeId);
    const ReferencePicture gdi = gdiPlayback(metafile.get(), size.cx, size.cy);
    const PictureDifference difference = comparePictures(pictureOf(image), gdi, 0, false);
    EXPECT_TRUE(difference.sameSize);
    EXPECT_EQ(difference.differingPixels, 0u);
    // The comparison means something only when the file draws.
    EXPECT_GT(paintedShare(gdi), 0.1);
    std::printf("%ldx%ld picture, %zu pixels differing from GDI's playback\n", size.cx, size.cy,
                difference.differingPixels);
}

TEST(MetafileProducerFiles, EachProducersFileDrawsAsGdiPlaysItAtItsOwnSize)
{
    struct Row {
        const wchar_t* name;
        const char* what;
    };
    const Row rows[] = {
        {L"inkscape-shapes.wmf", "Inkscape: the metafile's size counts the placeable header"},
        {L"libreoffice-wide-text.wmf", "LibreOffice: text in a box four times wider than tall"},
        {L"libreoffice-tall-text.wmf", "LibreOffice: text in a box four times taller than wide"},
        {L"fig2dev-shapes.emf", "fig2dev: the description right after the base header"},
        {L"inkscape-offpage.wmf", "Inkscape: shapes written a million pixels off the page, as they are"},
        {L"inkscape-farline-14000.emf",
         "Inkscape: a line stroked 70,000 pixels beyond the picture, a circle and a square far off it"},
        {L"inkscape-farline-100000.emf", "Inkscape: a line stroked 100,000 pixels from the picture's centre"},
        // Its bounds make a 4000 x 2999 picture, on which the line's far
        // end lies five million pixels off.
        {L"inkscape-farline-1000000.emf",
         "Inkscape: a line a million page pixels long filled as a path without an inside, then stroked"},
        {L"gnuplot-pattern-boxes.emf",
         "gnuplot: boxes filled with monochrome brushes whose bitmaps have no colour table"},
        {L"libreoffice-clipped.emf", "LibreOffice: shapes clipped to a circle, saves and clip rectangles around each"},
        {L"gnuplot-points-lw2.emf", "gnuplot: points drawn as ellipses with a 2-pixel pen"},
        {L"gnuplot-lines-lw2.emf", "gnuplot: a curve drawn as lines with a 2-pixel pen"},
        {L"fig2dev-markers.emf", "fig2dev: wide-pen polylines with arrowheads, and dots"},
        {L"libreoffice-rotated-gradient.emf",
         "LibreOffice: a rectangle's 30-degree gradient, each step a thin rotated polygon"},
        {L"gnuplot-filledcurves.emf", "gnuplot: a curve swinging 111 times filled to its axis, one 2,000-point polygon"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string file = producedMetafile(row.name);
        ASSERT_FALSE(file.empty());
        expectDrawnAsGdiPlaysIt(file, file);
    }
}

TEST(MetafileProducerFiles, ProducersFileStretchedOntoTheLargestPictureDrawsAsGdiPlaysIt)
{
    // The header's bounds (in pixels, from byte 8) set the picture's size;
    // the drawing is stretched over it from its frame.
    constexpr size_t kEmfBoundsAt = 8;
    struct Row {
        const wchar_t* name;
        uint32_t right, bottom;
        const char* what;
    };
    const Row rows[] = {
        {L"gnuplot-points-lw2.emf", 3999, 2999, "gnuplot: points drawn as ellipses with a 2-pixel pen"},
        {L"gnuplot-lines-lw2.emf", 3999, 2999, "gnuplot: a curve drawn as lines with a 2-pixel pen"},
        {L"libreoffice-rotated-gradient.emf", 3999, 2288,
         "LibreOffice: a rectangle's 30-degree gradient, each step a thin rotated polygon"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string file = producedMetafile(row.name);
        ASSERT_FALSE(file.empty());
        const std::string largest =
            withDword(withDword(file, kEmfBoundsAt + 8, row.right), kEmfBoundsAt + 12, row.bottom);
        expectDrawnAsGdiPlaysIt(largest, largest);
    }
}

TEST(MetafileProducerFiles, InkscapesWidePenDrawingsDrawAsGdiPlaysThemAtTheirOwnSizeAndTheLargest)
{
    // Inkscape writes each stroke wider than a pixel as one POLYLINE16 or
    // POLYGON16 drawn with a wide pen (produced/wide_pen_drawings.sh), which
    // GDI widens segment by segment, joining each into the region of those
    // before it.
    struct Row {
        const wchar_t* name;
        bool largest;
        const char* what;
    };
    const Row rows[] = {
        {L"inkscape-wide-long-strokes.wmf", false, "long curves through a 1000 x 800 page, a 250-unit pen"},
        {L"inkscape-wide-long-strokes-outlined.wmf", false,
         "6,000 long strokes closed, not filled (a null brush), a 25 px pen"},
        // Stretched 4000 wide its joins take GDI seconds, which its charge
        // leaves out (image/metafile/WEIGHING.md).
        {L"inkscape-wide-walk-5-round.wmf", false, "3,000 random-walk nodes, a 5 px pen with round joins"},
        {L"inkscape-wide-walk500-60.wmf", true, "500 random-walk nodes, a 60 px pen"},
        {L"inkscape-wide-spiral-60.wmf", true, "a spiral of 3,000 nodes, a 60 px pen"},
        {L"inkscape-wide-australia.wmf", true, "openclipart's outline of Australia"},
    };
    constexpr int32_t kLargestSide = 4000;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string file = producedMetafile(row.name);
        ASSERT_TRUE(isPlaceable(file));
        expectDrawnAsGdiPlaysIt(file, file);
        if (!row.largest) {
            continue;
        }
        // Fewer units to the inch stretch the box's longer side to 4000
        // pixels of the screen.
        ProducedBox largest = boxOf(file);
        const int32_t longer = std::max(largest.right - largest.left, largest.bottom - largest.top);
        const int32_t dpi = std::max(screenPixelsPerInchFor(LOGPIXELSX), screenPixelsPerInchFor(LOGPIXELSY));
        largest.unitsPerInch = (longer * dpi + kLargestSide - 1) / kLargestSide;
        const std::string stretched = withBox(file, largest);
        expectDrawnAsGdiPlaysIt(stretched, stretched);
    }
}

TEST(MetafileProducerFiles, PlaceableMetafileIsTheBytesThereWhenItsRecordsEndBeforeTheStatedSize)
{
    const std::string inkscape = producedMetafile(L"inkscape-shapes.wmf");
    const std::string libreOffice = producedMetafile(L"libreoffice-wide-text.wmf");
    ASSERT_EQ(dwordAt(inkscape, kStatedWordsAt) * 2, inkscape.size());
    ASSERT_EQ(dwordAt(libreOffice, kStatedWordsAt) * 2, libreOffice.size() - kPlaceableBytes);
    const uint32_t inkscapeWords = dwordAt(inkscape, kStatedWordsAt);
    // Without its end-of-file record, stating the shortened file's length
    // the way Inkscape counts it.
    std::string inkscapeUnended = inkscape.substr(0, inkscape.size() - kWmfEndRecordBytes);
    inkscapeUnended = withDword(inkscapeUnended, kStatedWordsAt, static_cast<uint32_t>(inkscapeUnended.size() / 2));
    // Cut inside its last drawing record, the end-of-file record kept.
    const std::string inkscapeCutRecord = inkscape.substr(0, inkscape.size() - kWmfEndRecordBytes - 4) +
                                          inkscape.substr(inkscape.size() - kWmfEndRecordBytes);
    const std::string libreOfficeCut = libreOffice.substr(0, libreOffice.size() - 20);

    struct Row {
        const char* name;
        std::string file;
        const std::string* drawsAs;  // null: refused as corrupted
    };
    const std::vector<Row> rows = {
        {"Inkscape's size: the whole file, placeable header included", inkscape, &inkscape},
        {"Inkscape's file with bytes after its end-of-file record", inkscape + std::string(40, '\x55'), &inkscape},
        {"the exact size, as LibreOffice states it", libreOffice, &libreOffice},
        {"LibreOffice's size counting the placeable header too",
         withDword(libreOffice, kStatedWordsAt, static_cast<uint32_t>(libreOffice.size() / 2)), &libreOffice},
        {"a stated size one word past the whole file", withDword(inkscape, kStatedWordsAt, inkscapeWords + 1),
         nullptr},
        {"a stated size of 8 GB", withDword(inkscape, kStatedWordsAt, 0xFFFFFFFFu), nullptr},
        {"records that stop before the end-of-file record", inkscapeUnended, nullptr},
        {"a record cut short before the end-of-file record", inkscapeCutRecord, nullptr},
        {"the exact size stated, the file cut before it", libreOfficeCut, nullptr},
        {"a stated size too small for the standard header", withDword(inkscape, kStatedWordsAt, 8), nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.drawsAs != nullptr) {
            expectDrawnAsGdiPlaysIt(row.file, *row.drawsAs);
            continue;
        }
        PixImage image;
        expectDecodeVerdict(image, row.file, kMetafileTypeId, "corrupted WMF");
    }
}

TEST(MetafileProducerFiles, EmfHeaderExtensionIsReadOnlyWhereTheDescriptionLeavesItRoom)
{
    const std::string fig2dev = producedMetafile(L"fig2dev-shapes.emf");
    const uint32_t headerBytes = dwordAt(fig2dev, 4);
    ASSERT_EQ(dwordAt(fig2dev, kEmfDescriptionOffsetAt), 88u);
    ASSERT_GE(headerBytes, 200u);
    // The description moved so that it starts at `offset` and holds
    // `characters`, and the bytes at 88-95 read as a pixel format of `size`
    // bytes at `at`.
    auto variant = [&](uint32_t offset, uint32_t characters, uint32_t size, uint32_t at) {
        std::string file = withDword(fig2dev, kEmfDescriptionOffsetAt, offset);
        file = withDword(file, kEmfDescriptionCountAt, characters);
        file = withDword(file, kEmfPixelFormatBytesAt, size);
        return withDword(file, kEmfPixelFormatOffsetAt, at);
    };
    const uint32_t pastTheHeader = headerBytes + 4;
    const uint32_t inTheHeader = headerBytes - 40;
    struct Row {
        const char* name;
        std::string file;
        bool accepted;
    };
    const std::vector<Row> rows = {
        {"fig2dev's header: the description's text at 88", fig2dev, true},
        {"description at 88, its text reading as a pixel format past the header",
         variant(88, 20, 0x1000, pastTheHeader), true},
        {"description at 96, inside the extension", variant(96, 20, 0x1000, pastTheHeader), true},
        {"description at 100, a pixel format past the header", variant(100, 20, 0x1000, pastTheHeader), false},
        {"description at 108, a pixel format past the header", variant(108, 20, 0x1000, pastTheHeader), false},
        {"description at 100, a pixel format inside the header", variant(100, 20, 40, inTheHeader), true},
        {"no description, a pixel format past the header", variant(0, 0, 0x1000, pastTheHeader), false},
        {"no description, a pixel format inside the header", variant(0, 0, 40, inTheHeader), true},
        {"no description, no pixel format", variant(0, 0, 0, 0x7FFFFFFF), true},
        {"description at 88 running past the header", variant(88, headerBytes, 0, 0), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(emfRecordsFit(reinterpret_cast<const uint8_t*>(row.file.data()), row.file.size()), row.accepted);
        PixImage image;
        const bool decoded = decodeBytes(image, row.file, kMetafileTypeId);
        EXPECT_EQ(decoded, row.accepted) << image.LastError();
        if (decoded) {
            expectDrawnAsGdiPlaysIt(row.file, row.file);
        } else {
            EXPECT_STREQ(image.LastError(), "corrupted WMF");
        }
    }
}

TEST(MetafileProducerFiles, PlaceableBoxOfAnyShapeDrawsAsGdiPlaysItAtThatShape)
{
    const std::string wide = producedMetafile(L"libreoffice-wide-text.wmf");
    const ProducedBox own = boxOf(wide);
    ASSERT_GT(own.right - own.left, 4 * (own.bottom - own.top));
    const int32_t width = own.right - own.left;
    const int32_t height = own.bottom - own.top;
    struct Row {
        const char* name;
        ProducedBox box;
    };
    const Row rows[] = {
        {"its own box", own},
        {"a square box", ProducedBox{0, 0, width, width, own.unitsPerInch}},
        {"the box turned on its side", ProducedBox{0, 0, height, width, own.unitsPerInch}},
        {"a box away from the origin", ProducedBox{-width / 2, 1000, width - width / 2, 1000 + height, own.unitsPerInch}},
        {"a box fifty times wider than tall", ProducedBox{0, 0, 30000, 600, 2540}},
        {"the widest box at one unit per inch, clamped to 4000 pixels", ProducedBox{-32768, 0, 32767, 100, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = withBox(wide, row.box);
        expectDrawnAsGdiPlaysIt(file, file);
    }
}

// Where the first record of `type` starts, or npos.
size_t firstRecordOf(const std::string& file, uint32_t type)
{
    for (size_t at = 0; at + 8 <= file.size();) {
        if (dwordAt(file, at) == type) {
            return at;
        }
        const uint32_t size = dwordAt(file, at + 4);
        if (size < 8) {
            break;
        }
        at += size;
    }
    return std::string::npos;
}

std::string withBytes(std::string file, size_t at, const std::string& bytes)
{
    return file.replace(at, bytes.size(), bytes);
}

// CreatePatternBrush of a monochrome bitmap, whose rows are 16 bits apart.
utility::ScopedGdiObject monochromePatternBrush()
{
    WORD rows[8];
    for (size_t i = 0; i < 8; ++i) {
        rows[i] = kPatternRows[i];
    }
    const utility::ScopedGdiObject bitmap(CreateBitmap(8, 8, 1, 1, rows));
    return utility::ScopedGdiObject(CreatePatternBrush(static_cast<HBITMAP>(bitmap.get())));
}

// CreateDIBPatternBrushPt of a packed 1-bit 8 x 8 bitmap with `table` between
// its header and its rows. For DIB_PAL_INDICES the recorder under Wine copies
// a table of quads all the same, so room for one follows the rows.
utility::ScopedGdiObject dibPatternBrush(UINT usage, const std::string& table)
{
    const BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 8, 8, 1, 1, BI_RGB, 32, 0, 0, 0, 0};
    std::string packed(reinterpret_cast<const char*>(&header), sizeof(header));
    packed += table;
    for (uint8_t row : kPatternRows) {
        packed += std::string(1, static_cast<char>(row)) + std::string(3, '\0');
    }
    packed += std::string(8, '\0');
    return utility::ScopedGdiObject(CreateDIBPatternBrushPt(packed.data(), usage));
}

std::string paletteIndexTable()
{
    return le16(0) + le16(1);
}

std::string quadTable()
{
    return le32(0x00C02020) + le32(0x002020C0);
}

// The bytes of the metafile GDI's recorder wrote of a rectangle filled with
// `brush`.
// What GDI's recorder writes of `draw`.
std::string recordedBy(const std::function<void(HDC)>& draw)
{
    HDC recorder = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    if (recorder == nullptr) {
        return {};
    }
    draw(recorder);
    const ProducedEnhMetaFile metafile(CloseEnhMetaFile(recorder));
    std::string bytes(GetEnhMetaFileBits(metafile.get(), 0, nullptr), '\0');
    GetEnhMetaFileBits(metafile.get(), static_cast<UINT>(bytes.size()), reinterpret_cast<BYTE*>(&bytes[0]));
    return bytes;
}

std::string recordedFillWith(HGDIOBJ brush)
{
    return recordedBy([brush](HDC recorder) {
        SelectObject(recorder, brush);
        Rectangle(recorder, 0, 0, kRecordedWidth, kRecordedHeight);
        SelectObject(recorder, GetStockObject(WHITE_BRUSH));
    });
}

TEST(MetafileProducerFiles, PatternBrushesGdiRecordsDrawAsGdiPlaysThem)
{
    struct Row {
        const char* name;
        utility::ScopedGdiObject brush;
        uint32_t recordType;
        uint32_t usage;
        // What the recorder writes between the bitmap's header and its pixels.
        uint32_t tableBytes;
    };
    const Row rows[] = {
        {"CreatePatternBrush of a monochrome bitmap: no colour table", monochromePatternBrush(),
         EMR_CREATEMONOBRUSH, kDibPaletteMonochrome, 0},
        {"CreateDIBPatternBrushPt, DIB_PAL_COLORS: two 16-bit indexes",
         dibPatternBrush(DIB_PAL_COLORS, paletteIndexTable()), EMR_CREATEDIBPATTERNBRUSHPT, DIB_PAL_COLORS, 4},
        // Guards: brushes that played before.
        {"CreateDIBPatternBrushPt, DIB_PAL_INDICES: the recorder writes a table of quads all the same",
         dibPatternBrush(kDibPaletteIndices, ""), EMR_CREATEDIBPATTERNBRUSHPT, kDibPaletteIndices, 8},
        {"CreateDIBPatternBrushPt, DIB_RGB_COLORS: two quads", dibPatternBrush(DIB_RGB_COLORS, quadTable()),
         EMR_CREATEDIBPATTERNBRUSHPT, DIB_RGB_COLORS, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.brush);
        const std::string file = recordedFillWith(row.brush.get());
        const size_t brush = firstRecordOf(file, row.recordType);
        ASSERT_NE(brush, std::string::npos);
        EXPECT_EQ(dwordAt(file, brush + kBrushUsageAt), row.usage);
        EXPECT_EQ(dwordAt(file, brush + kBrushInfoBytesAt), sizeof(BITMAPINFOHEADER) + row.tableBytes);
        expectDrawnAsGdiPlaysIt(file, file);
    }
}

TEST(MetafileProducerFiles, PatternBrushWhoseBitmapLiesAboutItsSizeIsRefused)
{
    const std::string gnuplot = producedMetafile(L"gnuplot-pattern-boxes.emf");
    const size_t mono = firstRecordOf(gnuplot, EMR_CREATEMONOBRUSH);
    ASSERT_NE(mono, std::string::npos);
    const size_t monoInfo = mono + dwordAt(gnuplot, mono + kBrushInfoOffsetAt);
    // gnuplot's brush: a 16 x 8 bitmap of 1 bit a pixel, 4 bytes a row, no
    // colour table, its bits ending the record.
    ASSERT_EQ(dwordAt(gnuplot, mono + kBrushUsageAt), kDibPaletteMonochrome);
    ASSERT_EQ(dwordAt(gnuplot, mono + kBrushInfoBytesAt), sizeof(BITMAPINFOHEADER));
    ASSERT_EQ(dwordAt(gnuplot, monoInfo + kDibWidthAt), 16u);
    ASSERT_EQ(dwordAt(gnuplot, monoInfo + kDibHeightAt), 8u);
    ASSERT_EQ(dwordAt(gnuplot, mono + kBrushBitsBytesAt), 32u);
    const uint32_t monoBytes = dwordAt(gnuplot, mono + 4);
    ASSERT_EQ(dwordAt(gnuplot, mono + kBrushBitsOffsetAt) + 32, monoBytes);

    const utility::ScopedGdiObject indicesBrush = dibPatternBrush(kDibPaletteIndices, "");
    const utility::ScopedGdiObject paletteBrush = dibPatternBrush(DIB_PAL_COLORS, paletteIndexTable());
    const std::string indices = recordedFillWith(indicesBrush.get());
    const std::string palette = recordedFillWith(paletteBrush.get());
    const size_t indicesAt = firstRecordOf(indices, EMR_CREATEDIBPATTERNBRUSHPT);
    const size_t paletteAt = firstRecordOf(palette, EMR_CREATEDIBPATTERNBRUSHPT);
    ASSERT_NE(indicesAt, std::string::npos);
    ASSERT_NE(paletteAt, std::string::npos);
    const size_t paletteInfo = paletteAt + dwordAt(palette, paletteAt + kBrushInfoOffsetAt);
    const std::string compressed =
        withBytes(withBytes(gnuplot, monoInfo + kDibCompressionAt, le32(BI_RLE8)), monoInfo + kDibImageBytesAt,
                  le32(4));
    struct Row {
        const char* name;
        std::string file;
        bool accepted;
    };
    const std::vector<Row> rows = {
        {"gnuplot's monochrome brush as it writes it", gnuplot, true},
        {"GDI's DIB_PAL_COLORS brush as it records it", palette, true},
        // Guards: refused before, and still, each with no more bits than the
        // player would read.
        {"bits 4 bytes short of the 8 rows", withBytes(gnuplot, mono + kBrushBitsBytesAt, le32(28)), false},
        {"16 rows stated over 8 rows of bits", withBytes(gnuplot, monoInfo + kDibHeightAt, le32(16)), false},
        {"33 pixels a row, rows of 8 bytes", withBytes(gnuplot, monoInfo + kDibWidthAt, le32(33)), false},
        {"8 bits a pixel and no colour table", withBytes(gnuplot, monoInfo + kDibBitCountAt, le16(8)), false},
        {"two planes of 1 bit", withBytes(gnuplot, monoInfo + kDibPlanesAt, le16(2)), false},
        {"run-length compressed into 4 bytes, 4 bytes of bits stated",
         withBytes(compressed, mono + kBrushBitsBytesAt, le32(4)), false},
        {"usage DIB_RGB_COLORS, naming a colour table it lacks",
         withBytes(gnuplot, mono + kBrushUsageAt, le32(DIB_RGB_COLORS)), false},
        {"bits starting 16 bytes before the record's end",
         withBytes(gnuplot, mono + kBrushBitsOffsetAt, le32(monoBytes - 16)), false},
        {"DIB_PAL_INDICES without the table of quads the player reads",
         withBytes(indices, indicesAt + kBrushInfoBytesAt, le32(sizeof(BITMAPINFOHEADER))), false},
        {"DIB_PAL_COLORS with one index for a 1-bit bitmap",
         withBytes(withBytes(palette, paletteInfo + kDibColoursUsedAt, le32(1)), paletteAt + kBrushInfoBytesAt,
                   le32(sizeof(BITMAPINFOHEADER) + 2)),
         false},
        {"DIB_PAL_COLORS with its index table cut to one entry",
         withBytes(palette, paletteAt + kBrushInfoBytesAt, le32(sizeof(BITMAPINFOHEADER) + 2)), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(emfRecordsFit(reinterpret_cast<const uint8_t*>(row.file.data()), row.file.size()), row.accepted);
        if (row.accepted) {
            expectDrawnAsGdiPlaysIt(row.file, row.file);
            continue;
        }
        PixImage image;
        expectDecodeVerdict(image, row.file, kMetafileTypeId, "corrupted WMF");
    }
}

TEST(MetafileProducerFiles, RegionsGdiRecordsDrawAsGdiPlaysThem)
{
    // An ellipse's region (a band of rectangles a row) made the clip, a
    // star's filled, framed, painted and inverted under it, the clip saved
    // and restored around each, as a program's region calls come out of
    // GDI's recorder.
    const utility::ScopedGdiObject ellipse(CreateEllipticRgn(0, 0, 600, 400));
    const POINT star[] = {{300, 0}, {390, 160}, {600, 160}, {430, 250}, {500, 400},
                          {300, 300}, {100, 400}, {170, 250}, {0, 160}, {210, 160}};
    const utility::ScopedGdiObject starRegion(CreatePolygonRgn(star, 10, WINDING));
    const utility::ScopedGdiObject brush(CreateSolidBrush(RGB(30, 160, 60)));
    const auto region = [](const utility::ScopedGdiObject& object) { return static_cast<HRGN>(object.get()); };
    struct Row {
        const char* name;
        std::function<void(HDC)> draw;
    };
    const std::vector<Row> rows = {
        {"star filled and framed under an elliptic clip",
         [&](HDC dc) {
             SelectClipRgn(dc, region(ellipse));
             FillRgn(dc, region(starRegion), static_cast<HBRUSH>(brush.get()));
             FrameRgn(dc, region(ellipse), static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 3, 3);
         }},
        {"star painted and inverted, 50 times saved and restored around a clip",
         [&](HDC dc) {
             SelectObject(dc, brush.get());
             PaintRgn(dc, region(ellipse));
             for (int i = 0; i < 50; ++i) {
                 SaveDC(dc);
                 SelectClipRgn(dc, region(ellipse));
                 InvertRgn(dc, region(starRegion));
                 RestoreDC(dc, -1);
             }
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = recordedBy(row.draw);
        ASSERT_NE(firstRecordOf(file, EMR_EXTSELECTCLIPRGN), std::string::npos);
        expectDrawnAsGdiPlaysIt(file, file);
    }
}

}  // namespace
