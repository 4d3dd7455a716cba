// Metafile records whose cost on the player has no bound of its own: far
// shapes that cost nothing there and still play as GDI plays them, an
// Inkscape drawing with objects far off its page, a file of far fills and
// strokes that gets the same answer on every decode, and small hostile files
// (absurd pens, gradients that lie about their size or cover too much, wide
// pens and many long edges within reach, fonts absurd on the device, also
// in a producer's file, bitmaps the player would read outside their record,
// stretches and text advances the player cannot hold) that are refused or
// drawn, never crash.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "image/core/pix_image.h"
#include "image/metafile/metafile_cost_rates.h"
#include "image/metafile/metafile_device_reach.h"
#include "image/metafile/metafile_framing.h"
#include "image/metafile/metafile_gradient_weight.h"
#include "image/metafile/metafile_outline_weight.h"
#include "image/metafile/metafile_playback.h"
#include "image/metafile/metafile_record.h"
#include "image/metafile/metafile_record_points.h"
#include "image/metafile/metafile_record_weight.h"
#include "support/decode_verdict.h"
#include "support/emf_builder.h"
#include "support/fixture_files.h"
#include "support/little_endian.h"
#include "support/memory_canvas.h"
#include "support/picture_compare.h"
#include "support/png_fixtures.h"

namespace {

using namespace image_test;

// The same type number goes with each file decoded here, the enhanced metafiles and the one
// placeable Windows metafile alike, so the two formats have to be told apart by their bytes.
constexpr uint32_t kHostileWmfType = 10;
// These messages are compared with the decoder's last error as whole strings, so rewording one in
// the decoder means changing it here too. This one stands for reach on the device and for region
// memory.
constexpr char kHostileTooFar[] = "WMF draws far beyond its picture";
// Expected where the summed charges of the records pass the playback budget, although each
// coordinate is within reach.
constexpr char kHostileTooSlow[] = "WMF takes too long to draw";
// Expected where a record contradicts itself: counts larger than what it stores, an index past its
// vertices, or a bitmap offset that leads outside it.
constexpr char kHostileCorrupted[] = "corrupted WMF";

// A picture `width` x `height` pixels whose frame is that many pixels of the
// reference screen, so that a logical unit is a device pixel.
std::string hostilePicture(int32_t width, int32_t height, const std::vector<std::string>& records,
                           const RECT* frame = nullptr)
{
    // An EMF frame is measured in hundredths of a millimetre, hence the factor 100. Multiplying
    // before the integer division keeps the rounding error under one hundredth; dividing first
    // would lose most of the value.
    const RECT ownFrame{0, 0, width * kEmfScreen.millimetres[0] * 100 / kEmfScreen.pixels[0],
                        height * kEmfScreen.millimetres[1] * 100 / kEmfScreen.pixels[1]};
    // A caller's own frame replaces only the frame; the bounds stay `width` x `height` pixels. The
    // ratio of the two sets the size of a logical unit, so a frame of (0,0,1,1) turns one unit
    // into thousands of pixels.
    return emfFile(RECT{0, 0, width, height}, frame != nullptr ? *frame : ownFrame, 3, records);
}

// The width is in logical units, so the mapping, the world transform and the frame all scale it
// before it reaches the device. The second coordinate of a LOGPEN's width is ignored by GDI and
// written as 0. `slot` is the index that a later emfSelectObject must name.
std::string hostilePen(uint32_t slot, int32_t width, COLORREF colour)
{
    return emfRecord(EMR_CREATEPEN,
                     le32(slot) + le32(PS_SOLID) + emfI32(width) + emfI32(0) + le32(colour));
}

// Sets the current position, from which the next line-to, polyline-to or Bézier-to record starts.
// Inside a path bracket it also begins a new figure.
std::string hostileMoveTo(int32_t x, int32_t y)
{
    return emfRecord(EMR_MOVETOEX, emfI32(x) + emfI32(y));
}

std::string hostileLineTo(int32_t x, int32_t y)
{
    return emfRecord(EMR_LINETO, emfI32(x) + emfI32(y));
}

// EMR_POLYLINE (32-bit points) or a record of the same layout.
std::string hostilePoints32(uint32_t type, const std::vector<POINT>& points)
{
    // The count is taken from the list itself, so this builder cannot lie about it. Tests that
    // need a false count write their payload by hand.
    std::string payload = emfNoBounds() + le32(static_cast<uint32_t>(points.size()));
    for (const POINT& point : points) {
        payload += emfI32(point.x) + emfI32(point.y);
    }
    return emfRecord(type, payload);
}

// A closed path through `corners`, then `use` (EMR_FILLPATH, EMR_STROKEPATH...).
std::vector<std::string> hostilePath(const std::vector<POINT>& corners, uint32_t use)
{
    // `corners` must hold at least one point, as the first is read without a check. The path is
    // opened before the move, because points recorded ahead of EMR_BEGINPATH would not belong to
    // it.
    std::vector<std::string> records{emfRecord(EMR_BEGINPATH, ""), hostileMoveTo(corners[0].x, corners[0].y)};
    for (size_t i = 1; i < corners.size(); ++i) {
        records.push_back(hostileLineTo(corners[i].x, corners[i].y));
    }
    // Closing the figure adds the edge back to the first corner, so three corners give a triangle
    // of three edges without repeating the first point.
    records.push_back(emfRecord(EMR_CLOSEFIGURE, ""));
    records.push_back(emfRecord(EMR_ENDPATH, ""));
    // This payload suits the records that carry just bounds, such as EMR_FILLPATH, EMR_STROKEPATH
    // and EMR_STROKEANDFILLPATH. EMR_SELECTCLIPPATH carries a combine mode instead and cannot be
    // built through this helper.
    records.push_back(emfRecord(use, emfNoBounds()));
    return records;
}

// An open path of one line, then `use` (EMR_STROKEPATH...).
std::vector<std::string> hostileLinePath(POINT from, POINT to, uint32_t use)
{
    // Without EMR_CLOSEFIGURE the figure stays open, so a stroke covers the line once; a closed
    // one would also stroke the way back and cost about twice as much.
    return {emfRecord(EMR_BEGINPATH, ""), hostileMoveTo(from.x, from.y), hostileLineTo(to.x, to.y),
            emfRecord(EMR_ENDPATH, ""), emfRecord(use, emfNoBounds())};
}

// A closed path of a circle as Inkscape writes one: four Béziers.
std::vector<std::string> hostileCirclePath(POINT centre, int32_t radius, uint32_t use)
{
    const int32_t x = centre.x;
    const int32_t y = centre.y;
    // The control points lie 0.5523 of the radius from the ends of each quarter, the usual fit of
    // a cubic to a circle: radius 500 gives 276 and 100,000 gives 55,230. The product is formed in
    // 32 bits, so a radius above 388,825 would overflow it.
    const int32_t k = radius * 5523 / 10000;
    // Each Bézier-to starts at the current position, so the move supplies the first point and the
    // last point of each quarter starts the next. Reordering the quarters would break the circle
    // into crossing curves.
    return {emfRecord(EMR_BEGINPATH, ""),
            hostileMoveTo(x + radius, y),
            hostilePoints32(EMR_POLYBEZIERTO, {{x + radius, y + k}, {x + k, y + radius}, {x, y + radius}}),
            hostilePoints32(EMR_POLYBEZIERTO, {{x - k, y + radius}, {x - radius, y + k}, {x - radius, y}}),
            hostilePoints32(EMR_POLYBEZIERTO, {{x - radius, y - k}, {x - k, y - radius}, {x, y - radius}}),
            hostilePoints32(EMR_POLYBEZIERTO, {{x + k, y - radius}, {x + radius, y - k}, {x + radius, y}}),
            emfRecord(EMR_CLOSEFIGURE, ""),
            emfRecord(EMR_ENDPATH, ""),
            emfRecord(use, emfNoBounds())};
}

// EMR_POLYPOLYLINE of the given lines.
std::string hostilePolyPolyline(const std::vector<std::vector<POINT>>& lines)
{
    // The counts of all lines come before the points of all lines in the record, so the two are
    // gathered in separate strings and joined at the end.
    std::string counts;
    std::string points;
    uint32_t total = 0;
    for (const std::vector<POINT>& line : lines) {
        counts += le32(static_cast<uint32_t>(line.size()));
        for (const POINT& point : line) {
            points += emfI32(point.x) + emfI32(point.y);
        }
        total += static_cast<uint32_t>(line.size());
    }
    // After the bounds come the number of lines and the total number of points. For lines of 2 and
    // 3 points that is 2, 5, then the counts 2 and 3, then five points of 8 bytes each.
    return emfRecord(EMR_POLYPOLYLINE,
                     emfNoBounds() + le32(static_cast<uint32_t>(lines.size())) + le32(total) + counts + points);
}

// EMR_GRADIENTFILL: `declaredVertices` in its count, `vertices` stored, then
// the shapes' vertex indexes as given.
std::string hostileGradient(uint32_t mode, uint32_t declaredVertices, const std::vector<POINT>& vertices,
                            uint32_t shapes, const std::vector<uint32_t>& indexes)
{
    // Neither count is compared with what follows, which lets a test declare 0x10000000 vertices
    // and store none, or two triangles and store the indexes of one.
    std::string payload = emfNoBounds() + le32(declaredVertices) + le32(shapes) + le32(mode);
    uint16_t shade = 0;
    for (const POINT& vertex : vertices) {
        // A vertex is its position and four 16-bit channels: red, green, blue and alpha. Only red
        // changes, from 0 through 0x5500 and 0xAA00 to 0xFF00 over the first four vertices, so
        // neighbouring vertices differ in colour and the blend shows in a comparison.
        payload += emfI32(vertex.x) + emfI32(vertex.y) + le16(shade) + le16(0xFF00) + le16(0) + le16(0);
        shade = static_cast<uint16_t>(shade + 0x5500);
    }
    // A triangle takes three indexes and a rectangle two. They are written as given, so they may
    // name a vertex that is not there or be too few for the declared shapes.
    for (uint32_t index : indexes) {
        payload += le32(index);
    }
    return emfRecord(EMR_GRADIENTFILL, payload);
}

// The parts are laid one after another in the order given. That order matters to playback: a pen,
// brush, mapping or transform has to come before the shape it should affect.
std::vector<std::string> hostileJoin(std::vector<std::vector<std::string>> parts)
{
    std::vector<std::string> records;
    for (std::vector<std::string>& part : parts) {
        records.insert(records.end(), part.begin(), part.end());
    }
    return records;
}

// The mapping mode goes first, because GDI ignores window and viewport extents while the mode is
// MM_TEXT. The scale is viewport over window on both axes: (1, 1024) makes a unit 1024 times as
// large.
std::vector<std::string> hostileMapping(int32_t window, int32_t viewport)
{
    return {emfRecord(EMR_SETMAPMODE, le32(MM_ANISOTROPIC)), emfRecord(EMR_SETWINDOWEXTEX, emfI32(window) + emfI32(window)),
            emfRecord(EMR_SETVIEWPORTEXTEX, emfI32(viewport) + emfI32(viewport))};
}

// GetSysColor answers with red in the low byte, while the canvas pixels and the decoded picture
// are compared as 0xRRGGBB, so the channels are repacked. The colour is read from the system at
// run time and so may differ between machines.
uint32_t hostileWindowColour()
{
    const COLORREF c = GetSysColor(COLOR_WINDOW);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// GDI's own playback of `bytes` into a 32-bit DIB of the decoded picture's
// size on the window background: the pixels that differ, and those that GDI
// painted at all.
struct HostileComparison {
    // Counts pixels whose red, green or blue differ at all; there is no tolerance, and alpha is
    // not looked at.
    size_t differing = 0;
    // Guards against a comparison of two blank pictures, which would show no difference either. A
    // shape painted in the window colour itself is not counted, so tests use other colours.
    size_t painted = 0;
};

// GDI's own playback of `bytes` into a 32-bit DIB `width` x `height` on
// the window background, row by row.
std::vector<uint32_t> hostileGdiPixels(const std::string& bytes, int32_t width, int32_t height)
{
    std::vector<uint32_t> pixels;
    // SetEnhMetaFileBits makes a metafile of its own from the bytes, which therefore has to be
    // deleted below. It answers null for bytes it does not accept; that fails the test and returns
    // an empty list.
    HENHMETAFILE metafile =
        SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
    EXPECT_NE(metafile, nullptr);
    if (metafile == nullptr) {
        return pixels;
    }
    MemoryCanvas canvas(width, height, hostileWindowColour());
    EXPECT_TRUE(canvas.ready());
    const RECT area{0, 0, width, height};
    // Playback stretches the metafile's frame to `area`, so the size passed in must be that of the
    // decoded picture for the pixels to correspond.
    PlayEnhMetaFile(canvas.dc(), metafile, &area);
    DeleteEnhMetaFile(metafile);
    // Row by row from the top, so that entry y * width + x belongs to pixel (x, y), the order in
    // which the decoded picture's bytes are walked.
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            pixels.push_back(canvas.pixel(x, y));
        }
    }
    return pixels;
}

// Plays the same bytes through GDI at the decoded size and compares pixel by pixel. Call it after
// a successful decode, since the size is taken from `image`.
HostileComparison compareHostileWithGdi(const PixImage& image, const std::string& bytes)
{
    HostileComparison result;
    const std::vector<uint32_t> gdi = hostileGdiPixels(bytes, image.Width(), image.Height());
    // Both counts stay 0 here. The missing metafile has already failed the test in
    // hostileGdiPixels, and a caller that expects painted pixels fails again.
    if (gdi.empty()) {
        return result;
    }
    const ReferencePicture ours = pictureOf(image);
    for (size_t i = 0; i < gdi.size(); ++i) {
        // Four bytes a pixel: for i = 3 the channels are at bytes 12, 13 and 14, and the alpha at
        // 15 is skipped.
        const uint8_t* p = &ours.rgba[i * 4];
        const uint32_t colour = (p[0] << 16) | (p[1] << 8) | p[2];
        result.differing += colour != gdi[i] ? 1 : 0;
        result.painted += gdi[i] != hostileWindowColour() ? 1 : 0;
    }
    return result;
}

// A file's records, named.
struct HostileRecordsRow {
    const char* name;
    std::vector<std::string> records;
};

