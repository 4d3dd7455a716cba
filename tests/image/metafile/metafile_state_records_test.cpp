// EMF records that GDI would misread: records shorter than their fixed
// fields (the player reads the next record's bytes as theirs), a RESTOREDC
// level no player can take, and restores the path-bracket tracker cannot
// follow, after which it must not take a bracket as open that GDI holds
// closed.
#include <gtest/gtest.h>

#include <windows.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/metafile/metafile_framing.h"
#include "image/metafile/metafile_path_bracket.h"
#include "image/metafile/metafile_record_sizes.h"
#include "support/emf_builder.h"
#include "support/gdi_playback.h"
#include "support/little_endian.h"
#include "support/memory_canvas.h"
#include "support/png_fixtures.h"
#include "utility/scoped_resource.h"

namespace {

using namespace image_test;

// Holds the handling of EMF records against GDI itself, which serves as the reference in three
// ways. GDI records a metafile whose records must pass the framing check whole and fail it when
// cut short. It plays small pictures built by hand, and the decoder must either refuse each one or
// match GDI's pixels. Last, it is asked whether a path is open after playback, and the tracker
// that followed the same records is compared with its answer. The helpers that find and cut
// records work on raw bytes, relying on the type and size that start each record.
constexpr uint32_t kStateWmfType = 10;
constexpr char kStateCorrupted[] = "corrupted WMF";
constexpr int32_t kStateWidth = 400;
constexpr int32_t kStateHeight = 300;
// The offsets of a record's size, and of the header's count of the file's bytes.
constexpr size_t kRecordSizeAt = 4;
// Behind the header's type and size (8 bytes), two rectangles (32), the signature and the version
// (8).
constexpr size_t kHeaderFileBytesAt = 48;
// Its four bytes read as a signed number are -1. Placed after a RESTOREDC that lacks its level,
// this record therefore supplies a level of -1 to GDI, which reads on past the short record.
constexpr uint32_t kUnknownRecordType = 0xFFFFFFFF;

// A negative level counts back from the latest save, a positive one names a saved state from the
// first on. The cast keeps the bits, so -1 is written as 0xFFFFFFFF.
std::string stateRestore(int32_t level)
{
    return emfRecord(EMR_RESTOREDC, le32(static_cast<uint32_t>(level)));
}

// A 400 x 300 picture, a logical unit a pixel of the reference screen.
std::string statePicture(const std::vector<std::string>& records)
{
    // The frame is in hundredths of a millimetre; multiplying before dividing keeps whole-number
    // rounding below one such unit.
    const RECT frame{0, 0, kStateWidth * kEmfScreen.millimetres[0] * 100 / kEmfScreen.pixels[0],
                     kStateHeight * kEmfScreen.millimetres[1] * 100 / kEmfScreen.pixels[1]};
    return emfFile(RECT{0, 0, kStateWidth, kStateHeight}, frame, 3, records);
}

uint32_t stateU32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    // Copied, since an offset into a string need not be aligned for a 32-bit read. The caller
    // makes sure that four bytes are there.
    std::memcpy(&value, &bytes[at], sizeof(value));
    return value;
}

// `at` is an offset and not a pointer, so a span found in one string also fits a copy of it.
// `size` includes the 8 bytes of type and size.
struct EmfRecordSpan {
    uint32_t type;
    size_t at;
    uint32_t size;
};

std::vector<EmfRecordSpan> emfRecordSpans(const std::string& file)
{
    std::vector<EmfRecordSpan> records;
    for (size_t at = 0; at + 8 <= file.size();) {
        const EmfRecordSpan record{stateU32(file, at), at, stateU32(file, at + kRecordSizeAt)};
        // A size of 0 would leave `at` where it is and the loop would never end; anything below 8
        // cannot even hold the type and size.
        if (record.size < 8) {
            break;
        }
        records.push_back(record);
        at += record.size;
    }
    return records;
}

