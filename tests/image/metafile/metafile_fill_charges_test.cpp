// Fills weighed as the player fills them: paths read back in device pixels
// and flattened by the player itself, whatever transform a later record
// sets; polygons by their own pixels, not their box; figures without an
// inside building no region; gradient triangles by their pixels. Each row a
// small file built here, refused or drawn as GDI draws it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/metafile/metafile_cost_rates.h"
#include "image/metafile/metafile_device_path.h"
#include "image/metafile/metafile_playback.h"
#include "support/decode_verdict.h"
#include "support/emf_builder.h"
#include "support/little_endian.h"
#include "support/memory_canvas.h"
#include "support/picture_compare.h"

namespace {

using namespace image_test;

constexpr uint32_t kFillWmfType = 10;
constexpr char kFillTooFar[] = "WMF draws far beyond its picture";
constexpr char kFillTooSlow[] = "WMF takes too long to draw";

// A picture `width` x `height` pixels, a logical unit a device pixel.
std::string fillPicture(int32_t width, int32_t height, const std::vector<std::string>& records)
{
    const RECT frame{0, 0, width * kEmfScreen.millimetres[0] * 100 / kEmfScreen.pixels[0],
                     height * kEmfScreen.millimetres[1] * 100 / kEmfScreen.pixels[1]};
    return emfFile(RECT{0, 0, width, height}, frame, 3, records);
}

std::string fillPoints32(uint32_t type, const std::vector<POINT>& points)
{
    std::string payload = emfNoBounds() + le32(static_cast<uint32_t>(points.size()));
    for (const POINT& point : points) {
        payload += emfI32(point.x) + emfI32(point.y);
    }
    return emfRecord(type, payload);
}

// A font of `height` and `width` turned by `escapement` tenths of a degree.
std::string fillFont(int32_t height, int32_t width, int32_t escapement)
{
    std::string record = emfCreateFont(1, height, L"Arial");
    record.replace(16, 4, emfI32(width));
    record.replace(20, 4, emfI32(escapement));
    record.replace(24, 4, emfI32(escapement));
    return record;
}

// From (x, top) down `rows` and back, `edges` times, a pixel to the right
// each time: every row crosses every edge.
std::vector<POINT> fillZigzag(int32_t top, int32_t rows, int edges)
{
    std::vector<POINT> points;
    for (int i = 0; i <= edges; ++i) {
        points.push_back(POINT{i, i % 2 == 0 ? top : top + rows});
    }
    return points;
}

// A closed path through `points`, ended, then `between` and `use`.
std::vector<std::string> fillPathThen(const std::vector<POINT>& points, const std::vector<std::string>& between,
                                      const std::string& use)
{
    std::vector<std::string> records = {emfRecord(EMR_BEGINPATH, ""), fillPoints32(EMR_POLYGON, points),
                                        emfRecord(EMR_ENDPATH, "")};
    records.insert(records.end(), between.begin(), between.end());
    records.push_back(use);
    return records;
}

uint32_t fillWindowColour()
{
    const COLORREF c = GetSysColor(COLOR_WINDOW);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// The pixels of the decoded picture that differ from GDI's own playback,
// and those GDI painted.
struct FillComparison {
    size_t differing = 0;
    size_t painted = 0;
};

FillComparison compareFillWithGdi(const PixImage& image, const std::string& bytes)
{
    FillComparison result;
    HENHMETAFILE metafile =
        SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
    if (metafile == nullptr) {
        ADD_FAILURE() << "GDI does not load the file";
        return result;
    }
    MemoryCanvas canvas(image.Width(), image.Height(), fillWindowColour());
    const RECT area{0, 0, image.Width(), image.Height()};
    PlayEnhMetaFile(canvas.dc(), metafile, &area);
    DeleteEnhMetaFile(metafile);
    const ReferencePicture ours = pictureOf(image);
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            const uint32_t gdi = canvas.pixel(x, y);
            const uint8_t* p = &ours.rgba[(static_cast<size_t>(y) * image.Width() + x) * 4];
            const uint32_t decoded = (static_cast<uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2];
            result.differing += decoded != gdi ? 1 : 0;
            result.painted += gdi != fillWindowColour() ? 1 : 0;
        }
    }
    return result;
}