// Shapes that reach millions of pixels but whose cost does not grow with that distance must still
// decode, and must match GDI exactly. It keeps the far-reach checks from being tightened into a
// plain limit on coordinates.
TEST(MetafileFarRecords, RecordsThatCostNothingFarAwayPlayAsGdiPlaysThem)
{
    const COLORREF purple = RGB(128, 0, 128);
    // By convention the pen takes slot 1 and the brush slot 2, each selected right after it is
    // made, so these four records can precede any shape.
    const std::vector<std::string> thinPen = {hostilePen(1, 1, purple), emfSelectObject(1),
                                              emfCreateBrush(2, RGB(30, 160, 60)), emfSelectObject(2)};
    // Doubles both axes without moving the origin, so the rectangle from -1,000,000 to 1,000,000
    // across and 20 to 60 down lands at 2 million pixels either side on rows 40 to 120.
    const XFORM doubled{2, 0, 0, 2, 0, 0};
    // Something on the page beside a record that lands wholly off it.
    const std::string onPageMark = emfBox(EMR_RECTANGLE, RECT{50, 50, 150, 120});
    // Each row must leave something on the page, since the painted count has to be above 0. The
    // tall bitmap, for example, runs from row 9 * 1024 = 9,216 to row 131,072 * 1024, about 134
    // million, wholly below the 300 rows of the picture, so the mark is added.
    const std::vector<HostileRecordsRow> rows = {
        {"line to a point 12.5 million pixels away",
         hostileJoin({thinPen, {hostileMoveTo(10, 10), hostileLineTo(12500000, 4000000), hostileLineTo(-12500000, 200)}})},
        {"polyline through far points",
         hostileJoin({thinPen, {hostilePoints32(EMR_POLYLINE, {{5, 5}, {12500000, 7}, {-12500000, 12500000}, {200, 290}})}})},
        {"rectangle around the page from -100000 to 100000",
         hostileJoin({thinPen, {emfBox(EMR_RECTANGLE, RECT{-100000, -100000, 100000, 150})}})},
        {"rectangle a million pixels across under a doubling transform",
         hostileJoin({thinPen, {emfWorldTransform(doubled), emfBox(EMR_RECTANGLE, RECT{-1000000, 20, 1000000, 60})}})},
        {"rectangle with a 5-pixel pen far across",
         hostileJoin({{hostilePen(1, 5, purple), emfSelectObject(1)},
                      {emfBox(EMR_RECTANGLE, RECT{-900000, 30, 900000, 120})}})},
        {"bitmap stretched 25 million pixels wide", {emfStretchDib(RECT{-12500000, -12500000, 12500000, 12500000})}},
        {"bitmap stretched 100 million pixels tall under an anisotropic mapping",
         hostileJoin({{onPageMark}, hostileMapping(1, 1024), {emfStretchDib(RECT{0, 131072, 19, 9})}})},
        {"filled path of an upright rectangle far off",
         hostileJoin({thinPen, hostilePath({{-12500000, -12500000}, {-12497500, -12500000}, {-12497500, -12498750},
                                             {-12500000, -12498750}},
                                            EMR_FILLPATH),
                      {onPageMark}})},
        {"filled path of an upright rectangle far across the page",
         hostileJoin({thinPen, hostilePath({{-12500000, 100}, {12500000, 100}, {12500000, 200}, {-12500000, 200}},
                                            EMR_FILLPATH)})},
    };
    for (const HostileRecordsRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = hostilePicture(400, 300, row.records);
        // A small file earns little playback time through its bytes, so a row that grew past this
        // size would no longer show that the far shape itself is cheap.
        ASSERT_LT(file.size(), 1024u);
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, file, kHostileWmfType)) << image.LastError();
        // The picture keeps the size its header gives, however far the records reach.
        EXPECT_EQ(image.Width(), 400);
        const HostileComparison comparison = compareHostileWithGdi(image, file);
        EXPECT_EQ(comparison.differing, 0u);
        EXPECT_GT(comparison.painted, 0u);
    }
}

// Wide strokes and slanted fills do cost more the further they reach, so these rows stay at
// distances whose charge fits the budget. The longer counterparts are expected to be refused in
// SmallHostileFilesAreRefusedOrDrawnNeverCrash.
TEST(MetafileFarRecords, FarStrokesAndFillsWhoseCostFitsTheBudgetPlayAsGdiPlaysThem)
{
    const COLORREF blue = RGB(32, 80, 192);
    const std::vector<std::string> widePen = {hostilePen(1, 30, blue), emfSelectObject(1),
                                              emfCreateBrush(2, RGB(200, 40, 30)), emfSelectObject(2)};
    // One logical unit is one pixel here, so this pen is a pixel wide and is charged by the pixels
    // it draws on the picture. That is why it may go 12.5 million pixels away, while a 30-pixel
    // pen over that distance is refused.
    const std::vector<std::string> thinPen = {hostilePen(1, 1, blue), emfSelectObject(1)};
    const std::string onPageMark = emfBox(EMR_RECTANGLE, RECT{50, 50, 150, 120});
    // Each reaches far beyond the 400 x 300 picture, and each costs the
    // player some milliseconds there.
    const std::vector<HostileRecordsRow> rows = {
        {"path stroked with a 30-pixel pen to 100,000 pixels",
         hostileJoin({widePen, hostileLinePath({200, 150}, {100200, 100150}, EMR_STROKEPATH)})},
        {"line drawn with a 30-pixel pen to 100,000 pixels",
         hostileJoin({widePen, {hostileMoveTo(200, 150), hostileLineTo(100200, 100150)}})},
        {"polyline with a 30-pixel pen through the picture, 100,000 pixels each way",
         hostileJoin({widePen, {hostilePoints32(EMR_POLYLINE, {{-99800, -99850}, {200, 150}, {100200, 100150}})}})},
        {"polypolyline with a 30-pixel pen, two lines to 100,000 pixels",
         hostileJoin(
             {widePen, {hostilePolyPolyline({{{200, 150}, {100200, 100150}}, {{0, 300}, {-100000, 100300}}})}})},
        {"triangle filled through the picture to a million pixels",
         hostileJoin({widePen, hostilePath({{200, 150}, {1000200, 1000150}, {0, 1000150}}, EMR_FILLPATH)})},
        {"triangle stroked with a 30-pixel pen and filled to 100,000 pixels",
         hostileJoin({widePen, hostilePath({{200, 150}, {100200, 100150}, {0, 100150}}, EMR_STROKEANDFILLPATH)})},
        {"circle of Béziers filled 100,000 pixels off the picture",
         hostileJoin({widePen, hostileCirclePath({100000, 150}, 500, EMR_FILLPATH), {onPageMark}})},
        {"path stroked with a thin pen to 12.5 million pixels",
         hostileJoin({thinPen, hostileLinePath({200, 150}, {12500000, 12500000}, EMR_STROKEPATH)})},
    };
    for (const HostileRecordsRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = hostilePicture(400, 300, row.records);
        ASSERT_LT(file.size(), 1024u);
        PixImage image;
        // The verdict is kept rather than asserted, so one refused row is reported and the
        // remaining rows still run. Without a picture there is nothing to compare, hence the
        // continue.
        const bool decoded = decodeBytes(image, file, kHostileWmfType);
        EXPECT_TRUE(decoded) << image.LastError();
        if (!decoded) {
            continue;
        }
        const HostileComparison comparison = compareHostileWithGdi(image, file);
        EXPECT_EQ(comparison.differing, 0u);
        EXPECT_GT(comparison.painted, 0u);
    }
}

// As Inkscape writes far-off strokes: 12 paths filled from the middle of a
// 4000 x 4000 picture 2 million rows down, each followed by a line
// stroked with a 3-pixel pen 100,000 rows down. Their charges together come
// to well over the half second the file's bytes earn, under a quarter of
// what the picture adds.
constexpr int32_t kLongStrokesSide = 4000;
// Used both by the file below and by the outlines in
// RowsOnEitherSideOfTheBudgetSitFourTimesFromIt. A change here moves the file's charge and has to
// keep the margins checked there.
constexpr int32_t kLongStrokesFillRows = 2000000;
// Much shorter than the fills, because a pen wider than a pixel is charged for each row of its
// segment even where the row lies off the picture.
constexpr int32_t kLongStrokesStrokeRows = 100000;

std::string longStrokesThrough()
{
    // The middle is row and column 2000, so each shape starts on the picture and leaves it through
    // the bottom edge.
    const int32_t middle = kLongStrokesSide / 2;
    std::vector<std::vector<std::string>> parts = {
        {hostilePen(1, 3, RGB(20, 40, 160)), emfSelectObject(1), emfCreateBrush(2, RGB(200, 40, 30)),
         emfSelectObject(2)}};
    // The apexes stand at columns 1400, 1500 and so on to 2500. Each triangle widens by 80 columns
    // over 2 million rows, so on the 2,000 rows it has on the picture it stays far narrower than a
    // pixel; nearly all its cost lies outside.
    for (int i = 0; i < 12; ++i) {
        const int32_t x = middle - 600 + i * 100;
        parts.push_back(hostilePath({{x, middle}, {x + 40, middle + kLongStrokesFillRows},
                                     {x - 40, middle + kLongStrokesFillRows}},
                                    EMR_FILLPATH));
        // The stroke comes after the fill of the same pass and starts from the same point, so it
        // is painted over it.
        parts.push_back(hostileLinePath({x, middle}, {x + 30, middle + kLongStrokesStrokeRows}, EMR_STROKEPATH));
    }
    return hostilePicture(kLongStrokesSide, kLongStrokesSide, hostileJoin(parts));
}

// Decodes the same bytes six times and expects success each time. The answer has to come from
// computed charges; one taken from elapsed time could change from run to run with the load of the
// machine.
TEST(MetafileFarRecords, FileOfFarFillsAndStrokesGetsOneAnswerOnEveryDecode)
{
    const std::string file = longStrokesThrough();
    ASSERT_LT(file.size(), 4096u);
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE(run);
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, file, kHostileWmfType)) << image.LastError();
        // The comparison with GDI runs on the first decode alone; the other five check just that
        // the verdict stays the same.
        if (run == 0) {
            const HostileComparison comparison = compareHostileWithGdi(image, file);
            EXPECT_EQ(comparison.differing, 0u);
            EXPECT_GT(comparison.painted, 0u);
        }
    }
}

// Checks the charges behind the other tests without drawing: cases expected to decode must cost at
// most a quarter of the budget and those expected to be refused at least four times it, so that a
// modest change of the rates does not flip a verdict.
TEST(MetafileFarRecords, RowsOnEitherSideOfTheBudgetSitFourTimesFromIt)
{
    const RECT picture{0, 0, kLongStrokesSide, kLongStrokesSide};
    const DeviceMapping identity{1, 0, 0, 1, 0, 0};
    // The budget grows with the file's bytes and the picture's size. 1024 bytes stands for a small
    // file, so the room measured here comes mainly from the picture.
    const double budget = metafilePlaybackBudgetNanoseconds(1024, picture);
    // Half of the 4000 x 4000 picture, that is 8 million pixels.
    const std::vector<POINT> triangle = {{0, 0}, {4000, 0}, {0, 4000}};
    std::vector<uint32_t> manyTriangles;
    // The same three vertices are named 150 times, so the record grows by 12 bytes a triangle
    // while the pixels to paint reach 1.2 billion.
    for (int i = 0; i < 150; ++i) {
        manyTriangles.insert(manyTriangles.end(), {0, 1, 2});
    }
    // Reads the string's bytes as the record they encode. The reference is used just during the
    // call, so the temporary strings passed below live long enough.
    const auto gradientCharge = [&](const std::string& record) {
        return gradientChargeNanoseconds(*reinterpret_cast<const ENHMETARECORD*>(record.data()), identity, picture);
    };
    EXPECT_LE(4 * gradientCharge(hostileGradient(GRADIENT_FILL_TRIANGLE, 3, triangle, 1, {0, 1, 2})), budget);
    // With the line above this brackets the rates: if the charge grows in step with the triangles,
    // one triangle must cost between 4/150, about 2.7%, and 25% of the budget.
    EXPECT_GE(gradientCharge(hostileGradient(GRADIENT_FILL_TRIANGLE, 3, triangle, 150, manyTriangles)), 4 * budget);

    const int32_t middle = kLongStrokesSide / 2;
    // The triangle of longStrokesThrough at the middle column. The file's copies are shifted
    // sideways, which changes neither their rows nor their length, so one outline can stand for
    // the twelve.
    const Outline fill{{{{{middle, middle}, {middle + 40, middle + kLongStrokesFillRows},
                          {middle - 40, middle + kLongStrokesFillRows}},
                         true}},
                       false};
    const Outline stroke{{{{{middle, middle}, {middle + 30, middle + kLongStrokesStrokeRows}}, false}}, false};
    // Twelve fills and twelve strokes, the strokes with the 3-pixel pen the file selects. The
    // count and the width must follow longStrokesThrough, or the margins below speak of another
    // file.
    const double longStrokesCharge = 12 * (outlineWeight(fill, identity, picture, true, 0).nanoseconds +
                                           outlineWeight(stroke, identity, picture, false, 3).nanoseconds);
    EXPECT_LE(4 * longStrokesCharge, budget);
    // As much as the half second a small file's bytes earn.
    EXPECT_GE(longStrokesCharge, 0.5e9);
}

// Takes the records of a real producer through the same far-reach checks, so that limits tuned on
// the built files cannot quietly turn away such drawings.
TEST(MetafileFarRecords, InkscapeDrawingWithObjectsFarOffItsPageMatchesGdi)
{
    const std::string file = readProduced(L"metafile", L"inkscape-offpage.emf");
    ASSERT_FALSE(file.empty());
    PixImage image;
    ASSERT_TRUE(decodeBytes(image, file, kHostileWmfType)) << image.LastError();
    const HostileComparison comparison = compareHostileWithGdi(image, file);
    // More than half of the pixels must differ from the window colour, which the page's background
    // provides. A playback that lost the page and kept a small shape would fail here.
    EXPECT_EQ(comparison.differing, 0u);
    // The page is drawn: its background, the blue rectangle and the red disc.
    EXPECT_GT(comparison.painted, static_cast<size_t>(image.Width()) * image.Height() / 2);
    std::printf("Inkscape EMF: %dx%d picture compared with GDI's playback\n", image.Width(), image.Height());
}