// `file` with `record` cut to its first `bytes`, its size and the header's
// count of the file's bytes told so.
std::string withEmfRecordCut(const std::string& file, const EmfRecordSpan& record, uint32_t bytes)
{
    // `bytes` must not exceed the record's size. A 12-byte record at 200 cut to 8 keeps the file
    // up to 208 and goes on from 212, so the file gets 4 bytes shorter.
    std::string cut = file.substr(0, record.at + bytes) + file.substr(record.at + record.size);
    // The cut lies behind this field, so its offset still holds. With the old size left in place
    // the next record would be looked for too far on, and the file could be refused for that and
    // not for the missing field.
    cut.replace(record.at + kRecordSizeAt, 4, le32(bytes));
    cut.replace(kHeaderFileBytesAt, 4, le32(static_cast<uint32_t>(cut.size())));
    return cut;
}

bool stateFits(const std::string& file)
{
    return emfRecordsFit(reinterpret_cast<const uint8_t*>(file.data()), file.size());
}

// Drawing into GDI's own recorder with every kind of call it writes a
// record of its own for, some with 32-bit and some with 16-bit points.
void drawEveryKindOfRecord(HDC dc, HDC bitmapDc)
{
    // 70000 does not fit 16 bits, so GDI has to write the 32-bit record for these points, and can
    // use the 16-bit one for the narrow set. It is the second point because every call below takes
    // that one in, whether it starts at the first point or the second.
    const POINT wide[4] = {{1, 2}, {70000, 40}, {50, 5}, {7, 80}};
    const POINT narrow[4] = {{1, 2}, {30, 40}, {50, 5}, {7, 80}};
    const BYTE kinds[4] = {PT_MOVETO, PT_LINETO, PT_LINETO, PT_LINETO};
    const DWORD lineCounts[2] = {2, 2};
    const INT polygonCounts[2] = {2, 2};
    // Has to come first: in the fixed mapping modes GDI ignores calls that set the window and
    // viewport extents.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 100, 100, nullptr);
    SetWindowOrgEx(dc, 1, 1, nullptr);
    SetViewportExtEx(dc, 100, 100, nullptr);
    SetViewportOrgEx(dc, 1, 1, nullptr);
    ScaleViewportExtEx(dc, 1, 1, 1, 1, nullptr);
    ScaleWindowExtEx(dc, 1, 1, 1, 1, nullptr);
    SetPixelV(dc, 3, 3, RGB(1, 2, 3));
    SetMapperFlags(dc, 1);
    SetBkMode(dc, TRANSPARENT);
    SetPolyFillMode(dc, WINDING);
    SetROP2(dc, R2_COPYPEN);
    SetStretchBltMode(dc, HALFTONE);
    SetTextAlign(dc, TA_TOP);
    SetTextColor(dc, RGB(1, 2, 3));
    SetBkColor(dc, RGB(3, 2, 1));
    SetArcDirection(dc, AD_CLOCKWISE);
    SetLayout(dc, 0);
    SetTextJustification(dc, 1, 1);
    // One region serves the clip here and the four region calls further down, so it is deleted
    // only at the end.
    HRGN region = CreateRectRgn(0, 0, 50, 50);
    ExtSelectClipRgn(dc, region, RGN_AND);
    OffsetClipRgn(dc, 1, 1);
    ExcludeClipRect(dc, 1, 1, 2, 2);
    IntersectClipRect(dc, 0, 0, 90, 90);
    SaveDC(dc);
    RestoreDC(dc, -1);
    // SetWorldTransform and ModifyWorldTransform fail unless the device context is in advanced
    // mode.
    SetGraphicsMode(dc, GM_ADVANCED);
    const XFORM identity{1, 0, 0, 1, 0, 0};
    SetWorldTransform(dc, &identity);
    ModifyWorldTransform(dc, &identity, MWT_LEFTMULTIPLY);
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    SelectObject(dc, pen);
    HBRUSH brush = CreateSolidBrush(RGB(1, 1, 1));
    SelectObject(dc, brush);
    MoveToEx(dc, 1, 1, nullptr);
    LineTo(dc, 5, 5);
    AngleArc(dc, 10, 10, 5, 0, 90);
    Ellipse(dc, 1, 1, 20, 20);
    Rectangle(dc, 1, 1, 20, 20);
    RoundRect(dc, 1, 1, 20, 20, 3, 3);
    Arc(dc, 1, 1, 20, 20, 1, 1, 20, 20);
    Chord(dc, 1, 1, 20, 20, 1, 1, 20, 20);
    Pie(dc, 1, 1, 20, 20, 1, 1, 20, 20);
    ArcTo(dc, 1, 1, 20, 20, 1, 1, 20, 20);
    ExtFloodFill(dc, 5, 5, 0, FLOODFILLBORDER);
    // The declared struct has room for exactly one entry, so a palette of one colour needs no
    // larger buffer.
    LOGPALETTE logical{0x300, 1, {{1, 2, 3, 0}}};
    HPALETTE palette = CreatePalette(&logical);
    SelectPalette(dc, palette, FALSE);
    for (const POINT* points : {wide, narrow}) {
        PolyDraw(dc, points, kinds, 4);
        PolyBezier(dc, points, 4);
        Polygon(dc, points, 3);
        Polyline(dc, points, 2);
        // PolyBezierTo starts from the current position and needs three points for a curve;
        // PolyBezier above brings its own start and needs four.
        PolyBezierTo(dc, points + 1, 3);
        PolylineTo(dc, points, 2);
        PolyPolyline(dc, points, lineCounts, 2);
        PolyPolygon(dc, points, polygonCounts, 2);
    }
    // Filling, stroking or aborting uses up the path, so each call gets a new one. EndPath must
    // come before the call, because these functions, AbortPath aside, work only on a finished
    // path.
    for (BOOL (*use)(HDC) : {FillPath, StrokeAndFillPath, StrokePath, FlattenPath, WidenPath, AbortPath}) {
        BeginPath(dc);
        MoveToEx(dc, 1, 1, nullptr);
        LineTo(dc, 9, 9);
        CloseFigure(dc);
        EndPath(dc);
        use(dc);
    }
    // Kept out of the loop because SelectClipPath takes a second argument and does not fit the
    // pointer type there.
    BeginPath(dc);
    LineTo(dc, 9, 9);
    EndPath(dc);
    SelectClipPath(dc, RGN_AND);
    GdiComment(dc, 4, reinterpret_cast<const BYTE*>("note"));
    FillRgn(dc, region, brush);
    FrameRgn(dc, region, brush, 1, 1);
    InvertRgn(dc, region);
    PaintRgn(dc, region);
    BitBlt(dc, 0, 0, 4, 4, bitmapDc, 0, 0, SRCCOPY);
    // PATCOPY needs no source, so this record carries no bitmap and is shorter than the one
    // before. The size test goes by the smallest record of each type.
    BitBlt(dc, 0, 0, 4, 4, nullptr, 0, 0, PATCOPY);
    StretchBlt(dc, 0, 0, 8, 8, bitmapDc, 0, 0, 4, 4, SRCCOPY);
    MaskBlt(dc, 0, 0, 4, 4, bitmapDc, 0, 0, nullptr, 0, 0, SRCCOPY);
    // Three corners: upper left, upper right and lower left. GDI works out the fourth, here (4,
    // 4).
    const POINT parallelogram[3] = {{0, 0}, {4, 0}, {0, 4}};
    PlgBlt(dc, parallelogram, bitmapDc, 0, 0, 4, 4, nullptr, 0, 0);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, 0};
    GdiAlphaBlend(dc, 0, 0, 4, 4, bitmapDc, 0, 0, 4, 4, blend);
    GdiTransparentBlt(dc, 0, 0, 4, 4, bitmapDc, 0, 0, 4, 4, 0);
    // A packed bitmap: the pixels follow the header directly, as 32 bits a pixel without
    // compression needs no colour table. 2 x 2 pixels are the four DWORDs. The pattern brush takes
    // the whole struct, the two calls below take header and pixels apart.
    struct {
        BITMAPINFOHEADER header;
        DWORD pixels[4];
    } packed{{sizeof(BITMAPINFOHEADER), 2, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0}, {0, 0, 0, 0}};
    const auto* info = reinterpret_cast<const BITMAPINFO*>(&packed.header);
    SetDIBitsToDevice(dc, 0, 0, 2, 2, 0, 0, 0, 2, packed.pixels, info, DIB_RGB_COLORS);
    StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 2, 2, packed.pixels, info, DIB_RGB_COLORS, SRCCOPY);
    HBRUSH dibBrush = CreateDIBPatternBrushPt(&packed, DIB_RGB_COLORS);
    SelectObject(dc, dibBrush);
    // CreateBitmap wants each row padded to 16 bits, hence a WORD for two pixels. The highest bit
    // of the first byte is the leftmost pixel, so 0x40 gives 0 1 and 0x80 gives 1 0, a chequered
    // pattern.
    const WORD monochromeRows[2] = {0x40, 0x80};
    HBITMAP monochrome = CreateBitmap(2, 2, 1, 1, monochromeRows);
    HBRUSH monochromeBrush = CreatePatternBrush(monochrome);
    SelectObject(dc, monochromeBrush);
    const LOGBRUSH solid{BS_SOLID, 0, 0};
    // An extended pen has a record type of its own, apart from that of the plain pen made above.
    HPEN geometric = ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 3, &solid, 0, nullptr);
    SelectObject(dc, geometric);
    HFONT font = CreateFontW(12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, L"Arial");
    SelectObject(dc, font);
    ExtTextOutW(dc, 1, 1, 0, nullptr, L"ab", 2, nullptr);
    ExtTextOutW(dc, 1, 1, 0, nullptr, L"", 0, nullptr);
    POLYTEXTW polyText{1, 1, 2, L"ab", 0, {0, 0, 0, 0}, nullptr};
    PolyTextOutW(dc, &polyText, 1);
    TRIVERTEX vertices[2] = {{0, 0, 0, 0, 0, 0}, {4, 4, 0, 0, 0, 0}};
    // The two numbers are indices into `vertices`: opposite corners of the rectangle, (0, 0) and
    // (4, 4).
    GRADIENT_RECT shape{0, 1};
    GdiGradientFill(dc, vertices, 2, &shape, 1, GRADIENT_FILL_RECT_H);
    // Stock objects go back in first, since a GDI object must not be deleted while it is selected.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    // Deleted while the recorder is still open, so that GDI writes the deletions as records too.
    // The casts give the list one element type, as the handle types differ.
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(brush), static_cast<HGDIOBJ>(geometric),
                           static_cast<HGDIOBJ>(dibBrush), static_cast<HGDIOBJ>(monochromeBrush),
                           static_cast<HGDIOBJ>(monochrome), static_cast<HGDIOBJ>(font),
                           static_cast<HGDIOBJ>(region)}) {
        DeleteObject(object);
    }
    // Palettes are selected with a call of their own, so the default one is put back apart from
    // the other objects, and before the delete.
    SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteObject(palette);
}