TEST(MetafileFillCharges, PathsAreWeighedAsThePlayerFillsThemAndRefusedFast)
{
    // 600 edges of 64,000 rows: a region some five times the memory bound.
    const std::vector<POINT> tallZigzag = fillZigzag(-32000, 64000, 600);
    const std::string fill = emfRecord(EMR_FILLPATH, emfNoBounds());
    const std::string clip = emfRecord(EMR_SELECTCLIPPATH, le32(RGN_AND));
    std::vector<std::string> polyText = {fillFont(-30000, 1000, 0), emfSelectObject(1),
                                         emfRecord(EMR_BEGINPATH, "")};
    for (int i = 0; i < 50; ++i) {
        polyText.push_back(emfPolyTextOut(0, 300, std::wstring(2000, L'W'), GM_COMPATIBLE));
    }
    polyText.push_back(emfRecord(EMR_ENDPATH, ""));
    polyText.push_back(fill);
    struct Row {
        const char* name;
        std::vector<std::string> records;
        const char* message;
    };
    const std::vector<Row> rows = {
        {"600 tall edges filled", fillPathThen(tallZigzag, {}, fill), kFillTooFar},
        {"600 tall edges filled after a world transform of 3.4e38",
         fillPathThen(tallZigzag, {emfWorldScale(3.4e38f)}, fill), kFillTooFar},
        {"600 tall edges filled after a world transform of 1e6", fillPathThen(tallZigzag, {emfWorldScale(1e6f)}, fill),
         kFillTooFar},
        {"600 tall edges filled after a world transform of 1e-6",
         fillPathThen(tallZigzag, {emfWorldScale(1e-6f)}, fill), kFillTooFar},
        {"600 tall edges made the clip after a world transform of 3.4e38",
         fillPathThen(tallZigzag, {emfWorldScale(3.4e38f)}, clip), kFillTooFar},
        {"600 tall edges made the clip after a world transform of 1e-6",
         fillPathThen(tallZigzag, {emfWorldScale(1e-6f)}, clip), kFillTooFar},
        // Without advances of their own, the strings are laid out by
        // advances the player reads from each record's first bytes: their
        // glyphs land 2^31 pixels away, past what GDI's path code holds.
        {"outlines of 50 poly-text strings of 2,000 glyphs 30,000 tall, filled", polyText, kFillTooFar},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = fillPicture(1000, 750, row.records);
        ASSERT_LT(file.size(), 256u * 1024);
        PixImage image;
        expectDecodeVerdict(image, file, kFillWmfType, row.message);
    }
}