// A font record whose LOGFONTW width (at byte 16 of the record) is `width`.
std::string hostileFontOfWidth(uint32_t slot, int32_t height, int32_t width)
{
    // In the record, 8 bytes of type and size and 4 of slot are followed by the LOGFONTW: height
    // at 12, width at 16. Four bytes replace four, so the size field at the front stays true.
    std::string record = emfCreateFont(slot, height, L"Arial");
    record.replace(16, 4, emfI32(width));
    return record;
}

// A font record turned by `escapement` and `orientation` (tenths of a
// degree, at bytes 20 and 24 of the record).
std::string hostileTurnedFont(std::string record, int32_t escapement, int32_t orientation)
{
    // An escapement of 200 turns the text by 20 degrees. Taking the record by value lets this be
    // chained onto hostileFontOfWidth, giving a font both wide and turned.
    record.replace(20, 4, emfI32(escapement));
    return record.replace(24, 4, emfI32(orientation));
}

// Puts the scaling first, then the font, its selection and the text, so the font is realised under
// that scaling. The font must have been created in slot 1, which is the one selected here.
std::vector<std::string> hostileText(std::vector<std::string> scaling, const std::string& font,
                                     const std::string& text = emfTextOut(0, 0, L"W"))
{
    scaling.push_back(font);
    scaling.push_back(emfSelectObject(1));
    scaling.push_back(text);
    return scaling;
}

// A placeable Windows metafile, 400 x 300 pixels at 96 units per inch, of a
// line drawn with a pen 300 units wide under a viewport of 30000 per unit.
std::string hostileWidePenWindowsMetafile()
{
    // A null name keeps the metafile in memory. GDI itself records the calls, so just the
    // placeable header below is written by hand.
    HDC recorder = CreateMetaFileW(nullptr);
    SetMapMode(recorder, MM_ANISOTROPIC);
    SetWindowExtEx(recorder, 1, 1, nullptr);
    // The mapping mode has to be set before the two extents, as in hostileMapping. The pen's 300
    // units then come to 300 * 30,000 = 9 million before any scaling by the player.
    SetViewportExtEx(recorder, 30000, 30000, nullptr);
    HPEN pen = CreatePen(PS_SOLID, 300, RGB(0, 0, 0));
    SelectObject(recorder, pen);
    MoveToEx(recorder, 0, 0, nullptr);
    LineTo(recorder, 1, 1);
    // Closing ends the recording and gives back the handle; the pen is no longer selected into the
    // recorder, so it can be deleted next.
    HMETAFILE metafile = CloseMetaFile(recorder);
    DeleteObject(pen);
    // The first call, with no buffer, answers the size and the second fills the string made from
    // it.
    std::string wmf(GetMetaFileBitsEx(metafile, 0, nullptr), '\0');
    GetMetaFileBitsEx(metafile, static_cast<UINT>(wmf.size()), &wmf[0]);
    DeleteMetaFile(metafile);
    // Key, handle, box, units per inch and reserved words, then their XOR.
    const uint16_t words[10] = {0xCDD7, 0x9AC6, 0, 0, 0, 400, 300, 96, 0, 0};
    std::string placeable;
    uint16_t checksum = 0;
    // The checksum is the XOR of the ten words before it. Written low byte first, they and the
    // checksum make the 22-byte header that stands in front of the ordinary metafile.
    for (uint16_t word : words) {
        placeable += le16(word);
        checksum ^= word;
    }
    return placeable + le16(checksum) + wmf;
}

// From (x, top) down `rows` and back, `segments` times, `step` to the right
// each time.
std::vector<POINT> hostileZigzag(int32_t x, int32_t top, int32_t rows, int segments, int32_t step)
{
    // Gives `segments` + 1 points, even ones at `top` and odd ones at `top` + `rows`. With top
    // -65,400 and 131,500 rows the lower points are at 66,100, and 1,000 segments give 1,001
    // points.
    std::vector<POINT> points;
    for (int i = 0; i <= segments; ++i) {
        points.push_back(POINT{x + i * step, i % 2 == 0 ? top : top + rows});
    }
    return points;
}

// A path bracket around a 16-bit poly-line-to through `points` from the
// first, closed, then `use`.
std::vector<std::string> hostileZigzagPath(const std::vector<POINT>& points, std::string use)
{
    // The first point goes into the move and is left out of the polyline-to. The points are stored
    // in 16 bits, so coordinates must stay from -32,768 to 32,767. `use` is a finished record,
    // which allows EMR_SELECTCLIPPATH with its combine mode.
    return {emfRecord(EMR_BEGINPATH, ""), hostileMoveTo(points[0].x, points[0].y),
            emfPoints16(EMR_POLYLINETO16, std::vector<POINT>(points.begin() + 1, points.end())),
            emfRecord(EMR_CLOSEFIGURE, ""), emfRecord(EMR_ENDPATH, ""), std::move(use)};
}