// The bytes of a metafile GDI recorded from drawEveryKindOfRecord.
std::string recordedByGdi()
{
    utility::ScopedMemoryDc bitmapDc(CreateCompatibleDC(nullptr));
    // The memory device context still holds its default monochrome bitmap, so one made compatible
    // with it is monochrome as well. That will do, as the test looks at the sizes of records and
    // not at colours.
    utility::ScopedGdiObject bitmap(CreateCompatibleBitmap(bitmapDc.get(), 4, 4));
    if (!bitmapDc || !bitmap) {
        // Failure is told by an empty string, which the caller asserts against.
        return {};
    }
    HDC recorder = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    if (recorder == nullptr) {
        return {};
    }
    // The old bitmap is kept to be put back after recording. `bitmap` is destroyed before
    // `bitmapDc`, in reverse order of declaration, and must not be selected by then.
    HGDIOBJ previous = SelectObject(bitmapDc.get(), bitmap.get());
    drawEveryKindOfRecord(recorder, bitmapDc.get());
    SelectObject(bitmapDc.get(), previous);
    HENHMETAFILE metafile = CloseEnhMetaFile(recorder);
    // Called without a buffer, GetEnhMetaFileBits returns the size needed; the second call fills
    // the string.
    std::string bytes(GetEnhMetaFileBits(metafile, 0, nullptr), '\0');
    GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), reinterpret_cast<BYTE*>(&bytes[0]));
    DeleteEnhMetaFile(metafile);
    return bytes;
}