TEST(MetafileFillCharges, FillsThatCostLittleDrawAsGdiDrawsThem)
{
    // Turned strips a few pixels wide across the picture, as a gradient's
    // steps are drawn: each box is the picture, the strips a sliver of it.
    std::vector<std::string> strips = {emfCreateBrush(1, RGB(30, 60, 200)), emfSelectObject(1),
                                       emfSelectObject(0x80000008)};  // NULL_PEN
    for (int i = 0; i < 3000; ++i) {
        const int32_t x = -3000 + i * 2;
        strips.push_back(fillPoints32(EMR_POLYGON, {{x, 0}, {x + 3000, 3000}, {x + 3003, 3000}, {x + 3, 0}}));
    }
    // A line a million pixels long, filled: a figure without an inside.
    const std::vector<std::string> farLine = {
        emfCreateBrush(1, RGB(30, 60, 200)), emfSelectObject(1), emfRecord(EMR_BEGINPATH, ""),
        fillPoints32(EMR_POLYLINE, {{400, 300}, {1000400, 1000300}}), emfRecord(EMR_ENDPATH, ""),
        emfRecord(EMR_FILLPATH, emfNoBounds()), emfBox(EMR_RECTANGLE, RECT{10, 10, 200, 100})};
    // Twenty gradient triangles each over half of a 1000-pixel square.
    std::string triangles = emfNoBounds() + le32(3) + le32(20) + le32(GRADIENT_FILL_TRIANGLE);
    const POINT corners[] = {{0, 0}, {1000, 0}, {0, 1000}};
    for (const POINT& corner : corners) {
        triangles += emfI32(corner.x) + emfI32(corner.y) + le16(0x8000) + le16(0x4000) + le16(0xFF00) + le16(0);
    }
    for (int i = 0; i < 20; ++i) {
        triangles += le32(0) + le32(1) + le32(2);
    }
    struct Row {
        const char* name;
        int32_t width, height;
        std::vector<std::string> records;
    };
    const std::vector<Row> rows = {
        {"3,000 turned strips 3 pixels wide across a 3000-pixel picture", 3000, 3000, strips},
        {"a line a million pixels long filled, on a 4000-pixel picture", 4000, 3000, farLine},
        {"20 gradient triangles each over half of a 1000-pixel picture", 1000, 1000, {emfRecord(EMR_GRADIENTFILL, triangles)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = fillPicture(row.width, row.height, row.records);
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, file, kFillWmfType)) << image.LastError();
        const FillComparison comparison = compareFillWithGdi(image, file);
        EXPECT_EQ(comparison.differing, 0u);
        EXPECT_GT(comparison.painted, 0u);
    }
}

// How the player ends a file when the charges may take it to `budgetScale`
// times its budget.
MetafilePlayback playWithScaledBudget(const std::string& bytes, int32_t width, int32_t height, double budgetScale)
{
    HENHMETAFILE metafile =
        SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
    if (metafile == nullptr) {
        ADD_FAILURE() << "GDI does not load the file";
        return MetafilePlayback::OutOfReach;
    }
    MemoryCanvas canvas(width, height, fillWindowColour());
    const RECT area{0, 0, width, height};
    const volatile int32_t notCancelled = 0;
    const MetafilePlayback playback = playMetafileWithinBudget(
        canvas.dc(), metafile, area, notCancelled, metafilePlaybackBudgetNanoseconds(bytes.size(), area) * budgetScale);
    DeleteEnhMetaFile(metafile);
    return playback;
}

TEST(MetafileFillCharges, PlottedCurveOutlinedWithAWidePenBesideAnotherFigureIsRefusedBeforeItPlays)
{
    // A curve of 100,000 samples swinging 500 times over a 4000-pixel
    // picture, closed along its axis and outlined with a 4-pixel pen, as
    // gnuplot's "filledcurves" comes out stretched 4000 pixels wide: each
    // widened segment of the outline is joined into the region of those
    // before it, for seconds to minutes. A record of several figures is
    // charged those joins; one polygon alone is charged its rows alone
    // (image/metafile/WEIGHING.md says so).
    constexpr int kSamples = 100000;
    std::vector<POINT> curve;
    for (int i = 0; i < kSamples; ++i) {
        const double along = static_cast<double>(i) / (kSamples - 1);
        curve.push_back(POINT{100 + static_cast<LONG>(3800 * along),
                              static_cast<LONG>(1500 - 1400 * along * std::sin(along * 500 * 6.2831853))});
    }
    curve.push_back(POINT{3900, 1500});
    curve.push_back(POINT{100, 1500});
    const std::string file =
        fillPicture(4000, 3000, {emfCreatePen(1, 4, RGB(20, 60, 200)), emfSelectObject(1),
                                 emfPolyPoints32(EMR_POLYPOLYGON, {curve, {{10, 10}, {40, 10}, {40, 40}}})});
    EXPECT_EQ(playWithScaledBudget(file, 4000, 3000, 4), MetafilePlayback::OutOfTime);
    PixImage image;
    expectDecodeVerdict(image, file, kFillWmfType, kFillTooSlow);
}