// One table of small files, each with the exact verdict it must get. A row that is accepted by
// mistake can keep the player busy or use much memory, so a failure here may show as a test that
// hangs rather than one that reports.
TEST(MetafileHostileRecords, SmallHostileFilesAreRefusedOrDrawnNeverCrash)
{
    // Under the tiny frame a logical unit is some ten thousand pixels; under
    // the other, a 400 x 300 picture shows 1000 x 750 units.
    const RECT tinyFrame{0, 0, 1, 1};
    // The frame is made as for a 1000 x 750 picture while the bounds stay 400 x 300, so a unit
    // becomes 400 / 1000 = 0.4 pixels.
    const RECT twoFifthsFrame{0, 0, 1000 * kEmfScreen.millimetres[0] * 100 / kEmfScreen.pixels[0],
                              750 * kEmfScreen.millimetres[1] * 100 / kEmfScreen.pixels[1]};
    const std::vector<std::string> line = {hostileMoveTo(1, 1), hostileLineTo(300, 200)};
    // Ten million units wide under the default one pixel to the unit, so the pen itself breaks the
    // reach even though the shapes drawn with it stay on the picture.
    const std::vector<std::string> penMillions = {hostilePen(1, 10000000, RGB(0, 0, 0)), emfSelectObject(1)};
    const std::vector<std::string> pen1000 = {hostilePen(1, 1000, RGB(0, 0, 0)), emfSelectObject(1)};
    const std::vector<POINT> triangle = {{0, 0}, {4000, 0}, {0, 4000}};
    // From the picture's centre a million rows down and back, 60 times.
    std::vector<POINT> farZigzag;
    // 61 points make 60 segments of a million rows each, 60 million rows from a few hundred bytes
    // of points. It checks that segments are added up, as one segment by itself tells little.
    for (int i = 0; i < 61; ++i) {
        farZigzag.push_back(i % 2 == 0 ? POINT{200, 150} : POINT{1000200, 1000150});
    }
    std::vector<uint32_t> manyTriangles;
    // 450 indexes that name the same triangle again and again: the vertices pass the record checks
    // and the cost lies in the repetition.
    for (int i = 0; i < 150; ++i) {
        manyTriangles.insert(manyTriangles.end(), {0, 1, 2});
    }
    // Within the reach of a 1000 x 750 picture, yet costly there.
    const auto penOf = [](int32_t width) {
        // Uses slot 1 and black, like the pens above. The width is the variable, since these rows
        // hold the shape and change how far the pen spreads around it.
        return std::vector<std::string>{hostilePen(1, width, RGB(0, 0, 0)), emfSelectObject(1)};
    };
    const auto onPicture = [](const std::vector<std::string>& records) { return hostilePicture(1000, 750, records); };
    // Centred on (500, 375), the middle of the 1000 x 750 picture, so the picture lies deep inside
    // the curve.
    const RECT radius20000{500 - 20000, 375 - 20000, 500 + 20000, 375 + 20000};
    // From the right of the centre to straight above it, a quarter turn in GDI's default
    // counterclockwise direction. The arc, the chord and the pie share these ends and differ in
    // how they are closed.
    const POINT arcStart{500 + 20000, 375};
    const POINT arcEnd{500, 375 - 20000};
    // Its rows run to 66,100, which 16 bits cannot hold, so it goes into 32-bit records alone. The
    // two zigzags below stay within -32,000 to 32,000 and fit the 16-bit ones.
    const std::vector<POINT> longZigzag = hostileZigzag(0, -65400, 131500, 1000, 1);
    // Fewer edges, 600, set two columns apart, so the zigzag spans 1,200 columns; it is used for
    // the path brackets.
    const std::vector<POINT> tallZigzag = hostileZigzag(0, -32000, 64000, 600, 2);
    const std::vector<POINT> shortZigzag = hostileZigzag(0, -32000, 64000, 1000, 1);
    // Its payload is the way the path is combined with the clip, not bounds, so it is built here
    // and handed over whole.
    const std::string selectClipPath = emfRecord(EMR_SELECTCLIPPATH, le32(RGN_AND));
    // Text whose glyphs each record draws at their bound, 100 times.
    std::vector<std::string> textAtTheBound = {emfCreateFont(1, -4000, L"Arial"), emfSelectObject(1)};
    // The font is created and selected once and the text repeated, so each record's charge may be
    // acceptable by itself while the hundred together pass the budget.
    for (int i = 0; i < 100; ++i) {
        textAtTheBound.push_back(emfTextOut(0, 0, L"Hi"));
    }
    // The files are complete before the loop starts. The expected message also says which check
    // must answer: reach or region memory, time, or the record's own consistency.
    struct Row {
        const char* name;
        std::string file;
        const char* message;  // null: decodes
    };
    // The scaled size decides, not the stored number: a pen of 1000 under a mapping of 1:3000 is 3
    // million pixels wide and one of 10 under a world transform of a million is 10 million. Rows
    // with a null message mark the other side of the limits and must keep decoding.
    const std::vector<Row> rows = {
        {"pen 10 million wide, one line", hostilePicture(400, 300, hostileJoin({penMillions, line})), kHostileTooFar},
        {"pen 10 million wide, rectangle",
         hostilePicture(400, 300, hostileJoin({penMillions, {emfBox(EMR_RECTANGLE, RECT{1, 1, 300, 200})}})),
         kHostileTooFar},
        {"pen 10 million wide, 16-bit polyline",
         hostilePicture(400, 300, hostileJoin({penMillions, {emfPoints16(EMR_POLYLINE16, {{1, 1}, {300, 200}})}})),
         kHostileTooFar},
        {"pen 10 million wide, stroked path",
         hostilePicture(400, 300, hostileJoin({penMillions, hostilePath({{1, 1}, {300, 1}, {300, 200}}, EMR_STROKEPATH)})),
         kHostileTooFar},
        {"pen 1000 under a mapping of 1:3000",
         hostilePicture(400, 300, hostileJoin({hostileMapping(1, 3000), pen1000, line})), kHostileTooFar},
        {"pen 1000 under a mapping of 1:100000",
         hostilePicture(400, 300, hostileJoin({hostileMapping(1, 100000), pen1000, line})), kHostileTooFar},
        {"pen 10 under a world transform of a million",
         hostilePicture(400, 300,
                        hostileJoin({{emfWorldScale(1e6f), hostilePen(1, 10, RGB(0, 0, 0)), emfSelectObject(1)}, line})),
         kHostileTooFar},
        {"pen 1000 under a frame of (0,0,1,1)", hostilePicture(400, 300, hostileJoin({pen1000, line}), &tinyFrame),
         kHostileTooFar},
        {"placeable WMF's pen 300 wide under a viewport of 30000", hostileWidePenWindowsMetafile(), kHostileTooFar},
        {"pen 5 wide on a line 12.5 million pixels long",
         hostilePicture(400, 300,
                        hostileJoin({{hostilePen(1, 5, RGB(0, 0, 0)), emfSelectObject(1)},
                                     {hostileMoveTo(1, 1), hostileLineTo(12500000, 12500000)}})),
         kHostileTooFar},
        {"pen 30 wide on a path stroked 12.5 million pixels away",
         hostilePicture(400, 300,
                        hostileJoin({{hostilePen(1, 30, RGB(0, 0, 0)), emfSelectObject(1)},
                                     hostileLinePath({200, 150}, {12500000, 12500000}, EMR_STROKEPATH)})),
         kHostileTooFar},
        {"pen 30 wide on a polyline through the picture 60 times, a million rows each",
         hostilePicture(400, 300, hostileJoin({{hostilePen(1, 30, RGB(0, 0, 0)), emfSelectObject(1)},
                                              {hostilePoints32(EMR_POLYLINE, farZigzag)}})),
         kHostileTooFar},
        {"pen 30 wide on a circle of Béziers stroked far across the picture",
         hostilePicture(400, 300, hostileJoin({{hostilePen(1, 30, RGB(0, 0, 0)), emfSelectObject(1)},
                                              hostileCirclePath({100200, 150}, 100000, EMR_STROKEPATH)})),
         kHostileTooFar},
        {"triangle filled through the picture, 25 million rows tall",
         hostilePicture(400, 300, hostilePath({{200, -12500000}, {300, 12500000}, {0, 12500000}}, EMR_FILLPATH)),
         kHostileTooFar},
        {"path bracket ended by restoring the state saved before it, then an ellipse of 2,000,000 pixels",
         hostilePicture(400, 300,
                        {emfRecord(EMR_SAVEDC, ""), emfRecord(EMR_BEGINPATH, ""),
                         emfRecord(EMR_RESTOREDC, emfI32(-1)),
                         emfBox(EMR_ELLIPSE, RECT{-1000000, -1000000, 1000000, 1000000})}),
         kHostileTooFar},
        {"gradient of 0x10000000 vertices with none stored",
         hostilePicture(400, 300, {hostileGradient(GRADIENT_FILL_TRIANGLE, 0x10000000, {}, 1, {0, 1, 2})}),
         kHostileCorrupted},
        {"gradient rectangle of 0x10000000 vertices with none stored",
         hostilePicture(400, 300, {hostileGradient(GRADIENT_FILL_RECT_H, 0x10000000, {}, 1, {0, 1})}),
         kHostileCorrupted},
        {"gradient of 100000 vertices with three stored",
         hostilePicture(400, 300, {hostileGradient(GRADIENT_FILL_TRIANGLE, 100000, triangle, 1, {0, 1, 2})}),
         kHostileCorrupted},
        {"gradient with more triangles than stored",
         hostilePicture(400, 300, {hostileGradient(GRADIENT_FILL_TRIANGLE, 3, triangle, 2, {0, 1, 2})}),
         kHostileCorrupted},
        {"gradient triangle naming a vertex past the count",
         hostilePicture(400, 300, {hostileGradient(GRADIENT_FILL_TRIANGLE, 3, triangle, 1, {0, 1, 3})}),
         kHostileCorrupted},
        {"gradient rectangle naming a vertex past the count",
         hostilePicture(400, 300, {hostileGradient(GRADIENT_FILL_RECT_V, 2, {{0, 0}, {400, 300}}, 1, {0, 7})}),
         kHostileCorrupted},
        {"gradient of 150 triangles each over half of a 4000-pixel picture",
         hostilePicture(4000, 4000, {hostileGradient(GRADIENT_FILL_TRIANGLE, 3, triangle, 150, manyTriangles)}),
         kHostileTooSlow},
        {"gradient of 150 triangles each over half of a 4000-pixel picture, inside a path bracket (GDI draws it)",
         hostilePicture(4000, 4000,
                        {emfRecord(EMR_BEGINPATH, ""),
                         hostileGradient(GRADIENT_FILL_TRIANGLE, 3, triangle, 150, manyTriangles)}),
         kHostileTooSlow},
        {"gradient of one triangle over half of a 4000-pixel picture",
         hostilePicture(4000, 4000, {hostileGradient(GRADIENT_FILL_TRIANGLE, 3, triangle, 1, {0, 1, 2})}), nullptr},
        {"ellipse of radius 20,000 with a 60,000-pixel pen",
         onPicture(hostileJoin({penOf(60000), {emfBox(EMR_ELLIPSE, radius20000)}})), kHostileTooSlow},
        {"chord of radius 20,000 with a 60,000-pixel pen",
         onPicture(hostileJoin({penOf(60000), {emfArc(EMR_CHORD, radius20000, arcStart, arcEnd)}})), kHostileTooSlow},
        {"pie of radius 20,000 with a 60,000-pixel pen",
         onPicture(hostileJoin({penOf(60000), {emfArc(EMR_PIE, radius20000, arcStart, arcEnd)}})), kHostileTooSlow},
        {"arc of radius 20,000 with a 60,000-pixel pen",
         onPicture(hostileJoin({penOf(60000), {emfArc(EMR_ARC, radius20000, arcStart, arcEnd)}})), kHostileTooSlow},
        {"rounded rectangle of 40,000 pixels with corners 30,000 wide and a 60,000-pixel pen",
         onPicture(hostileJoin({penOf(60000), {emfRecord(EMR_ROUNDRECT, emfBox(EMR_ROUNDRECT, radius20000).substr(8) +
                                                                             emfI32(30000) + emfI32(30000))}})),
         kHostileTooSlow},
        {"ellipse of radius 5,000 with a 65,000-pixel pen",
         onPicture(hostileJoin({penOf(65000), {emfBox(EMR_ELLIPSE, RECT{-4500, -4625, 5500, 5375})}})),
         kHostileTooSlow},
        // Guards, these two: refused before as well, though only once the
        // record had held the player for some 20 to 30 seconds.
        {"ellipse with a 30-unit pen under a viewport of 1024 to the unit on a 19 x 9 picture",
         hostilePicture(19, 9,
                        hostileJoin({hostileMapping(1, 1024), penOf(30), {emfBox(EMR_ELLIPSE, RECT{0, 0, 19, 9})}})),
         kHostileTooSlow},
        {"far polypolyline with a thin pen, then an ellipse with a 20,000-pixel pen",
         onPicture(hostileJoin({{hostilePolyPolyline({{{0, 0}, {5000000, 5000000}}, {{0, 700}, {-5000000, 700}}})},
                                penOf(20000),
                                {emfBox(EMR_ELLIPSE, RECT{-4500, -4625, 5500, 5375})}})),
         kHostileTooSlow},
        // Each region would pass the memory bound many times over.
        {"polyline of 1,000 segments of 131,500 rows with a 30-pixel pen",
         onPicture(hostileJoin({penOf(30), {hostilePoints32(EMR_POLYLINE, longZigzag)}})), kHostileTooFar},
        {"polygon of 1,000 edges of 131,500 rows, filled",
         onPicture(hostileJoin({penOf(1), {hostilePoints32(EMR_POLYGON, longZigzag)}})), kHostileTooFar},
        {"16-bit polygon of 1,000 edges of 64,000 rows, filled",
         onPicture(hostileJoin({penOf(1), {emfPoints16(EMR_POLYGON16, shortZigzag)}})), kHostileTooFar},
        {"16-bit polyline of 1,000 segments of 64,000 rows with a 2-pixel pen",
         onPicture(hostileJoin({penOf(2), {emfPoints16(EMR_POLYLINE16, shortZigzag)}})), kHostileTooFar},
        {"path of 600 edges of 64,000 rows, filled",
         onPicture(hostileZigzagPath(tallZigzag, emfRecord(EMR_FILLPATH, emfNoBounds()))), kHostileTooFar},
        {"path of 600 edges of 64,000 rows, made the clip", onPicture(hostileZigzagPath(tallZigzag, selectClipPath)),
         kHostileTooFar},
        // A guard: refused before as well, once the glyphs had been drawn
        // for half a second.
        {"100 text records whose glyphs each cover as much as the largest picture",
         hostilePicture(400, 300, textAtTheBound), kHostileTooSlow},
        // A guard too: refused before only after 40 seconds in the one record.
        {"path of the outlines of 2,000 glyphs in a row that a text record adds, filled",
         onPicture({emfCreateFont(1, -120, L"Arial"), emfSelectObject(1), emfRecord(EMR_BEGINPATH, ""),
                    emfTextOut(0, 300, std::wstring(2000, L'W')), emfRecord(EMR_ENDPATH, ""),
                    emfRecord(EMR_FILLPATH, emfNoBounds())}),
         kHostileTooSlow},
        // A guard: refused before as well, its charge then passing the most
        // one far record could take.
        {"path of one line 8.5 million rows long stroked with a 400-pixel pen and filled",
         hostilePicture(400, 300, hostileJoin({penOf(400), hostileLinePath({200, 150}, {200, 8500150},
                                                                              EMR_STROKEANDFILLPATH)})),
         kHostileTooFar},
        {"font 1 unit tall under a world transform of 300000",
         hostilePicture(400, 300, hostileText({emfWorldScale(3e5f)}, emfCreateFont(1, -1, L"Arial"))),
         kHostileTooFar},
        {"font 1 unit tall under a mapping of 1:30000",
         hostilePicture(400, 300, hostileText(hostileMapping(1, 30000), emfCreateFont(1, -1, L"Arial"))),
         kHostileTooFar},
        {"font 536870912 units wide under a stretching frame",
         hostilePicture(400, 300, hostileText({}, hostileFontOfWidth(1, -12, 536870912)), &tinyFrame), kHostileTooFar},
        {"font 536870912 units wide", hostilePicture(400, 300, hostileText({}, hostileFontOfWidth(1, -12, 536870912))),
         kHostileTooFar},
        // Each glyph a bitmap of its turned box, some 20,000 x 60,000
        // pixels: 280 to 530 MiB and 1 to 4 s before, drawn "ok".
        {"200 glyphs of a font of default height 60000 units wide, in advanced mode under a world transform of 60 "
         "turned 200 degrees",
         hostilePicture(400, 300,
                        hostileText({emfWorldTransform(XFORM{-56.38f, -20.52f, 20.52f, -56.38f, 500, 500})},
                                    hostileFontOfWidth(1, 0, 60000),
                                    emfTextOut(0, 0, std::wstring(200, L'W'), GM_ADVANCED))),
         kHostileTooFar},
        {"200 glyphs of a font of default height 60000 units wide turned 20 degrees, in compatible mode under a "
         "world transform of 60",
         hostilePicture(400, 300,
                        hostileText({emfWorldScale(60)}, hostileTurnedFont(hostileFontOfWidth(1, 0, 60000), 200, 200),
                                    emfTextOut(0, 0, std::wstring(200, L'W')))),
         kHostileTooFar},
        {"200 glyphs of a font of default height 60000 units wide oriented 20 degrees, in advanced mode under a "
         "world transform of 60",
         hostilePicture(400, 300,
                        hostileText({emfWorldScale(60)}, hostileTurnedFont(hostileFontOfWidth(1, 0, 60000), 0, 200),
                                    emfTextOut(0, 0, std::wstring(200, L'W'), GM_ADVANCED))),
         kHostileTooFar},
        // The player's own mode cannot realise these fonts and answers
        // metrics of 0, but the text record realises them at full size.
        {"font 100000 tall in compatible mode at 0.4 pixels a unit",
         hostilePicture(400, 300, hostileText({}, emfCreateFont(1, 100000, L"Arial"), emfTextOut(0, 0, L"Hi")),
                        &twoFifthsFrame),
         nullptr},
        {"font 163840 tall in compatible mode at 0.4 pixels a unit",
         hostilePicture(400, 300, hostileText({}, emfCreateFont(1, 163840, L"Arial"), emfTextOut(0, 0, L"Hi")),
                        &twoFifthsFrame),
         nullptr},
        {"font of em 100000 in compatible mode at 0.4 pixels a unit",
         hostilePicture(400, 300, hostileText({}, emfCreateFont(1, -100000, L"Arial"), emfTextOut(0, 0, L"Hi")),
                        &twoFifthsFrame),
         nullptr},
        {"font 100000 tall and 40000 wide in compatible mode at 0.4 pixels a unit",
         hostilePicture(400, 300, hostileText({}, hostileFontOfWidth(1, 100000, 40000), emfTextOut(0, 0, L"Hi")),
                        &twoFifthsFrame),
         nullptr},
        {"font of em 60000 in advanced mode turned a quarter by the world transform",
         hostilePicture(400, 300,
                        hostileText({emfWorldTransform(XFORM{0, 1, -1, 0, 0, 0})}, emfCreateFont(1, -60000, L"Arial"),
                                    emfTextOut(0, 0, L"Hi", GM_ADVANCED))),
         nullptr},
        {"poly-text font of em 60000 in advanced mode under a world transform of 0.004",
         hostilePicture(400, 300,
                        hostileText({emfWorldScale(0.004f)}, emfCreateFont(1, -60000, L"Arial"),
                                    emfPolyTextOut(0, 0, L"Hi", GM_ADVANCED))),
         nullptr},
    };
    // The verdict helper does not stop the loop, so one wrong verdict leaves the remaining rows to
    // be checked. The size limit is an assertion and does stop it.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Holds even for the zigzag of 1,001 points of 8 bytes and the text of 2,000 characters,
        // so none of these files buys much time through its length.
        ASSERT_LT(row.file.size(), 16384u);
        PixImage image;
        expectDecodeVerdict(image, row.file, kHostileWmfType, row.message);
    }
}

// A record carrying a 2 x 2 bitmap of 32 bits after its fixed fields:
// `fixed` (from after the type and the size), whose bitmap fields at
// `fieldsAt` are set to point at the header and the pixels.
std::string hostileRecordWithBitmap(uint32_t type, std::string fixed, size_t fieldsAt)
{
    // Offsets count from the record's start, so the 8 bytes of type and size are added. The
    // 40-byte header follows the fixed fields and the 16 bytes of pixels follow it.
    const uint32_t infoAt = static_cast<uint32_t>(8 + fixed.size());
    // A BITMAPINFOHEADER: two pixels by two, one plane, 32 bits, uncompressed, 16 bytes of pixels.
    // The positive height means that the rows are stored from the bottom up.
    const std::string info = le32(40) + emfI32(2) + emfI32(2) + le16(1) + le16(32) + le32(BI_RGB) + le32(16) +
                             le32(0) + le32(0) + le32(0) + le32(0);
    const std::string bits = le32(0x00C01020) + le32(0x0020C010) + le32(0x001020C0) + le32(0x00C0C0C0);
    // `fieldsAt` counts from the record's start and `fixed` starts 8 bytes later, hence the
    // difference. `fixed` must already hold 16 placeholder bytes there; they are overwritten in
    // place, so the header offset worked out above stays right.
    fixed.replace(fieldsAt - 8, 16, le32(infoAt) + le32(40) + le32(infoAt + 40) + le32(16));
    return emfRecord(type, fixed + info + bits);
}

// The bitmap fields at `fieldsAt` of `record` replaced by these.
std::string hostileBitmapFields(std::string record, size_t fieldsAt, uint32_t infoOffset, uint32_t infoBytes,
                                uint32_t bitsOffset, uint32_t bitsBytes)
{
    // The four fields are replaced at their own length, so the record's size stays true while its
    // offsets may point anywhere. That keeps a refusal down to the bitmap fields and not to broken
    // framing.
    return record.replace(fieldsAt, 16, le32(infoOffset) + le32(infoBytes) + le32(bitsOffset) + le32(bitsBytes));
}

// The destination rectangle, the raster operation, the source corner, the
// source's transform (identity), its background colour and usage, then its
// bitmap's fields, as a blit records them.
std::string hostileBlitHead(const RECT& destination, uint32_t operation)
{
    const XFORM identity{1, 0, 0, 1, 0, 0};
    std::string transform;
    // Each float is stored by its bit pattern, copied with memcpy because reading it through an
    // integer pointer is not allowed by the language.
    for (float value : {identity.eM11, identity.eM12, identity.eM21, identity.eM22, identity.eDx, identity.eDy}) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        transform += le32(bits);
    }
    // With the 8 bytes in front, the transform starts at byte 52 of the record and the bitmap's
    // fields at byte 84, where the 16 zero bytes hold their place. Callers rely on both positions,
    // so a field added here would shift them.
    return emfNoBounds() + emfI32(destination.left) + emfI32(destination.top) +
           emfI32(destination.right - destination.left) + emfI32(destination.bottom - destination.top) +
           le32(operation) + emfI32(0) + emfI32(0) + transform + le32(0xFFFFFF) + le32(DIB_RGB_COLORS) +
           std::string(16, '\0');
}