TEST(MetafileRecordSizes, EveryRecordGdiWritesFitsAndIsRefusedCutShortOfItsFixedFields)
{
    const std::string file = recordedByGdi();
    ASSERT_FALSE(file.empty());
    ASSERT_TRUE(stateFits(file));
    const std::vector<EmfRecordSpan> records = emfRecordSpans(file);
    // The smallest and not just any size, since records of one type vary with what they carry: a
    // BITBLT may come with or without a bitmap. The fixed part can be no longer than the shortest
    // of them.
    std::map<uint32_t, uint32_t> smallestByType;
    for (const EmfRecordSpan& record : records) {
        const auto found = smallestByType.find(record.type);
        if (found == smallestByType.end() || record.size < found->second) {
            smallestByType[record.type] = record.size;
        }
    }
    // Some eighty kinds of record, each with its fixed fields at least.
    EXPECT_GE(smallestByType.size(), 80u);
    for (const auto& [type, smallest] : smallestByType) {
        SCOPED_TRACE("record type " + std::to_string(type) + ", " + std::to_string(smallest) + " bytes");
        EXPECT_LE(emfFixedRecordBytes(type), smallest);
        // A type GDI writes with more than its type and size has fields the
        // table must know of.
        EXPECT_TRUE(smallest == 8 || emfFixedRecordBytes(type) > 8);
    }
    // Cut one dword short of its fixed fields, each record is refused.
    // (Records that count points, strings or bitmaps were refused so before.)
    for (const EmfRecordSpan& record : records) {
        const uint32_t fixed = emfFixedRecordBytes(record.type);
        // Such a type has nothing to lose but its type and size, without which there is no record
        // to test.
        if (fixed <= 8) {
            continue;
        }
        SCOPED_TRACE("record type " + std::to_string(record.type) + " at " + std::to_string(record.at));
        // Each cut starts from the intact file, so only one record is short at a time. Taking off
        // 4 bytes keeps the length a multiple of four, so the refusal cannot come from the
        // alignment: a 12-byte RESTOREDC is left with 8.
        EXPECT_FALSE(stateFits(withEmfRecordCut(file, record, fixed - 4)));
    }
}

