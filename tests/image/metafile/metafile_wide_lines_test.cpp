// Lines stroked with a pen wider than a pixel: GDI joins each widened
// segment into the region of the segments before it, figure after figure,
// copying that region each time, so short lines scattered over the picture,
// or one polyline swinging over the same rows again and again, cost by the
// square of their number and are refused before they play, while lines
// lined up in one column and the polylines drawing programs write play as
// GDI plays them.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "image/metafile/metafile_cost_rates.h"
#include "image/metafile/metafile_outline_weight.h"
#include "image/metafile/metafile_playback.h"
#include "support/emf_builder.h"
#include "support/fixture_files.h"
#include "support/little_endian.h"
#include "support/memory_canvas.h"
#include "utility/scoped_resource.h"

namespace {

using namespace image_test;

constexpr int32_t kLinesWidth = 1000;
constexpr int32_t kLinesHeight = 750;

struct LinesMetafileOwner {
    using pointer = HENHMETAFILE;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer metafile) noexcept { ::DeleteEnhMetaFile(metafile); }
};

// A 1000 x 750 picture whose frame makes a logical unit a device pixel,
// drawing `records` with a pen `penWidth` wide.
std::string linesPicture(int32_t penWidth, const std::vector<std::string>& records)
{
    const RECT frame{0, 0, kLinesWidth * kEmfScreen.millimetres[0] * 100 / kEmfScreen.pixels[0],
                     kLinesHeight * kEmfScreen.millimetres[1] * 100 / kEmfScreen.pixels[1]};
    std::vector<std::string> drawing = {emfCreatePen(1, penWidth, RGB(20, 60, 200)), emfSelectObject(1)};
    drawing.insert(drawing.end(), records.begin(), records.end());
    return emfFile(RECT{0, 0, kLinesWidth, kLinesHeight}, frame, 2, drawing);
}

std::string linesPicture(int32_t penWidth, const std::string& record)
{
    return linesPicture(penWidth, std::vector<std::string>{record});
}

// `count` polylines each from the picture's centre `rows` down and as far
// across, far beyond the picture: each widened line's region holds a
// rectangle a row.
std::vector<std::string> farSlantingLines(int count, int32_t rows)
{
    const POINT centre{kLinesWidth / 2, kLinesHeight / 2};
    return std::vector<std::string>(
        static_cast<size_t>(count), emfPoints32(EMR_POLYLINE, {centre, POINT{centre.x + rows, centre.y + rows}}));
}

// EMR_POLYPOLYLINE of `count` lines 10 units across and 10 down, spread
// over `width` x `height` units ("scattered"), or one below another down
// one column of them ("column").
enum class LinesLayout { scattered, column };
std::string shortLines(int count, LinesLayout layout, int32_t width = kLinesWidth, int32_t height = kLinesHeight)
{
    std::string counts;
    std::string points;
    for (int i = 0; i < count; ++i) {
        const bool scattered = layout == LinesLayout::scattered;
        const int32_t x = scattered ? 20 + (i * 37) % (width - 40) : width / 2;
        const int32_t y = 20 + (i * (scattered ? 53 : 3)) % (height - 40);
        counts += le32(2);
        points += le32(static_cast<uint32_t>(x)) + le32(static_cast<uint32_t>(y)) +
                  le32(static_cast<uint32_t>(x + 10)) + le32(static_cast<uint32_t>(y + 10));
    }
    const std::string noBounds = le32(0) + le32(0) + le32(0xFFFFFFFF) + le32(0xFFFFFFFF);
    return emfRecord(EMR_POLYPOLYLINE, noBounds + le32(static_cast<uint32_t>(count)) +
                                           le32(static_cast<uint32_t>(2 * count)) + counts + points);
}

std::string scatteredLines(int count)
{
    return shortLines(count, LinesLayout::scattered);
}

// `count` points along a sine of `amplitude` rows across the picture,
// turning `radiansPerPoint` a point, as a plotting program draws a curve.
std::vector<POINT> sinePoints(int count, double radiansPerPoint, int32_t amplitude)
{
    std::vector<POINT> points;
    for (int i = 0; i < count; ++i) {
        points.push_back(POINT{10 + i * (kLinesWidth - 20) / count,
                               kLinesHeight / 2 + static_cast<LONG>(amplitude * std::sin(i * radiansPerPoint))});
    }
    return points;
}

// One polyline of such points.
std::string connectedPolyline(int count, double radiansPerPoint = 0.05, int32_t amplitude = 300)
{
    return emfPoints32(EMR_POLYLINE, sinePoints(count, radiansPerPoint, amplitude));
}