// `lines` of text, `rows` apart, added to one path in `mode` with `font`
// under `scaling`, then filled.
std::vector<std::string> fillTextPath(const std::vector<std::string>& scaling, const std::string& font,
                                      const std::vector<std::wstring>& lines, int32_t rows, uint32_t mode)
{
    std::vector<std::string> records = scaling;
    records.insert(records.end(), {font, emfSelectObject(1), emfCreateBrush(2, RGB(30, 60, 200)), emfSelectObject(2),
                                   emfRecord(EMR_BEGINPATH, "")});
    for (size_t i = 0; i < lines.size(); ++i) {
        records.push_back(emfTextOut(20, 20 + static_cast<int32_t>(i) * rows, lines[i], mode));
    }
    records.push_back(emfRecord(EMR_ENDPATH, ""));
    records.push_back(emfRecord(EMR_FILLPATH, emfNoBounds()));
    return records;
}

TEST(MetafileFillCharges, GlyphsSetFarApartInAPathAreWeighedByTheRowsBetweenThem)
{
    // A font of em 100,000 turned 45 degrees, under a world transform of
    // 0.001 by 1,000 in compatible mode: the bound draws it a few units
    // tall, and each advance takes the next glyph a billion rows away.
    const std::vector<std::string> stretched = {emfWorldTransform(XFORM{0.001f, 0, 0, 1000, 500, 500})};
    const std::string turned = fillFont(-100000, 0, 450);
    // Two squares a billion rows apart, filled, with no text at all.
    const std::vector<std::string> farSquares = {
        emfRecord(EMR_BEGINPATH, ""),
        emfRecord(EMR_POLYPOLYGON, emfNoBounds() + le32(2) + le32(8) + le32(4) + le32(4) + emfI32(100) +
                                       emfI32(100) + emfI32(200) + emfI32(100) + emfI32(200) + emfI32(200) +
                                       emfI32(100) + emfI32(200) + emfI32(100) + emfI32(-999999900) +
                                       emfI32(200) + emfI32(-999999900) + emfI32(200) + emfI32(-999999800) +
                                       emfI32(100) + emfI32(-999999800)),
        emfRecord(EMR_ENDPATH, ""), emfRecord(EMR_FILLPATH, emfNoBounds())};
    struct Row {
        const char* name;
        std::vector<std::string> records;
        const char* message;
        MetafilePlayback withFourTimesTheBudget;
    };
    const std::vector<Row> rows = {
        {"\"Hi\" of em 100,000 turned 45 degrees under a world transform of 0.001 by 1,000, filled",
         fillTextPath(stretched, turned, {L"Hi"}, 0, GM_COMPATIBLE), kFillTooSlow, MetafilePlayback::OutOfTime},
        // Its last glyphs lie past the billion pixels GDI's path code holds.
        {"\"HiHiHiHi\" of em 100,000 turned 45 degrees under a world transform of 0.001 by 1,000, filled",
         fillTextPath(stretched, turned, {L"HiHiHiHi"}, 0, GM_COMPATIBLE), kFillTooFar, MetafilePlayback::OutOfReach},
        {"two squares a billion rows apart in a path, filled", farSquares, kFillTooSlow, MetafilePlayback::OutOfTime},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = fillPicture(1000, 750, row.records);
        ASSERT_LT(file.size(), 1024u);
        PixImage image;
        expectDecodeVerdict(image, file, kFillWmfType, row.message);
        // Refused before the fill plays with four times the budget too.
        EXPECT_EQ(playWithScaledBudget(file, 1000, 750, 4), row.withFourTimesTheBudget);
    }
}