// EMR_EXTTEXTOUTW or EMR_POLYTEXTOUTW (one block) of `text` at (x, y) in
// compatible mode, each character advanced by `advance` (and down by as
// much with ETO_PDY among `options`).
std::string hostileSpacedText(uint32_t type, int32_t x, int32_t y, const std::wstring& text, int32_t advance,
                              uint32_t options = 0)
{
    const bool poly = type == EMR_POLYTEXTOUTW;
    // The characters follow the fixed part: 8 bytes of type and size, 16 of bounds, 12 of mode and
    // scales and 40 of the text block make 76. A poly-text record has a 4-byte count of blocks
    // besides, which makes 80.
    const uint32_t charactersAt = poly ? 80 : 76;
    std::string characters;
    for (wchar_t c : text) {
        characters += le16(static_cast<uint16_t>(c));
    }
    // Padded to a multiple of four so that the advances start aligned: one character takes 2 bytes
    // and is padded to 4, a hundred take 200 and need nothing.
    characters.resize((characters.size() + 3) & ~size_t{3}, '\0');
    const uint32_t advancesAt = charactersAt + static_cast<uint32_t>(characters.size());
    std::string advances;
    // With ETO_PDY each character has a pair, across and down, so twice as many values are
    // written. Writing one set would make the player read past the end of the record.
    for (size_t i = 0; i < text.size() * ((options & ETO_PDY) != 0 ? 2 : 1); ++i) {
        advances += emfI32(advance);
    }
    // Both offsets count from the record's start. For 100 characters in a plain text record the
    // characters begin at 76 and the advances at 276.
    const std::string block = emfI32(x) + emfI32(y) + le32(static_cast<uint32_t>(text.size())) +
                              le32(charactersAt) + le32(options) + emfNoBounds() + le32(advancesAt);
    // The bit pattern of 1.0 for both scales.
    const std::string scales = le32(0x3F800000) + le32(0x3F800000);
    return emfRecord(type, emfNoBounds() + le32(GM_COMPATIBLE) + scales + (poly ? le32(1) : "") + block +
                               characters + advances);
}

// Seven record types that carry a bitmap are each drawn as written, then with four false sets of
// offsets and sizes. The honest variants show that a refusal comes from the offsets and not from
// the type of record.
TEST(MetafileHostileRecords, BitmapThePlayerWouldReadOutsideItsRecordIsRefused)
{
    // Each record, as a recorder writes it, and where its bitmap's fields lie.
    const RECT destination{10, 10, 90, 70};
    std::string stretchDibits = emfStretchDib(destination);
    // The bitmap's fields are at byte 48: 8 of type and size, 16 of bounds and six coordinates of
    // 4 bytes. The last values name the first scan line and the two lines to draw.
    std::string dibitsToDevice =
        hostileRecordWithBitmap(EMR_SETDIBITSTODEVICE,
                                emfNoBounds() + emfI32(10) + emfI32(10) + emfI32(0) + emfI32(0) +
                                    emfI32(2) + emfI32(2) + std::string(16, '\0') + le32(DIB_RGB_COLORS) +
                                    le32(0) + le32(2),
                                48);
    // Kept apart because the loop over the masks at the end needs the same head with a valid
    // source bitmap.
    const std::string maskHead = hostileBlitHead(destination, MAKEROP4(SRCCOPY, SRCCOPY));
    // The parallelogram's three corners, the source rectangle, then as a blit
    // from the transform on.
    const std::string plgHead = emfNoBounds() + emfI32(10) + emfI32(10) + emfI32(90) +
                                emfI32(10) + emfI32(10) + emfI32(70) + emfI32(0) + emfI32(0) +
                                emfI32(2) + emfI32(2) + hostileBlitHead(destination, 0).substr(44);
    // The mask's corner and usage, then 16 zero bytes for its bitmap's fields, which is how an
    // absent mask is recorded. Those fields end up at byte 112 of a MASKBLT record and 124 of a
    // PLGBLT one.
    const std::string noMask = emfI32(0) + emfI32(0) + le32(DIB_RGB_COLORS) + std::string(16, '\0');
    struct Kind {
        const char* name;
        std::vector<std::string> before;
        std::string record;
        // Where this type keeps the bitmap's header offset, header size, pixel offset and pixel
        // size, counted from the record's start. A wrong value would overwrite other fields and
        // test something else.
        size_t fieldsAt;
        // A brush paints nothing by being created, so the pattern brush needs its selection and a
        // rectangle behind it; the blits draw by themselves.
        std::vector<std::string> after;
    };
    // The plain and the masked blit go to a 2 x 2 destination, as neither stretches its bitmap.
    // The other blits spread it over 80 x 60 pixels.
    const std::vector<Kind> kinds = {
        {"BITBLT", {}, hostileRecordWithBitmap(EMR_BITBLT, hostileBlitHead(RECT{10, 10, 12, 12}, SRCCOPY), 84), 84,
         {}},
        {"STRETCHBLT", {},
         hostileRecordWithBitmap(EMR_STRETCHBLT,
                                 hostileBlitHead(destination, SRCCOPY) + emfI32(2) + emfI32(2), 84),
         84, {}},
        {"MASKBLT's source", {},
         hostileRecordWithBitmap(EMR_MASKBLT, hostileBlitHead(RECT{10, 10, 12, 12}, MAKEROP4(SRCCOPY, SRCCOPY)) + noMask,
                                 84),
         84, {}},
        {"PLGBLT's source", {}, hostileRecordWithBitmap(EMR_PLGBLT, plgHead + noMask, 96), 96, {}},
        {"SETDIBITSTODEVICE", {}, dibitsToDevice, 48, {}},
        {"STRETCHDIBITS", {}, stretchDibits, 48, {}},
        {"CREATEMONOBRUSH", {}, hostileRecordWithBitmap(EMR_CREATEMONOBRUSH, le32(1) + le32(DIB_RGB_COLORS) +
                                                                                  std::string(16, '\0'), 16),
         16, {emfSelectObject(1), emfBox(EMR_RECTANGLE, RECT{0, 0, 200, 150})}},
    };
    struct Lie {
        const char* name;
        bool atTheEnd;  // the header's offset at the record's end, else 1 GiB on
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const auto fileOf = [&](const std::string& record) {
            return hostilePicture(400, 300, hostileJoin({kind.before, {record}, kind.after}));
        };
        // As written, and with the header's size left 0 (the player reads
        // the header where the offset points all the same): drawn as GDI
        // draws it.
        const uint32_t infoAt = metafileLe32(reinterpret_cast<const uint8_t*>(kind.record.data()) + kind.fieldsAt);
        // The second variant sets the header size to 0 and names the pixels 40 bytes after the
        // header. It therefore counts on each kind holding a 40-byte header directly followed by
        // 16 bytes of pixels, which a new kind must keep to.
        for (const std::string& record :
             {kind.record, hostileBitmapFields(kind.record, kind.fieldsAt, infoAt, 0, infoAt + 40, 16)}) {
            const std::string file = fileOf(record);
            PixImage image;
            ASSERT_TRUE(decodeBytes(image, file, kHostileWmfType)) << image.LastError();
            EXPECT_EQ(compareHostileWithGdi(image, file).differing, 0u);
        }
        const uint32_t recordBytes = static_cast<uint32_t>(kind.record.size());
        // The header 1 GiB on, the header right at the record's end, the pixels 1 GiB on, and the
        // pixels 8 bytes before the end where 16 are needed. The stated sizes of the misplaced
        // parts are 0, so a check of offset plus stated size alone would accept the second and the
        // fourth; the real sizes have to be worked out.
        const std::vector<std::string> lies = {
            hostileBitmapFields(kind.record, kind.fieldsAt, 0x40000000, 0, 0, 0),
            hostileBitmapFields(kind.record, kind.fieldsAt, recordBytes, 0, 0, 0),
            hostileBitmapFields(kind.record, kind.fieldsAt, infoAt, 40, 0x40000000, 0),
            hostileBitmapFields(kind.record, kind.fieldsAt, infoAt, 0, recordBytes - 8, 0),
        };
        for (size_t i = 0; i < lies.size(); ++i) {
            SCOPED_TRACE(i);
            PixImage image;
            EXPECT_FALSE(decodeBytes(image, fileOf(lies[i]), kHostileWmfType));
            EXPECT_STREQ(image.LastError(), kHostileCorrupted);
        }
    }
    // Masks the recorder leaves out have no fields; one named 1 GiB on with
    // a size of 0 was read there all the same.
    for (const auto& [name, record, maskAt] :
         {std::tuple<const char*, std::string, size_t>{
              "MASKBLT's mask", hostileRecordWithBitmap(EMR_MASKBLT, maskHead + noMask, 84), 112},
          std::tuple<const char*, std::string, size_t>{
              "PLGBLT's mask", hostileRecordWithBitmap(EMR_PLGBLT, plgHead + noMask, 96), 124}}) {
        SCOPED_TRACE(name);
        PixImage image;
        // Only the mask's fields are changed and the source bitmap stays valid, so the refusal has
        // to come from a check of the mask itself.
        EXPECT_FALSE(decodeBytes(image, hostilePicture(400, 300, {hostileBitmapFields(record, maskAt, 0x40000000, 0, 0, 0)}),
                                 kHostileWmfType));
        EXPECT_STREQ(image.LastError(), kHostileCorrupted);
    }
}