// The same points as the two halves of one EMR_POLYPOLYLINE: its joins are
// charged, figure after figure.
std::string polylineInTwoFigures(int count, double radiansPerPoint, int32_t amplitude)
{
    const std::vector<POINT> points = sinePoints(count, radiansPerPoint, amplitude);
    const auto half = points.begin() + count / 2;
    return emfPolyPoints32(EMR_POLYPOLYLINE, {std::vector<POINT>(points.begin(), half + 1),
                                              std::vector<POINT>(half, points.end())});
}

// `metafile` (`bytes` long) played onto `canvas` within a quarter of its
// budget when it should play, or four times the budget when it should be
// refused, so that each row sits at least four times from the bound.
MetafilePlayback playedFourTimesFromTheBudget(MemoryCanvas& canvas, HENHMETAFILE metafile, size_t bytes,
                                              const RECT& area, MetafilePlayback expected)
{
    const double budget = metafilePlaybackBudgetNanoseconds(bytes, area);
    const volatile int32_t noEscape = 0;
    return playMetafileWithinBudget(canvas.dc(), metafile, area, noEscape,
                                    expected == MetafilePlayback::Played ? budget / 4 : budget * 4);
}

TEST(MetafileWideLines, ScatteredLinesAreRefusedBeforeTheyPlayAndAConnectedPolylinePlaysAsGdi)
{
    struct Row {
        const char* name;
        std::string file;
        MetafilePlayback verdict;
    };
    const std::vector<Row> rows = {
        {"4,000 scattered lines with a 30-pixel pen", linesPicture(30, scatteredLines(4000)),
         MetafilePlayback::OutOfTime},
        {"10,000 scattered lines with a 2-pixel pen", linesPicture(2, scatteredLines(10000)),
         MetafilePlayback::OutOfTime},
        // The joins of one polyline record are not charged
        // (image/metafile/WEIGHING.md); those of a record's figures are.
        {"polyline of 2,000 points swinging over 700 rows 60 times, with a 2-pixel pen, in two figures",
         linesPicture(2, polylineInTwoFigures(2000, 60 * 6.2832 / 2000, 350)), MetafilePlayback::OutOfTime},
        // Each line's rows alone are charged half or less of what GDI
        // spends on them: the 20 together some 1.2 s, under four times the
        // budget, against some 3 s played.
        {"20 lines with a 30-pixel pen each a million pixels down and across, beyond the picture",
         linesPicture(30, farSlantingLines(20, 1000000)), MetafilePlayback::OutOfTime},
        // Guards: what plotting programs draw.
        {"polyline of 500 points with a 2-pixel pen", linesPicture(2, connectedPolyline(500)),
         MetafilePlayback::Played},
        {"polyline of 500 points with a 30-pixel pen", linesPicture(30, connectedPolyline(500)),
         MetafilePlayback::Played},
        {"100 scattered lines with a 30-pixel pen", linesPicture(30, scatteredLines(100)),
         MetafilePlayback::Played},
        {"1,000 lines down one column with a 2-pixel pen", linesPicture(2, shortLines(1000, LinesLayout::column)),
         MetafilePlayback::Played},
    };
    const RECT area{0, 0, kLinesWidth, kLinesHeight};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const utility::ScopedResource<LinesMetafileOwner> metafile(
            SetEnhMetaFileBits(static_cast<UINT>(row.file.size()), reinterpret_cast<const BYTE*>(row.file.data())));
        ASSERT_TRUE(metafile);
        MemoryCanvas canvas(kLinesWidth, kLinesHeight, 0xFFFFFF);
        ASSERT_TRUE(canvas.ready());
        EXPECT_EQ(playedFourTimesFromTheBudget(canvas, metafile.get(), row.file.size(), area, row.verdict),
                  row.verdict);
        if (row.verdict != MetafilePlayback::Played) {
            continue;
        }
        MemoryCanvas gdi(kLinesWidth, kLinesHeight, 0xFFFFFF);
        ASSERT_TRUE(gdi.ready());
        ASSERT_TRUE(PlayEnhMetaFile(gdi.dc(), metafile.get(), &area));
        size_t differing = 0;
        size_t painted = 0;
        for (int32_t y = 0; y < kLinesHeight; ++y) {
            for (int32_t x = 0; x < kLinesWidth; ++x) {
                differing += canvas.pixel(x, y) != gdi.pixel(x, y) ? 1 : 0;
                painted += gdi.pixel(x, y) != 0xFFFFFF ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0u);
        EXPECT_GT(painted, 0u);
    }
}