TEST(MetafileFillCharges, TextInAPathDrawsAsGdiDrawsItWithinAQuarterOfTheBudget)
{
    const std::vector<std::wstring> lines = {L"The quick brown fox jumps", L"over the lazy dog, 0123456789",
                                             L"Sphinx of black quartz, judge my vow", L"How vexingly quick daft zebras"};
    struct Row {
        const char* name;
        std::vector<std::string> records;
    };
    const std::vector<Row> rows = {
        {"four lines of 12-point text", fillTextPath({}, fillFont(-16, 0, 0), lines, 20, GM_COMPATIBLE)},
        {"four lines of 36-point text", fillTextPath({}, fillFont(-48, 0, 0), lines, 60, GM_COMPATIBLE)},
        {"four lines of 72-point text", fillTextPath({}, fillFont(-96, 0, 0), lines, 110, GM_COMPATIBLE)},
        {"four lines of 72-point text turned 45 degrees",
         fillTextPath({}, fillFont(-96, 0, 450), {L"Turned", L"text", L"in", L"a path"}, 110, GM_COMPATIBLE)},
        {"four lines of 24-point text doubled by the world transform, advanced mode",
         fillTextPath({emfWorldScale(2)}, fillFont(-32, 0, 0), lines, 40, GM_ADVANCED)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = fillPicture(1000, 750, row.records);
        PixImage image;
        ASSERT_TRUE(decodeBytes(image, file, kFillWmfType)) << image.LastError();
        const FillComparison comparison = compareFillWithGdi(image, file);
        EXPECT_EQ(comparison.differing, 0u);
        EXPECT_GT(comparison.painted, 0u);
        EXPECT_EQ(playWithScaledBudget(file, 1000, 750, 0.25), MetafilePlayback::Played);
    }
}

// One EMR_POLYBEZIER16 of `curves` Béziers from (0, 0): each swinging
// between rows -15,000 and 15,000 (`swinging`), or a loop out to 32,000
// pixels and back to where it began.
std::string fillCurves16(int curves, bool swinging)
{
    std::vector<POINT> points = {{0, 0}};
    for (int i = 0; i < curves; ++i) {
        const int32_t end = swinging ? (i % 2 == 0 ? 15000 : -15000) : 0;
        points.insert(points.end(), {{32000, end / 2}, {-32000, end}, {0, end}});
    }
    return emfPoints16(EMR_POLYBEZIER16, points);
}

TEST(MetafileFillCharges, CurvedPathIsRefusedBeforeItsFlatteningWhenItsLeastChargePassesTheBounds)
{
    // The least the fill can be charged, known from the curves before GDI
    // flattens them: the rows of their chords (30,000 a curve, 16 bytes of
    // region each: 70 times the memory bound for 20,000 curves), or the
    // read-back of 256 segments a curve (80,000 loops: 14 times the memory
    // bound, 14 times the budget).
    struct Row {
        const char* name;
        int curves;
        bool swinging;
    };
    const std::vector<Row> rows = {
        {"20,000 curves swinging 30,000 rows, filled", 20000, true},
        {"60,000 curves swinging 30,000 rows, filled", 60000, true},
        {"80,000 curves swinging 30,000 rows, filled", 80000, true},
        {"80,000 loops 32,000 pixels out, filled", 80000, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = fillPicture(1000, 750, {emfRecord(EMR_BEGINPATH, ""), fillCurves16(row.curves, row.swinging),
                                                         emfRecord(EMR_ENDPATH, ""), emfRecord(EMR_FILLPATH, emfNoBounds())});
        ASSERT_LT(file.size(), 1024u * 1024);
        PixImage image;
        expectDecodeVerdict(image, file, kFillWmfType, kFillTooFar);
    }
}

TEST(MetafileFillCharges, PathWidenedAgainAndAgainWithAThinPenIsRefusedBeforeItsPointsAreMade)
{
    // A closed path of 500 scattered points: each widening, with the
    // default pen a pixel wide, makes some five points of each (4.5 to 5
    // measured), so the sixth makes some 6.6 million, their path 4.4 times
    // the memory bound, while the five before stay within the budget the
    // 4000 x 4000 picture earns.
    std::vector<POINT> scattered;
    for (const RECT& pixel : emfScatteredPixels(500, 4000, 4000)) {
        scattered.push_back(POINT{pixel.left, pixel.top});
    }
    std::vector<std::string> records = {emfRecord(EMR_BEGINPATH, ""), emfRecord(EMR_MOVETOEX, emfI32(0) + emfI32(0)),
                                        emfPoints16(EMR_POLYLINETO16, scattered), emfRecord(EMR_CLOSEFIGURE, ""),
                                        emfRecord(EMR_ENDPATH, "")};
    for (int i = 0; i < 6; ++i) {
        records.push_back(emfRecord(EMR_WIDENPATH, ""));
    }
    const std::string file = fillPicture(4000, 4000, records);
    ASSERT_LT(file.size(), 8192u);
    PixImage image;
    expectDecodeVerdict(image, file, kFillWmfType, kFillTooFar);
}

TEST(MetafileFillCharges, CountedFlatteningIsNeverBelowGdisOwn)
{
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    // Curves of every size GDI flattens right, in the shapes that flatten to
    // the most segments: an S, a loop and a cusp.
    for (int32_t span = 1; span <= (1 << 26); span *= 2) {
        SCOPED_TRACE(span);
        const std::vector<std::vector<POINT>> shapes = {
            {{span, 0}, {0, span}, {span, span}}, {{span, span}, {-span, span}, {0, 0}}, {{span, -span}, {-span, span}, {span, 0}}};
        for (const std::vector<POINT>& controls : shapes) {
            BeginPath(dc);
            MoveToEx(dc, 0, 0, nullptr);
            PolyBezierTo(dc, controls.data(), 3);
            EndPath(dc);
            const DevicePathCount counted = countDevicePath(dc);
            EXPECT_TRUE(counted.withinRange);
            EXPECT_TRUE(counted.curved);
            FlattenPath(dc);
            EXPECT_GE(counted.flattenedPoints, GetPath(dc, nullptr, nullptr, 0));
        }
    }
    DeleteDC(dc);
}

TEST(MetafileFillCharges, PathIsReadInDevicePixelsFlattenedAndLeftAsItWas)
{
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    SetGraphicsMode(dc, GM_ADVANCED);
    const XFORM doubled{2, 0, 0, 2, 10, 0};
    SetWorldTransform(dc, &doubled);
    BeginPath(dc);
    MoveToEx(dc, 100, 100, nullptr);
    LineTo(dc, 300, 100);
    const POINT controls[] = {{300, 200}, {200, 300}, {100, 300}};
    PolyBezierTo(dc, controls, 3);
    CloseFigure(dc);
    EndPath(dc);
    const XFORM vanishing{1e-6f, 0, 0, 1e-6f, 0, 0};
    SetWorldTransform(dc, &vanishing);
    const int before = GetPath(dc, nullptr, nullptr, 0);

    const std::optional<Outline> path = flattenedDevicePath(dc);
    ASSERT_TRUE(path);
    ASSERT_EQ(path->figures.size(), 1u);
    EXPECT_FALSE(path->curved);
    const std::vector<POINT>& points = path->figures[0].points;
    // The line as drawn under the doubling transform, then the curve in
    // more points than its four.
    ASSERT_GT(points.size(), 6u);
    EXPECT_EQ(points[0].x, 210);
    EXPECT_EQ(points[0].y, 200);
    EXPECT_EQ(points[1].x, 610);
    EXPECT_EQ(points[1].y, 200);
    EXPECT_EQ(points.back().x, 210);
    EXPECT_EQ(points.back().y, 600);
    // GDI still holds the path as it was, curves and all, and the transform.
    EXPECT_EQ(GetPath(dc, nullptr, nullptr, 0), before);
    XFORM now{};
    GetWorldTransform(dc, &now);
    EXPECT_FLOAT_EQ(now.eM11, 1e-6f);
    DeleteDC(dc);
}

}  // namespace