struct StateRow {
    const char* name;
    std::vector<std::string> records;
    bool decodes;
};

uint32_t stateWindowColour()
{
    const COLORREF c = GetSysColor(COLOR_WINDOW);
    // A COLORREF has red in its lowest byte, while this value has red on top. An orange of 255,
    // 128, 0 is 0x0080FF as a COLORREF and comes out as 0xFF8000.
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

TEST(MetafileStateRecords, RecordsGdiWouldMisreadAreRefusedBeforeTheyPlay)
{
    const std::string save = emfRecord(EMR_SAVEDC, "");
    const std::string begin = emfRecord(EMR_BEGINPATH, "");
    const std::string abort = emfRecord(EMR_ABORTPATH, "");
    // A RESTOREDC without its level: GDI reads the level from the next record.
    const std::string levelless = emfRecord(EMR_RESTOREDC, "");
    const std::string unknown = emfRecord(kUnknownRecordType, "");
    const std::string brush = emfCreateBrush(1, RGB(30, 160, 60));
    const std::string select = emfSelectObject(1);
    const std::string ellipse = emfBox(EMR_ELLIPSE, RECT{150, 100, 250, 200});
    // Inside an open path bracket GDI only adds a shape to the path and paints nothing, so whether
    // a bracket is held to be open decides what this ellipse counts for.
    const std::string farEllipse = emfBox(EMR_ELLIPSE, RECT{-1000000, -1000000, 1000000, 1000000});
    // The second row must stay second, as its size is checked by index below: six records of 8
    // bytes, one of 12 and one of 24 make 84, and header and end-of-file record bring it to 212.
    // INT_MIN has no positive counterpart in 32 bits, so it cannot be negated; INT_MIN + 1 can. A
    // level of -1000 would need 1,000 saves of 8 bytes each, far more than such a file holds.
    const std::vector<StateRow> rows = {
        {"RESTOREDC of 8 bytes after a save", {brush, select, save, levelless, ellipse}, false},
        {"BEGINPATH, SAVEDC, ABORTPATH, RESTOREDC of 8 bytes, an unknown record, ABORTPATH, RESTOREDC -1, "
         "far ellipse",
         {begin, save, abort, levelless, unknown, abort, stateRestore(-1), farEllipse},
         false},
        {"RESTOREDC INT_MIN after a save", {brush, select, save, stateRestore(INT_MIN), ellipse}, false},
        {"RESTOREDC INT_MIN with nothing saved", {brush, select, stateRestore(INT_MIN), ellipse}, false},
        {"RESTOREDC INT_MIN + 1", {brush, select, save, stateRestore(INT_MIN + 1), ellipse}, false},
        {"RESTOREDC further back than the file has room for saves",
         {brush, select, save, stateRestore(-1000), ellipse}, false},
        {"SETMAPMODE without its mode", {brush, select, emfRecord(EMR_SETMAPMODE, ""), ellipse}, false},
        {"ROUNDRECT without its corner size", {brush, select, emfBox(EMR_ROUNDRECT, RECT{150, 100, 250, 200})},
         false},
        {"SETWORLDTRANSFORM without its last field",
         {brush, select, emfRecord(EMR_SETWORLDTRANSFORM, std::string(20, '\0')), ellipse}, false},
        {"SETVIEWPORTORGEX without its y",
         {brush, select, emfRecord(EMR_SETVIEWPORTORGEX, le32(10)), ellipse}, false},
        // Guards: levels GDI takes or leaves, which played before.
        {"RESTOREDC -1 after a save", {brush, select, save, stateRestore(-1), ellipse}, true},
        {"RESTOREDC 1 after a save", {brush, select, save, stateRestore(1), ellipse}, true},
        {"RESTOREDC -2 after one save", {brush, select, save, stateRestore(-2), ellipse}, true},
        {"RESTOREDC 0", {brush, select, stateRestore(0), ellipse}, true},
        {"RESTOREDC 5 after one save", {brush, select, save, stateRestore(5), ellipse}, true},
        {"RESTOREDC -3 after three saves", {brush, select, save, save, save, stateRestore(-3), ellipse}, true},
    };
    for (const StateRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = statePicture(row.records);
        PixImage image;
        const bool decoded = decodeBytes(image, file, kStateWmfType);
        EXPECT_EQ(decoded, row.decodes) << image.LastError();
        if (decoded) {
            // Being accepted is not enough: the levels GDI ignores must leave the same picture
            // here as in GDI, down to the pixel.
            EXPECT_EQ(pixelsDifferingFromGdiPlayback(image, file), 0u);
        } else {
            // Checks the reason as well, so that a file turned down for its cost would not pass as
            // refused for its records.
            EXPECT_STREQ(image.LastError(), kStateCorrupted);
        }
    }
    // The path sequence above is the 212-byte file that played its far
    // ellipse unchecked.
    EXPECT_EQ(statePicture(rows[1].records).size(), 212u);
}

// The tracker's view of the path bracket and GDI's own, before the
// end-of-file record.
struct BracketViews {
    PathBracketTracker tracker;
    // Set only when the end-of-file record arrives; false until then, and also if playback stops
    // early.
    bool gdiOpen = false;
};

// Feeds each record to the tracker, then plays it, as the player does; at
// the end asks GDI: ending a path succeeds only inside an open bracket.
int CALLBACK followAndPlay(HDC dc, HANDLETABLE* handles, const ENHMETARECORD* record, int handleCount, LPARAM data)
{
    auto* views = reinterpret_cast<BracketViews*>(data);
    if (record->iType == EMR_EOF) {
        // Asking this way closes the bracket, so it can be done only once, when no record that
        // draws is left.
        views->gdiOpen = EndPath(dc) != FALSE;
    }
    views->tracker.follow(dc, *record);
    PlayEnhMetaFileRecord(dc, handles, record, static_cast<UINT>(handleCount));
    return 1;
}

TEST(MetafilePathBracket, TrackerNeverTakesABracketAsOpenThatGdiHoldsClosed)
{
    const std::string begin = emfRecord(EMR_BEGINPATH, "");
    const std::string end = emfRecord(EMR_ENDPATH, "");
    const std::string abort = emfRecord(EMR_ABORTPATH, "");
    const std::string save = emfRecord(EMR_SAVEDC, "");
    const std::string levelless = emfRecord(EMR_RESTOREDC, "");
    const std::string unknown = emfRecord(kUnknownRecordType, "");
    struct Row {
        const char* name;
        // States the device context holds saved before the metafile plays.
        int savedBefore;
        std::vector<std::string> records;
        bool gdiOpen;
        bool trackerOpen;
    };
    // In the first row GDI saves an open bracket, aborts it, brings it back with the levelless
    // restore and aborts it again; no save is left for the final -1. A tracker that missed the
    // levelless restore would still count that save and reopen the bracket. In the second, level 1
    // drops the saves made beforehand too, so the next save is level 1 again and level 3 does not
    // exist.
    const std::vector<Row> rows = {
        {"a levelless RESTOREDC that GDI takes as -1, then ABORTPATH, RESTOREDC -1",
         0, {begin, save, abort, levelless, unknown, abort, stateRestore(-1)}, false, false},
        {"a restore into the states saved before playback, then an absolute one past the saves",
         2, {save, stateRestore(1), begin, save, abort, stateRestore(3)}, false, false},
        {"a restore into the states saved before playback, then a relative one to a save made since",
         2, {save, stateRestore(1), begin, save, abort, stateRestore(-1)}, true, true},
        // Guards: restores followed exactly, as before, or taken as leaving
        // no bracket open.
        {"a levelless RESTOREDC that GDI takes as -1, the bracket it brings back open",
         0, {begin, save, abort, levelless, unknown}, true, false},
        {"BEGINPATH, SAVEDC, ABORTPATH, RESTOREDC -1", 0, {begin, save, abort, stateRestore(-1)}, true, true},
        {"BEGINPATH, SAVEDC, ENDPATH, RESTOREDC 2 with a state saved before", 1,
         {begin, save, end, stateRestore(2)}, true, true},
        {"SAVEDC, BEGINPATH, RESTOREDC -1", 0, {save, begin, stateRestore(-1)}, false, false},
        {"BEGINPATH, RESTOREDC 0 (GDI leaves the bracket open)", 0, {begin, stateRestore(0)}, true, false},
        {"BEGINPATH, SAVEDC, RESTOREDC 0, ABORTPATH, RESTOREDC -1", 0,
         {begin, save, stateRestore(0), abort, stateRestore(-1)}, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = statePicture(row.records);
        MemoryCanvas canvas(kStateWidth, kStateHeight, stateWindowColour());
        ASSERT_TRUE(canvas.ready());
        HENHMETAFILE metafile =
            SetEnhMetaFileBits(static_cast<UINT>(file.size()), reinterpret_cast<const BYTE*>(file.data()));
        ASSERT_NE(metafile, nullptr);
        // These saves shift the absolute levels: with one made here, the file's first SAVEDC is
        // level 2, which is the level that row restores.
        for (int i = 0; i < row.savedBefore; ++i) {
            SaveDC(canvas.dc());
        }
        BracketViews views;
        const RECT area{0, 0, kStateWidth, kStateHeight};
        EnumEnhMetaFile(canvas.dc(), metafile, followAndPlay, &views, &area);
        DeleteEnhMetaFile(metafile);
        EXPECT_EQ(views.gdiOpen, row.gdiOpen);
        EXPECT_EQ(views.tracker.open(), row.trackerOpen);
        // Fails in one case only, the tracker open and GDI closed. The reverse is allowed, and
        // three rows expect it: where the tracker cannot follow a restore it gives the bracket up
        // as closed.
        EXPECT_TRUE(views.gdiOpen || !views.tracker.open());
    }
}

}  // namespace