TEST(MetafileWideLines, EachSegmentIsChargedTheCopyOfTheRegionOfTheRunsBeforeIt)
{
    // Each join copies the region so far: the rows of each run of segments
    // in one direction of rows, and the pen's, held to the spans of the
    // pen's width the stroke's box holds in each row. What it paints is the
    // fewer of its box's pixels and its segments' bands', each lengthened
    // for its joins.
    const OutlineFigure column{{{100, 100}, {100, 200}}, false};
    const auto band = [](double length) { return (length + kStrokeJoinReachPenWidths * 4) * 4; };
    struct Row {
        const char* name;
        Outline outline;
        double segmentRows;
        double paintedPixels;
        double copiedRows;
    };
    const std::vector<Row> rows = {
        {"down and back up: the way up copies the way down", {{{{{100, 100}, {100, 200}, {110, 100}}, false}}, false},
         2 * (100 + 4), band(100) + band(std::hypot(10, 100)), 104},
        {"on down in one run: the second segment copies the first",
         {{{{{100, 100}, {100, 150}, {110, 200}}, false}}, false}, 2 * (50 + 4), band(50) + band(std::hypot(10, 50)), 54},
        {"one line drawn 50 times: held to the spans its box holds, 105 rows of 1.8",
         {std::vector<OutlineFigure>(50, column), false}, 50 * 104, 4 * 104, 104 + 48 * 105 * 1.8},
    };
    const DeviceMapping identity{1, 0, 0, 1, 0, 0};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const OutlineWeight weight =
            outlineWeight(row.outline, identity, RECT{0, 0, kLinesWidth, kLinesHeight}, false, 4);
        const double expected = row.segmentRows * kStrokeNanosecondsPerSegmentRow +
                                row.paintedPixels * kPlainFillNanosecondsPerPixel +
                                row.copiedRows * kStrokeJoinNanosecondsPerRegionRow;
        EXPECT_NEAR(weight.nanoseconds, expected, expected * 1e-12);
    }
}

// Where an EMF header counts the handles its records use (16 bits).
constexpr size_t kEmfHandlesAt = 56;

// `file` (an EMF) with `records` drawn before its end-of-file record, the
// header's byte count, record count and handle count grown for them.
std::string withRecordsBeforeEnd(const std::string& file, const std::vector<std::string>& records)
{
    constexpr size_t kBytesAt = 48;
    constexpr size_t kRecordsAt = 52;
    const auto dwordAt = [&file](size_t offset) {
        uint32_t value = 0;
        std::memcpy(&value, file.data() + offset, sizeof(value));
        return value;
    };
    size_t end = 0;
    while (end + 8 <= file.size() && dwordAt(end) != EMR_EOF && dwordAt(end + 4) != 0) {
        end += dwordAt(end + 4);
    }
    std::string added;
    for (const std::string& record : records) {
        added += record;
    }
    std::string grown = file.substr(0, end) + added + file.substr(std::min(end, file.size()));
    grown.replace(kBytesAt, 4, le32(static_cast<uint32_t>(grown.size())));
    grown.replace(kRecordsAt, 4, le32(dwordAt(kRecordsAt) + static_cast<uint32_t>(records.size())));
    grown.replace(kEmfHandlesAt, 2, le32(dwordAt(kEmfHandlesAt) + 1).substr(0, 2));
    return grown;
}

TEST(MetafileWideLines, ProducersDrawingWithScatteredWideLinesAddedIsRefused)
{
    // fig2dev -L emf: lines with arrowheads and dots on a filled box, 1320
    // x 1080 pixels, a logical unit a pixel. It plays within a quarter of
    // its budget; with 3,000 short lines of a 30-pixel pen scattered over
    // it, its charge passes four times the budget before they play.
    const std::string markers = readProduced(L"metafile", L"fig2dev-markers.emf");
    ASSERT_GT(markers.size(), 100u);
    uint16_t handles = 0;
    std::memcpy(&handles, markers.data() + kEmfHandlesAt, sizeof(handles));
    const std::string withLines =
        withRecordsBeforeEnd(markers, {emfCreatePen(handles, 30, RGB(200, 40, 40)), emfSelectObject(handles),
                                       shortLines(3000, LinesLayout::scattered, 1200, 960)});
    const RECT area{0, 0, 1320, 1080};
    struct Row {
        const char* name;
        const std::string& file;
        MetafilePlayback verdict;
    };
    const Row rows[] = {{"the drawing as fig2dev wrote it", markers, MetafilePlayback::Played},
                        {"with the scattered lines added", withLines, MetafilePlayback::OutOfTime}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const utility::ScopedResource<LinesMetafileOwner> metafile(
            SetEnhMetaFileBits(static_cast<UINT>(row.file.size()), reinterpret_cast<const BYTE*>(row.file.data())));
        ASSERT_TRUE(metafile);
        MemoryCanvas canvas(area.right, area.bottom, 0xFFFFFF);
        ASSERT_TRUE(canvas.ready());
        EXPECT_EQ(playedFourTimesFromTheBudget(canvas, metafile.get(), row.file.size(), area, row.verdict),
                  row.verdict);
    }
}

}  // namespace