// Stretches and text advances whose device coordinates grow too large for the player must be
// refused up front, while large ones within its range still have to match GDI. The last three rows
// hold that accepted side.
TEST(MetafileHostileRecords, GeometryThePlayerCannotHoldIsRefusedBeforeItPlays)
{
    // Under a frame of (0,0,1,1) a logical unit of the 4000 x 4000 picture
    // that these bounds give is some 105,800 device pixels.
    const RECT tinyFrame{0, 0, 1, 1};
    const std::vector<std::string> font = {emfCreateFont(1, -20, L"Arial"), emfSelectObject(1)};
    // The font is selected before the bracket opens and the text is recorded inside it, so its
    // glyph outlines go into the path and `use` draws them.
    const auto inPath = [&](const std::string& text, uint32_t use) {
        return hostileJoin({font, {emfRecord(EMR_BEGINPATH, ""), text, emfRecord(EMR_ENDPATH, ""),
                                   emfRecord(use, emfNoBounds())}});
    };
    const std::wstring hundredW(100, L'W');
    struct Row {
        const char* name;
        std::string file;
        const char* message;  // null: decodes as GDI draws it
    };
    // The stretch to 3,000,000 units under 1:1024 reaches 3,072,000,000 pixels, past what a signed
    // 32-bit coordinate holds (2,147,483,647). The accepted one stops at 127,000 * 1024, about 130
    // million. For the text, 99 advances of 5.7 million put the last glyph some 564 million pixels
    // away.
    const std::vector<Row> rows = {
        // Some 3.2 billion device pixels each way: six times the bound.
        {"bitmap stretched to 30,000 x 30,000 units under bounds (0,-1,000,000)-(1,000,000,47) and a tiny frame",
         emfFile(RECT{0, -1000000, 1000000, 47}, tinyFrame, 3, {emfStretchDib(RECT{0, 0, 30000, 30000})}),
         kHostileTooFar},
        {"bitmap stretched from -3 billion to 3 billion device pixels under a mapping of 1:1024",
         hostilePicture(400, 300, hostileJoin({hostileMapping(1, 1024), {emfStretchDib(RECT{-3000000, 0, 3000000, 2})}})),
         kHostileTooFar},
        // 564 million device pixels: 17 times the bound.
        {"poly-text of 100 'W' advanced 5.7 million pixels each in a path, stroked",
         hostilePicture(400, 300, inPath(hostileSpacedText(EMR_POLYTEXTOUTW, 10, 150, hundredW, 5700000), EMR_STROKEPATH)),
         kHostileTooFar},
        {"text of 100 'W' advanced 5.7 million pixels each in a path, filled",
         hostilePicture(400, 300, inPath(hostileSpacedText(EMR_EXTTEXTOUTW, 10, 150, hundredW, 5700000), EMR_FILLPATH)),
         kHostileTooFar},
        {"text of 100 'W' advanced 5.7 million pixels down and across each in a path, filled",
         hostilePicture(400, 300,
                        inPath(hostileSpacedText(EMR_EXTTEXTOUTW, 10, 150, hundredW, 5700000, ETO_PDY), EMR_FILLPATH)),
         kHostileTooFar},
        {"text of one 'W' 140 million pixels away in a path, stroked",
         hostilePicture(400, 300, inPath(hostileSpacedText(EMR_EXTTEXTOUTW, 140000000, 150, L"W", 20), EMR_STROKEPATH)),
         kHostileTooFar},
        // Within a quarter of the bounds: drawn.
        {"text of 100 'W' advanced 80,000 pixels each in a path, stroked",
         hostilePicture(400, 300, inPath(hostileSpacedText(EMR_EXTTEXTOUTW, 10, 150, hundredW, 80000), EMR_STROKEPATH)),
         nullptr},
        {"poly-text of 100 'W' advanced 80,000 pixels each, beginning on the picture",
         hostilePicture(400, 300, hostileJoin({font, {hostileSpacedText(EMR_POLYTEXTOUTW, 10, 150, hundredW, 80000)}})),
         nullptr},
        {"bitmap stretched from -130 million to 130 million device pixels under a mapping of 1:1024",
         hostilePicture(400, 300, hostileJoin({hostileMapping(1, 1024), {emfStretchDib(RECT{-127000, 0, 127000, 2})}})),
         nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_LT(row.file.size(), 4096u);
        PixImage image;
        // Pixels are compared just where a picture was expected and obtained; a refused file has
        // none to compare.
        if (!expectDecodeVerdict(image, row.file, kHostileWmfType, row.message) || row.message != nullptr) {
            continue;
        }
        const HostileComparison comparison = compareHostileWithGdi(image, row.file);
        EXPECT_EQ(comparison.differing, 0u);
        EXPECT_GT(comparison.painted, 0u);
    }
}

// EMR_MODIFYWORLDTRANSFORM: the transform, then how it is combined.
std::string hostileModifiedTransform(const XFORM& transform, uint32_t mode)
{
    // Starts from a plain world-transform record of 32 bytes, changes its type and sets its size
    // to 36 for the added mode. With the old size the mode would be read as the start of the next
    // record.
    return emfWorldTransform(transform).replace(0, 4, le32(EMR_MODIFYWORLDTRANSFORM)).replace(4, 4, le32(36)) +
           le32(mode);
}

// Covers paths whose far points do not show in the text record's own position: the outlines appear
// once the player has laid the text out, so they have to be judged before the path is filled,
// stroked or made the clip.
TEST(MetafileHostileRecords, PathGdiCannotHoldIsRefusedBeforeGdiWorksOnIt)
{
    // A poly-text block without advances of its own is laid out by the
    // player with advances read from the record's first bytes, its
    // characters among them (5.7 million pixels each): its glyph outlines
    // land up to 2^31 pixels away, past the range GDI's path code holds.
    const auto glyphPath = [](const std::string& font, int copies, size_t characters, uint32_t use) {
        std::vector<std::string> records = {font, emfSelectObject(1), emfRecord(EMR_BEGINPATH, "")};
        // The copies go into one bracket and so into one path: 50 strings of 40 glyphs bring as
        // many glyphs as one string of 2,000, through many records instead of one.
        for (int i = 0; i < copies; ++i) {
            records.push_back(emfPolyTextOut(10, 300, std::wstring(characters, L'W'), GM_COMPATIBLE));
        }
        records.push_back(emfRecord(EMR_ENDPATH, ""));
        // The clip record takes a combine mode where the drawing ones take bounds, so the payload
        // follows the use.
        records.push_back(use == EMR_SELECTCLIPPATH ? emfRecord(use, le32(RGN_AND)) : emfRecord(use, emfNoBounds()));
        return hostilePicture(1000, 750, records);
    };
    const std::string font10 = emfCreateFont(1, -10, L"Arial");
    const std::string wideFont = hostileFontOfWidth(1, -30000, 1000);
    const float infinity = std::numeric_limits<float>::infinity();
    // Any ordering comparison with NaN is false, so a check that asks whether a value is above the
    // limit would let it through. The row built with it needs a test of the form "not within the
    // limit".
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    // Half an ellipse between the right and the left of its box, joined to the path by a line from
    // the current position. In the two rows that use it the path is ended but not used, so the
    // refusal cannot wait for a fill or a stroke.
    const std::string arcTo = emfArc(EMR_ARCTO, RECT{10, 10, 200, 150}, POINT{200, 80}, POINT{10, 80});
    struct Row {
        const char* name;
        std::string file;
    };
    const std::vector<Row> rows = {
        {"50 'W' of a -10 font in a path, made the clip", glyphPath(font10, 1, 50, EMR_SELECTCLIPPATH)},
        {"50 'W' of a -10 font in a path, filled", glyphPath(font10, 1, 50, EMR_FILLPATH)},
        {"50 'W' of a -10 font in a path, stroked and filled", glyphPath(font10, 1, 50, EMR_STROKEANDFILLPATH)},
        {"2,000 'W' of a -30,000 x 1,000 font in a path, filled", glyphPath(wideFont, 1, 2000, EMR_FILLPATH)},
        {"50 strings of 40 'W' of a -30,000 x 1,000 font in a path, filled", glyphPath(wideFont, 50, 40, EMR_FILLPATH)},
        {"2,000 'W' of a -40 font in a path, stroked",
         glyphPath(emfCreateFont(1, -40, L"Arial"), 1, 2000, EMR_STROKEPATH)},
        {"56 'W' of a -10 font of escapement 900 in a path, stroked",
         glyphPath(hostileTurnedFont(font10, 900, 0), 1, 56, EMR_STROKEPATH)},
        {"arc drawn on in a path under a world transform of infinite scale",
         hostilePicture(1000, 750, {emfWorldTransform(XFORM{infinity, 0, 0, 1, 0, 0}), emfRecord(EMR_BEGINPATH, ""),
                                    arcTo, emfRecord(EMR_ENDPATH, "")})},
        {"arc drawn on in a path under a world transform multiplied by one of NaN",
         hostilePicture(1000, 750, {hostileModifiedTransform(XFORM{notANumber, 0, 0, 1, 0, 0}, MWT_LEFTMULTIPLY),
                                    emfRecord(EMR_BEGINPATH, ""), arcTo, emfRecord(EMR_ENDPATH, "")})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_LT(row.file.size(), 16384u);
        PixImage image;
        expectDecodeVerdict(image, row.file, kHostileWmfType, kHostileTooFar);
    }
}

// fig2dev's EMF with the height of its one font (the LOGFONTW's height at
// byte 12 of its EMR_EXTCREATEFONTINDIRECTW) set to `height`.
std::string fig2devWithFontHeight(int32_t height)
{
    std::string file = readProduced(L"metafile", L"fig2dev-shapes.emf");
    // Walks the records by their own sizes. The bound of 16 bytes covers both the 8 bytes read
    // from each record and the height that may be replaced at bytes 12 to 15.
    for (size_t at = 0; at + 16 <= file.size();) {
        uint32_t type = 0;
        uint32_t size = 0;
        std::memcpy(&type, &file[at], sizeof(type));
        std::memcpy(&size, &file[at + 4], sizeof(size));
        if (type == EMR_EXTCREATEFONTINDIRECTW) {
            // Changes the first font record found and returns at once. Four bytes replace four, so
            // the record sizes and the file's length stay as they were.
            return file.replace(at + 12, 4, emfI32(height));
        }
        // A size below the 8 bytes of type and size cannot be a record, and a size of 0 would keep
        // the loop on the same place for ever.
        if (size < 8) {
            break;
        }
        at += size;
    }
    // An empty string means that no font record was found, or that the fixture could not be read;
    // the caller asserts against it.
    return std::string();
}

// Fills that lie fully on the picture and are cheap one by one have to add up, whether they come
// as rectangle records or as paths.
TEST(MetafileHostileRecords, ManyFillsOverThePictureAreRefusedByTheirCharges)
{
    // Each fill covers a 1000 x 750 picture: 4,400 of them are charged five
    // times the budget the picture and the file's bytes earn.
    constexpr int kFills = 4400;
    const RECT picture{0, 0, 1000, 750};
    struct Row {
        const char* name;
        std::vector<std::string> fill;
    };
    // Both rows paint the same 750,000 pixels each time, 3.3 billion over the 4,400 fills, so a
    // path of a plain rectangle must not escape the charge that the rectangle record gets.
    const std::vector<Row> rows = {
        // A guard: charged so before.
        {"rectangle records", {emfBox(EMR_RECTANGLE, picture)}},
        {"paths of one upright rectangle, filled",
         hostilePath({{0, 0}, {picture.right, 0}, {picture.right, picture.bottom}, {0, picture.bottom}},
                     EMR_FILLPATH)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The brush is selected once; no pen is, so the outline uses the default one and adds
        // little to the fills.
        std::vector<std::string> records = {emfCreateBrush(1, RGB(30, 160, 60)), emfSelectObject(1)};
        for (int i = 0; i < kFills; ++i) {
            records.insert(records.end(), row.fill.begin(), row.fill.end());
        }
        const std::string file = hostilePicture(picture.right, picture.bottom, records);
        // A path takes eight records, 112 bytes in all, so the larger file is about 490 KB. Larger
        // files earn more time, and the limit keeps that share small beside the charge.
        ASSERT_LT(file.size(), 1024u * 1024);
        PixImage image;
        EXPECT_FALSE(decodeBytes(image, file, kHostileWmfType));
        EXPECT_STREQ(image.LastError(), kHostileTooSlow);
    }
}

TEST(MetafileHostileRecords, ProducersTextWithAFontOfAbsurdEmIsDrawnSmaller)
{
    // Bounded to the reach on the device, the font's em is still past the
    // rasteriser's largest size in the player's own mode, which answers
    // metrics of 0; the compatible-mode text record would realise it 65536
    // pixels tall.
    const std::string file = fig2devWithFontHeight(-268435456);
    ASSERT_FALSE(file.empty());
    PixImage image;
    ASSERT_TRUE(decodeBytes(image, file, kHostileWmfType)) << image.LastError();
    // The size comes from the file's header, so the altered font must leave it alone. The pixels
    // are not compared with GDI, since the text is expected to come out smaller than the record
    // asks.
    EXPECT_EQ(image.Width(), 490);
    EXPECT_EQ(image.Height(), 340);
}

// Checks when the decoder may take a far ellipse as merely added to a path. GDI's own behaviour is
// measured first with a small ellipse; then one of 2,000,000 pixels must be played inside an open
// bracket and refused outside one.
TEST(MetafilePathBracket, FarShapeIsCheckedUnlessGdiHoldsThePathBracketOpen)
{
    const std::string begin = emfRecord(EMR_BEGINPATH, "");
    const std::string end = emfRecord(EMR_ENDPATH, "");
    const std::string abort = emfRecord(EMR_ABORTPATH, "");
    const std::string save = emfRecord(EMR_SAVEDC, "");
    // A negative level counts back from the latest save, so -1 is the last one; a positive level
    // names a save from the first, so 1 is the oldest. Restoring brings back the bracket as it was
    // at that save.
    const auto restore = [](int32_t level) { return emfRecord(EMR_RESTOREDC, emfI32(level)); };
    const auto use = [](uint32_t type) { return emfRecord(type, emfNoBounds()); };
    // The path around the ellipse's place, so that made the clip it leaves
    // the ellipse drawn.
    const std::string box = emfBox(EMR_RECTANGLE, RECT{100, 60, 300, 240});
    const std::vector<std::string> brush = {emfCreateBrush(1, RGB(30, 160, 60)), emfSelectObject(1)};
    struct Row {
        const char* name;
        std::vector<std::string> prefix;
        // What GDI does with the prefix, measured through the small ellipse and not assumed.
        bool gdiKeepsBracketOpen;
        // What the decoder must do with the far ellipse. It may refuse where GDI would have kept
        // the bracket open, but a far ellipse that GDI draws must not be let through.
        bool farShapePlays;
    };
    // The two flags differ in three rows: a restore with nothing saved, one past the saves and one
    // to level 0. GDI keeps the bracket open there, yet the decoder treats it as closed and
    // refuses. The rows that use a path before it is ended leave the bracket open, because GDI
    // accepts those calls for a finished path alone.
    const std::vector<Row> rows = {
        {"no path", {}, false, false},
        {"BEGINPATH", {begin, box}, true, true},
        {"BEGINPATH, ENDPATH", {begin, box, end}, false, false},
        {"BEGINPATH, ABORTPATH", {begin, box, abort}, false, false},
        {"BEGINPATH, ENDPATH, BEGINPATH", {begin, box, end, begin}, true, true},
        {"SAVEDC, BEGINPATH, RESTOREDC -1", {save, begin, box, restore(-1)}, false, false},
        {"BEGINPATH, SAVEDC, ENDPATH, RESTOREDC -1", {begin, box, save, end, restore(-1)}, true, true},
        {"BEGINPATH, SAVEDC, ABORTPATH, RESTOREDC -1", {begin, box, save, abort, restore(-1)}, true, true},
        {"SAVEDC, SAVEDC, BEGINPATH, RESTOREDC -2", {save, save, begin, box, restore(-2)}, false, false},
        {"BEGINPATH, SAVEDC, SAVEDC, ABORTPATH, RESTOREDC -2", {begin, box, save, save, abort, restore(-2)}, true,
         true},
        {"SAVEDC, BEGINPATH, SAVEDC, ABORTPATH, RESTOREDC -1", {save, begin, box, save, abort, restore(-1)}, true,
         true},
        {"SAVEDC, BEGINPATH, SAVEDC, RESTOREDC 1", {save, begin, box, save, restore(1)}, false, false},
        {"BEGINPATH, SAVEDC, ABORTPATH, RESTOREDC 1", {begin, box, save, abort, restore(1)}, true, true},
        {"BEGINPATH, SAVEDC, ABORTPATH, RESTOREDC 2 (past the saves)", {begin, box, save, abort, restore(2)}, false,
         false},
        {"BEGINPATH, RESTOREDC -1 with nothing saved", {begin, box, restore(-1)}, true, false},
        {"BEGINPATH, SAVEDC, RESTOREDC -2 (past the saves)", {begin, box, save, restore(-2)}, true, false},
        {"BEGINPATH, RESTOREDC 0", {begin, box, restore(0)}, true, false},
        {"BEGINPATH, ENDPATH, FILLPATH", {begin, box, end, use(EMR_FILLPATH)}, false, false},
        {"BEGINPATH, ENDPATH, STROKEPATH", {begin, box, end, use(EMR_STROKEPATH)}, false, false},
        {"BEGINPATH, ENDPATH, STROKEANDFILLPATH", {begin, box, end, use(EMR_STROKEANDFILLPATH)}, false, false},
        {"BEGINPATH, ENDPATH, SELECTCLIPPATH", {begin, box, end, emfRecord(EMR_SELECTCLIPPATH, le32(RGN_AND))},
         false, false},
        {"BEGINPATH, ENDPATH, FLATTENPATH", {begin, box, end, use(EMR_FLATTENPATH)}, false, false},
        {"BEGINPATH, ENDPATH, WIDENPATH", {begin, box, end, use(EMR_WIDENPATH)}, false, false},
        {"BEGINPATH, FILLPATH", {begin, box, use(EMR_FILLPATH)}, true, true},
        {"BEGINPATH, STROKEPATH", {begin, box, use(EMR_STROKEPATH)}, true, true},
        {"BEGINPATH, STROKEANDFILLPATH", {begin, box, use(EMR_STROKEANDFILLPATH)}, true, true},
        {"BEGINPATH, SELECTCLIPPATH", {begin, box, emfRecord(EMR_SELECTCLIPPATH, le32(RGN_AND))}, true, true},
        {"BEGINPATH, FLATTENPATH", {begin, box, use(EMR_FLATTENPATH)}, true, true},
        {"BEGINPATH, WIDENPATH", {begin, box, use(EMR_WIDENPATH)}, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<std::string> prefix = hostileJoin({brush, row.prefix});
        // The prefix can draw or clip by itself, so the same prefix is played with and without the
        // small ellipse. Just the difference between the two pictures tells whether the ellipse
        // was drawn.
        const std::string prefixOnly = hostilePicture(400, 300, prefix);
        const std::string nearFile =
            hostilePicture(400, 300, hostileJoin({prefix, {emfBox(EMR_ELLIPSE, RECT{150, 100, 250, 200})}}));
        // The ellipse drawn or only added to a path, as GDI plays it.
        const bool drawn = hostileGdiPixels(nearFile, 400, 300) != hostileGdiPixels(prefixOnly, 400, 300);
        EXPECT_EQ(!drawn, row.gdiKeepsBracketOpen);
        if (drawn == row.gdiKeepsBracketOpen) {
            continue;  // Told above; a farFile ellipse GDI draws would take minutes.
        }
        PixImage nearImage;
        ASSERT_TRUE(decodeBytes(nearImage, nearFile, kHostileWmfType)) << nearImage.LastError();
        EXPECT_EQ(compareHostileWithGdi(nearImage, nearFile).differing, 0u);

        // The same prefix with the large ellipse instead of the small one, so the bracket's state
        // is the one just measured.
        const std::string farFile = hostilePicture(
            400, 300, hostileJoin({prefix, {emfBox(EMR_ELLIPSE, RECT{-1000000, -1000000, 1000000, 1000000})}}));
        ASSERT_LT(farFile.size(), 1024u);
        PixImage farImage;
        const bool decoded = decodeBytes(farImage, farFile, kHostileWmfType);
        EXPECT_EQ(decoded, row.farShapePlays) << farImage.LastError();
        if (decoded) {
            // Reached when the ellipse is only added to the open path, so GDI's playback of the
            // far file is quick as well.
            EXPECT_EQ(compareHostileWithGdi(farImage, farFile).differing, 0u);
        } else {
            EXPECT_STREQ(farImage.LastError(), kHostileTooFar);
        }
    }
}

// The weight must count what is painted on the picture, after the mapping and after clipping, and
// not the size of the shapes as stored.
TEST(MetafileGradientWeight, GradientIsWeighedByTheDevicePixelsOfItsShapesOnThePicture)
{
    const RECT area{0, 0, 400, 300};
    // The members are used as the two axes' factors and then the shift. The last row's mapping of
    // 3 across, 2 down and 5 on each axis takes (0,0)-(10,10) to (5,5)-(35,25), 30 by 20 pixels.
    const DeviceMapping identity{1, 0, 0, 1, 0, 0};
    struct Row {
        const char* name;
        std::string record;
        DeviceMapping mapping;
        double pixels;
    };
    // The clipped triangle's long side runs from (800, -300) to (-400, 600) and meets the picture
    // at (400, 0) and (0, 300), which leaves half of it, 60,000 pixels. The repeated triangle
    // counts twice even with its corners named in reverse, so the area must not depend on their
    // order.
    const std::vector<Row> rows = {
        {"rectangle inside the picture",
         hostileGradient(GRADIENT_FILL_RECT_H, 2, {{10, 20}, {110, 70}}, 1, {0, 1}), identity, 100.0 * 50},
        {"rectangle given by its other corners",
         hostileGradient(GRADIENT_FILL_RECT_V, 2, {{110, 70}, {10, 20}}, 1, {0, 1}), identity, 100.0 * 50},
        {"rectangle over the picture's edges counts only what lands",
         hostileGradient(GRADIENT_FILL_RECT_H, 2, {{-1000, -1000}, {100000, 100000}}, 1, {0, 1}), identity,
         400.0 * 300},
        {"rectangle wholly off the picture",
         hostileGradient(GRADIENT_FILL_RECT_H, 2, {{500, 0}, {900, 300}}, 1, {0, 1}), identity, 0},
        {"triangle by its own area",
         hostileGradient(GRADIENT_FILL_TRIANGLE, 3, {{0, 0}, {200, 0}, {0, 100}}, 1, {0, 1, 2}), identity,
         200.0 * 100 / 2},
        {"triangle over the picture's edges counts only what lands",
         hostileGradient(GRADIENT_FILL_TRIANGLE, 3, {{-400, -300}, {800, -300}, {-400, 600}}, 1, {0, 1, 2}),
         identity, 400.0 * 300 / 2},
        {"each shape counts, the same one twice",
         hostileGradient(GRADIENT_FILL_TRIANGLE, 3, {{0, 0}, {200, 0}, {0, 100}}, 2, {0, 1, 2, 2, 1, 0}), identity,
         2 * 200.0 * 100 / 2},
        {"shapes taken through the mapping",
         hostileGradient(GRADIENT_FILL_RECT_H, 2, {{0, 0}, {10, 10}}, 1, {0, 1}), DeviceMapping{3, 0, 0, 2, 5, 5},
         30.0 * 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string& bytes = row.record;
        const auto& record = *reinterpret_cast<const ENHMETARECORD*>(bytes.data());
        EXPECT_DOUBLE_EQ(gradientDevicePixels(record, row.mapping, area), row.pixels);
    }
    const std::string notGradient = emfBox(EMR_RECTANGLE, RECT{0, 0, 400, 300});
    // Any record may be handed to the weigher; one that is not a gradient weighs nothing here,
    // however much it paints.
    EXPECT_EQ(gradientDevicePixels(*reinterpret_cast<const ENHMETARECORD*>(notGradient.data()), identity, area), 0);
}

// GDI draws nothing for a mode it does not know, so such a record must bring no points, no cost
// and no refusal, even with far vertices or a false number of shapes.
TEST(MetafileGradientWeight, GradientOfAModeGdiDoesNotKnowIsReadAsDrawingNothing)
{
    const RECT area{0, 0, 400, 300};
    const DeviceMapping identity{1, 0, 0, 1, 0, 0};
    // One list serves both kinds of shape: the three corners make a triangle over half the
    // picture, and the first two are opposite corners of a rectangle over the whole of it.
    const std::vector<POINT> picture = {{0, 0}, {400, 300}, {0, 300}};
    constexpr uint32_t kUnknownMode = 3;
    // The same vertices and shapes under each mode: the record checks, the
    // point reader and the charge read one layout.
    struct Row {
        const char* name;
        uint32_t mode;
        std::vector<uint32_t> indexes;
        size_t figures;
        double pixels;
    };
    const std::vector<Row> rows = {
        {"triangle", GRADIENT_FILL_TRIANGLE, {0, 1, 2}, 1, 400.0 * 300 / 2},
        {"horizontal rectangle", GRADIENT_FILL_RECT_H, {0, 1}, 1, 400.0 * 300},
        {"vertical rectangle", GRADIENT_FILL_RECT_V, {0, 1}, 1, 400.0 * 300},
        {"mode 3, drawn as nothing", kUnknownMode, {0, 1, 2}, 0, 0},
        {"mode 0xFFFFFFFF, drawn as nothing", 0xFFFFFFFF, {0, 1}, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string record = hostileGradient(row.mode, 3, picture, 1, row.indexes);
        const auto& header = *reinterpret_cast<const ENHMETARECORD*>(record.data());
        EXPECT_EQ(recordPointFigures(header).size(), row.figures);
        EXPECT_DOUBLE_EQ(gradientDevicePixels(header, identity, area), row.pixels);
        const std::string file = hostilePicture(400, 300, {record});
        // The framing check gets the whole file, as it walks the records from the header on; the
        // other two read the single record.
        EXPECT_TRUE(emfRecordsFit(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
    }

    // Files GDI draws nothing of: a far vertex (refused before for its
    // reach), 800 rectangles over a 1000-pixel picture (four and a half
    // times the budget had they been drawn) and more shapes than stored.
    const std::vector<POINT> square = {{0, 0}, {1000, 1000}};
    std::vector<uint32_t> rectangles;
    for (int i = 0; i < 800; ++i) {
        rectangles.insert(rectangles.end(), {0, 1});
    }
    const std::vector<HostileRecordsRow> files = {
        {"vertex 10 million pixels away",
         {hostileGradient(kUnknownMode, 3, {{0, 0}, {1000, 1000}, {10000000, 0}}, 1, {0, 1, 2})}},
        {"800 rectangles over the picture", {hostileGradient(kUnknownMode, 2, square, 800, rectangles)}},
        {"0x10000000 shapes, none stored", {hostileGradient(kUnknownMode, 2, square, 0x10000000, {})}},
    };
    for (const HostileRecordsRow& row : files) {
        SCOPED_TRACE(row.name);
        const std::string file = hostilePicture(1000, 1000, row.records);
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, file, kHostileWmfType)) << image.LastError();
        EXPECT_EQ(compareHostileWithGdi(image, file).differing, 0u);
    }
    PixImage drawn;
    // The counterpart: the same 800 rectangles, 800 million pixels in all, in a known mode must be
    // refused. It shows that the files above pass because of their mode and not because the charge
    // is too low.
    EXPECT_FALSE(decodeBytes(
        drawn, hostilePicture(1000, 1000, {hostileGradient(GRADIENT_FILL_RECT_H, 2, square, 800, rectangles)}),
        kHostileWmfType));
    EXPECT_STREQ(drawn.LastError(), kHostileTooSlow) << "the same rectangles in a mode GDI draws";
}

// Compares the weight with the model's terms written out by hand, so a change of a rate goes
// through while a change in what is counted fails. The cases vary one thing at a time: closing,
// pen width, mapping, curves and several figures.
TEST(MetafileOutlineWeight, OutlineIsChargedByTheRowsOfItsEdgesAndThePixelsItPaints)
{
    const RECT area{0, 0, 400, 300};
    const DeviceMapping identity{1, 0, 0, 1, 0, 0};
    // An edge counts its rows inclusively: the top edge 1 and the two others 51 each. A fill
    // closes the figure by itself, so the third edge counts although the figure is left open.
    const Outline triangle{{{{{0, 0}, {100, 0}, {0, 50}}, false}}, false};
    const Outline tallLine{{{{{10, 0}, {10, 1000}}, false}}, false};
    const Outline closedTallLine{{{{{10, 0}, {10, 1000}}, true}}, false};
    const Outline farTriangle{{{{{0, 1000000}, {100, 1000000}, {0, 3000000}}, false}}, false};
    const Outline curve{{{{{0, 0}, {0, 100}, {100, 100}, {100, 0}}, false}}, true};
    // From the bottom of the picture 1000 rows down and back, 50 times.
    OutlineFigure zigzag;
    // 101 points make 100 edges between rows 300 and 1300. The last point is (400, 300), so the
    // closing edge runs along row 300 and counts a single row.
    for (int i = 0; i <= 100; ++i) {
        zigzag.points.push_back(POINT{i * 4, i % 2 == 0 ? 300 : 1300});
    }
    const Outline manyCrossings{{zigzag}, false};
    OutlineFigure cornerToCorner;
    // 200 diagonals at about 700 pixels each would come to 140,000, more than the 120,000 of the
    // picture, so the charge has to stop at the box.
    for (int i = 0; i <= 200; ++i) {
        cornerToCorner.points.push_back(i % 2 == 0 ? POINT{0, 0} : POINT{400, 300});
    }
    const Outline acrossAndBack{{cornerToCorner}, false};
    // The triangle twice in one path: 100 pixels to its right, and 100
    // rows below it.
    const Outline sideBySide{{triangle.figures[0], {{{200, 0}, {300, 0}, {200, 50}}, false}}, false};
    const Outline stacked{{triangle.figures[0], {{{0, 100}, {100, 100}, {0, 150}}, false}}, false};
    // The rows the player scans for the fill (each edge's, each pair of the
    // edges each row crosses, and each edge placed past the start rows above
    // it of the edges placed before it) and for the stroke (each segment's and the pen's width), and
    // the pixels of the picture the fill's figures or the stroke's box
    // cover; the region holds the rows of the filled edges of figures with
    // an inside, and of the stroked segments.
    struct Row {
        const char* name;
        Outline outline;
        DeviceMapping mapping;
        bool filled;
        // The pen's width on the device. 0 stands for a thin pen, charged by the pixels of its
        // lines and without stroked rows; above that, each segment costs its rows plus this width.
        double strokePixels;
        double filledRows;
        // Ordered pairs of the edges that meet on a row, summed over the rows. The triangle has
        // three edges on its first row, 3 * 2, and two on each of the next 50, 2 * 1 * 50, which
        // gives 106.
        double crossingPairRows;
        // One step to place each edge, plus one for each earlier start row it has to pass. In the
        // stacked triangles the first three edges take one each and the next three take two, 9 in
        // all.
        double tableSteps;
        double strokedRows;
        double pixels;
        // Kept apart from the time because it is memory: a line that is filled takes time for its
        // rows but adds nothing here.
        double regionFilledRows;
        // A stroke's segment joined into the region of the segments before
        // it: the region's rows it copies.
        double joinCopiedRows = 0;
        // The filled edges' rows of a figure with no inside (its points on
        // one line), which add nothing to the region.
        double lineFilledRows = 0;
    };
    // For the 30-pixel stroke of a line at column 10, the segment counts 1000 + 30 rows and the
    // box spans columns -5 to 25, of which 25 lie on the picture, times 300 rows. Closed, it
    // counts 2 * 1030 rows and copies the first segment's 1030 when the way back is joined.
    const std::vector<Row> rows = {
        {"filled: every edge's rows, the figure closed, and its own pixels", triangle, identity, true, 0,
         1 + 51 + 51, 3 * 2 + 2 * 1 * 50, 3, 0, 100.0 * 50 / 2, 1 + 51 + 51},
        {"stroked with a thin pen: each line's columns and rows on the picture, a pixel more each way",
         triangle, identity, false, 0, 0, 0, 0, 0, (101 + 1) + (101 + 51), 0},
        {"stroked with a thin pen through the picture to a million rows: the columns and rows on it, not its box",
         Outline{{{{{0, 0}, {1000000, 1000000}}, false}}, false}, identity, false, 0, 0, 0, 0, 0, 400 + 300, 0},
        {"stroked with a thin pen corner to corner 200 times: no more than its box", acrossAndBack, identity,
         false, 0, 0, 0, 0, 0, 400.0 * 300, 0},
        {"stroked: each segment's rows and the pen's width, the box widened by half the pen (clipped at x = 0)",
         tallLine, identity, false, 30, 0, 0, 0, 1000 + 30, 25.0 * 300, 0},
        {"stroked closed figure: the way back counts too, joined into the region of the way down",
         closedTallLine, identity, false, 30, 0, 0, 0, 2 * (1000 + 30), 25.0 * 300, 0, 1030},
        {"stroked and filled: a line fills no pixels and no region rows", tallLine, identity, true, 30, 0,
         2 * 1 * 1001, 2, 1000 + 30, 25.0 * 300, 0, 0, 2 * 1001},
        {"wholly off the picture: rows, no pixels", farTriangle, identity, true, 0, 1 + 2000001 + 2000001,
         3 * 2 + 2 * 1 * 2000000.0, 3, 0, 0, 1 + 2000001 + 2000001},
        {"rows taken through the mapping", tallLine, DeviceMapping{1, 0, 0, 3, 0, 0}, true, 0, 0,
         2 * 1 * 3001, 2, 0, 0, 0, 0, 2 * 3001},
        {"filled curve: the rows of its control points", curve, identity, true, 0, 101 + 1 + 101 + 1,
         3 * 2 + 2 * 1 * 99 + 3 * 2, 1 + 2 + 1 + 1, 0, 100.0 * 100, 101 + 1 + 101 + 1},
        // The closing edge runs along the picture's bottom row; every row
        // below crosses the 100 edges, which all start on one row.
        {"filled zigzag: each row below the picture crosses all its edges", manyCrossings, identity, true, 0,
         100 * 1001 + 1, 101 * 100 + 100 * 99 * 999 + 100 * 99, 101, 0, 0, 100 * 1001 + 1},
        {"two figures side by side: their edges sort together on each row", sideBySide, identity, true, 0,
         2 * (1 + 51 + 51), 6 * 5 + 4 * 3 * 50, 3 + 3, 0, 2 * 100.0 * 50 / 2, 2 * (1 + 51 + 51)},
        {"a figure below another: each edge walks past the row the first starts on", stacked, identity, true, 0,
         2 * (1 + 51 + 51), 2 * (3 * 2 + 2 * 1 * 50), 3 + 3 * 2, 0, 2 * 100.0 * 50 / 2, 2 * (1 + 51 + 51)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const OutlineWeight weight = outlineWeight(row.outline, row.mapping, area, row.filled, row.strokePixels);
        EXPECT_TRUE(weight.priced);
        // Each kind of work has its own rate, and a row leaves at 0 what its shape does not cause,
        // so a charge for work that should not arise shows up as a difference.
        EXPECT_DOUBLE_EQ(weight.nanoseconds, row.filledRows * kFillNanosecondsPerEdgeRow +
                                                 row.crossingPairRows * kFillNanosecondsPerCrossingSquared +
                                                 row.tableSteps * kFillNanosecondsPerEdgeTableStep +
                                                 row.strokedRows * kStrokeNanosecondsPerSegmentRow +
                                                 row.pixels * kPlainFillNanosecondsPerPixel +
                                                 row.joinCopiedRows * kStrokeJoinNanosecondsPerRegionRow +
                                                 row.lineFilledRows * kFillNanosecondsPerLineEdgeRow);
        EXPECT_DOUBLE_EQ(weight.regionBytes, row.regionFilledRows * kFillRegionBytesPerEdgeRow +
                                                 row.strokedRows * kStrokeRegionBytesPerSegmentRow);
    }
    // A curve under a wide pen is reported as having no price, so a caller must look at `priced`
    // before it relies on the numbers.
    EXPECT_FALSE(outlineWeight(curve, identity, area, false, 30).priced) << "a curve stroked with a wide pen";
}

// Outlines have two sources, the path held by a device context and the line and polygon records
// themselves. Both must give the same form, since one weight function reads them.
TEST(MetafileOutlineWeight, OutlinesAreReadFromThePathAndFromLineRecords)
{
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    BeginPath(dc);
    MoveToEx(dc, 1, 2, nullptr);
    LineTo(dc, 30, 2);
    LineTo(dc, 30, 40);
    // Closing is reported by the figure's flag and not by a repeated point, so this figure has
    // three points.
    CloseFigure(dc);
    MoveToEx(dc, 100, 100, nullptr);
    // The curve starts at the current position (100, 100), which joins the three control points
    // and gives the second figure four.
    const POINT controls[] = {{120, 100}, {140, 120}, {140, 140}};
    PolyBezierTo(dc, controls, 3);
    // GDI hands out a path just when its bracket has been ended, and the path belongs to the
    // context, so it is read between this call and DeleteDC.
    EndPath(dc);
    const Outline path = closedPathOutline(dc);
    DeleteDC(dc);
    ASSERT_EQ(path.figures.size(), 2u);
    EXPECT_EQ(path.figures[0].points.size(), 3u);
    EXPECT_TRUE(path.figures[0].closed);
    EXPECT_EQ(path.figures[1].points.size(), 4u);
    EXPECT_FALSE(path.figures[1].closed);
    EXPECT_TRUE(path.curved);

    struct Row {
        const char* name;
        std::string record;
        std::vector<std::vector<POINT>> figures;
    };
    // The current position, which no other point in the table shares with its role: it must come
    // first for the records that draw on from it and be absent from the others.
    const POINT position{7, 8};
    // Counts are held to what is there: a polyline that says 1000 and stores one point gives one.
    // The 16-bit polypolygon states 6 points and stores 7, but its own counts are 2 and 3, so five
    // are read.
    const std::vector<Row> rows = {
        {"line to, from the current position", hostileLineTo(50, 60), {{{7, 8}, {50, 60}}}},
        {"polyline", hostilePoints32(EMR_POLYLINE, {{1, 2}, {3, 4}, {5, 6}}), {{{1, 2}, {3, 4}, {5, 6}}}},
        {"polyline to, from the current position", hostilePoints32(EMR_POLYLINETO, {{1, 2}, {3, 4}}),
         {{{7, 8}, {1, 2}, {3, 4}}}},
        {"16-bit polyline", emfPoints16(EMR_POLYLINE16, {{-1, 2}, {3, -4}}), {{{-1, 2}, {3, -4}}}},
        {"polypolyline, each line a figure", hostilePolyPolyline({{{1, 2}, {3, 4}}, {{5, 6}, {7, 8}, {9, 10}}}),
         {{{1, 2}, {3, 4}}, {{5, 6}, {7, 8}, {9, 10}}}},
        {"polygon", hostilePoints32(EMR_POLYGON, {{1, 2}, {3, 4}, {5, 6}}), {{{1, 2}, {3, 4}, {5, 6}}}},
        {"16-bit polypolygon, each polygon a figure by its own count, the points past the counts left",
         emfRecord(EMR_POLYPOLYGON16, emfNoBounds() + le32(2) + le32(6) + le32(2) + le32(3) + le16(1) + le16(2) +
                                          le16(3) + le16(4) + le16(5) + le16(6) + le16(7) + le16(8) + le16(9) +
                                          le16(10) + le16(11) + le16(12) + le16(13) + le16(14)),
         {{{1, 2}, {3, 4}}, {{5, 6}, {7, 8}, {9, 10}}}},
        {"polyline counting more points than it holds",
         emfRecord(EMR_POLYLINE, emfNoBounds() + le32(1000) + emfI32(1) + emfI32(2)), {{{1, 2}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outline outline =
            recordOutline(*reinterpret_cast<const ENHMETARECORD*>(row.record.data()), position);
        // Asserted before the loops below, which index both lists by the expected sizes.
        ASSERT_EQ(outline.figures.size(), row.figures.size());
        for (size_t i = 0; i < row.figures.size(); ++i) {
            ASSERT_EQ(outline.figures[i].points.size(), row.figures[i].size());
            for (size_t j = 0; j < row.figures[i].size(); ++j) {
                EXPECT_EQ(outline.figures[i].points[j].x, row.figures[i][j].x);
                EXPECT_EQ(outline.figures[i].points[j].y, row.figures[i][j].y);
            }
        }
    }
}

// A polygon is filled and outlined over the same pixels. The record's weight must equal that of
// the filled outline plus the fixed cost of a record, with no second charge for the pixels under
// the thin pen.
TEST(MetafileRecordWeight, PolygonIsChargedItsOutlineWhosePixelsCountOnce)
{
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    const RECT area{0, 0, 400, 300};
    const DeviceMapping identity{1, 0, 0, 1, 0, 0};
    // Each covers the picture, drawn with the device context's own pen, a
    // pixel wide.
    const std::vector<POINT> picture = {{0, 0}, {400, 0}, {400, 300}, {0, 300}};
    struct Row {
        const char* name;
        std::string record;
    };
    // The two triangles share the diagonal from (400, 0) to (0, 300) and together cover the same
    // picture as the four-cornered polygons.
    const std::vector<Row> rows = {
        {"polygon", hostilePoints32(EMR_POLYGON, picture)},
        {"16-bit polygon", emfPoints16(EMR_POLYGON16, picture)},
        {"16-bit polypolygon of two triangles",
         emfRecord(EMR_POLYPOLYGON16, emfNoBounds() + le32(2) + le32(6) + le32(3) + le32(3) + le16(0) + le16(0) +
                                          le16(400) + le16(0) + le16(0) + le16(300) + le16(400) + le16(0) +
                                          le16(400) + le16(300) + le16(0) + le16(300))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto& record = *reinterpret_cast<const ENHMETARECORD*>(row.record.data());
        const OutlineWeight outline = outlineWeight(recordOutline(record, POINT{}), identity, area, true, 0);
        // A fresh weigher for each row, so that state left by one record cannot reach the next.
        MetafileRecordWeigher weigher(area);
        const RecordWeight weight = weigher.weigh(dc, record);
        EXPECT_TRUE(weight.withinReach);
        EXPECT_DOUBLE_EQ(weight.nanoseconds, kPlayerNanosecondsPerRecord + outline.nanoseconds);
        EXPECT_DOUBLE_EQ(weight.regionBytes, outline.regionBytes);
    }
    DeleteDC(dc);
}

// An open path bracket gathers lines and shapes, but GDI still draws bitmaps and gradients at
// once, so those have to keep their full charge there.
TEST(MetafileRecordWeight, RecordsGdiDrawsInsideAPathBracketAreCharged)
{
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    const RECT area{0, 0, 400, 300};
    const std::string begin = emfRecord(EMR_BEGINPATH, "");
    const double picturePixels = 400.0 * 300;
    struct Row {
        const char* name;
        std::string record;
        double nanoseconds;
    };
    const std::vector<Row> rows = {
        {"bitmap stretched over the picture", emfStretchDib(area), picturePixels * kBlitNanosecondsPerPixel},
        {"rectangle gradient over the picture", hostileGradient(GRADIENT_FILL_RECT_H, 2, {{0, 0}, {400, 300}}, 1, {0, 1}),
         picturePixels * kGradientRectangleNanosecondsPerPixel},
        // A guard: only added to the path, as before.
        {"ellipse over the picture", emfBox(EMR_ELLIPSE, area), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MetafileRecordWeigher weigher(area);
        // The bracket is made known to the weigher by its record; the test itself opens no path on
        // the context. The weight of this record is not needed.
        weigher.weigh(dc, *reinterpret_cast<const ENHMETARECORD*>(begin.data()));
        const RecordWeight weight = weigher.weigh(dc, *reinterpret_cast<const ENHMETARECORD*>(row.record.data()));
        EXPECT_TRUE(weight.withinReach);
        EXPECT_DOUBLE_EQ(weight.nanoseconds, kPlayerNanosecondsPerRecord + row.nanoseconds);
    }
    DeleteDC(dc);
}

// How far a flood fill spreads depends on what is already drawn, so it is charged for the whole
// picture whatever its starting point and colour: 120,000 pixels for the small area and 12 million
// for the large one.
TEST(MetafileRecordWeight, FloodFillIsChargedEveryPixelOfThePicture)
{
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    const std::string flood =
        emfRecord(EMR_EXTFLOODFILL, emfI32(10) + emfI32(10) + le32(RGB(1, 2, 3)) + le32(FLOODFILLBORDER));
    const auto& record = *reinterpret_cast<const ENHMETARECORD*>(flood.data());
    for (const RECT& area : {RECT{0, 0, 400, 300}, RECT{0, 0, 4000, 3000}}) {
        SCOPED_TRACE(area.right);
        MetafileRecordWeigher weigher(area);
        const RecordWeight weight = weigher.weigh(dc, record);
        EXPECT_TRUE(weight.withinReach);
        // The width is made a double first, so the product is not formed in 32-bit integers.
        EXPECT_DOUBLE_EQ(weight.nanoseconds, kPlayerNanosecondsPerRecord + static_cast<double>(area.right) *
                                                                              area.bottom * kFloodFillNanosecondsPerPixel);
    }
    DeleteDC(dc);
}

// The answer feeds the stroke charges, where 0 means a thin pen or none. A null pen must give 0
// whatever width it was made with, or shapes without an outline would be charged as wide strokes.
TEST(MetafilePenWidth, SelectedPenWidthIsReadFromPlainAndExtendedPens)
{
    const LOGBRUSH solid{BS_SOLID, RGB(0, 0, 0), 0};
    struct Row {
        const char* name;
        HPEN pen;
        double width;
    };
    // The pens are made while the table is built, and the loop below owns and deletes them. The
    // dash list is a temporary that lives until its ExtCreatePen call returns.
    const std::vector<Row> rows = {
        {"plain pen 7 wide", CreatePen(PS_SOLID, 7, RGB(0, 0, 0)), 7},
        {"plain pen of width 0, a pixel wide", CreatePen(PS_SOLID, 0, RGB(0, 0, 0)), 0},
        {"plain null pen", CreatePen(PS_NULL, 9, RGB(0, 0, 0)), 0},
        {"geometric pen 25 wide", ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND, 25, &solid, 0, nullptr), 25},
        {"geometric dashed pen 40 wide",
         ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 40, &solid, 2, std::vector<DWORD>{30, 10}.data()), 40},
        {"cosmetic pen", ExtCreatePen(PS_COSMETIC | PS_SOLID, 1, &solid, 0, nullptr), 1},
        {"geometric null pen", ExtCreatePen(PS_GEOMETRIC | PS_NULL, 300, &solid, 0, nullptr), 0},
    };
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.pen, nullptr);
        // The earlier pen is kept and selected back before the deletion, because GDI does not
        // delete a pen that is still selected into a context.
        HGDIOBJ previous = SelectObject(dc, row.pen);
        EXPECT_EQ(selectedPenWidth(dc), row.width);
        SelectObject(dc, previous);
        DeleteObject(row.pen);
    }
    DeleteDC(dc);
}

}  // namespace
