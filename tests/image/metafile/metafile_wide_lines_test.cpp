// Lines stroked with a pen wider than a pixel in many figures of one record:
// GDI joins each figure's widened segments into the region of the figures
// before it, so short lines scattered over the picture cost by the square
// of their number and are refused before they play, while one long
// connected polyline, as plotting programs write, plays as GDI plays it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "image/metafile/metafile_playback.h"
#include "support/emf_builder.h"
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
// drawing `record` with a pen `penWidth` wide.
std::string linesPicture(int32_t penWidth, const std::string& record)
{
    const RECT frame{0, 0, kLinesWidth * kEmfScreen.millimetres[0] * 100 / kEmfScreen.pixels[0],
                     kLinesHeight * kEmfScreen.millimetres[1] * 100 / kEmfScreen.pixels[1]};
    return emfFile(RECT{0, 0, kLinesWidth, kLinesHeight}, frame, 2,
                   {emfCreatePen(1, penWidth, RGB(20, 60, 200)), emfSelectObject(1), record});
}

// EMR_POLYPOLYLINE of `count` lines 10 pixels across and 10 down, spread
// over the picture.
std::string scatteredLines(int count)
{
    std::string counts;
    std::string points;
    for (int i = 0; i < count; ++i) {
        const int32_t x = 20 + (i * 37) % (kLinesWidth - 40);
        const int32_t y = 20 + (i * 53) % (kLinesHeight - 40);
        counts += le32(2);
        points += le32(static_cast<uint32_t>(x)) + le32(static_cast<uint32_t>(y)) +
                  le32(static_cast<uint32_t>(x + 10)) + le32(static_cast<uint32_t>(y + 10));
    }
    const std::string noBounds = le32(0) + le32(0) + le32(0xFFFFFFFF) + le32(0xFFFFFFFF);
    return emfRecord(EMR_POLYPOLYLINE, noBounds + le32(static_cast<uint32_t>(count)) +
                                           le32(static_cast<uint32_t>(2 * count)) + counts + points);
}

// One polyline of `count` points along a sine across the picture, as a
// plotting program draws a curve.
std::string connectedPolyline(int count)
{
    std::vector<POINT> points;
    for (int i = 0; i < count; ++i) {
        points.push_back(POINT{10 + i * (kLinesWidth - 20) / count,
                               kLinesHeight / 2 + static_cast<LONG>(300 * std::sin(i * 0.05))});
    }
    return emfPoints32(EMR_POLYLINE, points);
}

TEST(MetafileWideLines, ScatteredLinesAreRefusedBeforeTheyPlayAndAConnectedPolylinePlaysAsGdi)
{
    struct Row {
        const char* name;
        std::string file;
        MetafilePlayback verdict;  // at four times the budget when refused, a quarter when played
    };
    const std::vector<Row> rows = {
        {"4,000 scattered lines with a 30-pixel pen", linesPicture(30, scatteredLines(4000)),
         MetafilePlayback::OutOfTime},
        {"10,000 scattered lines with a 2-pixel pen", linesPicture(2, scatteredLines(10000)),
         MetafilePlayback::OutOfTime},
        // Guards: what plotting programs draw.
        {"polyline of 500 points with a 2-pixel pen", linesPicture(2, connectedPolyline(500)),
         MetafilePlayback::Played},
        {"polyline of 500 points with a 30-pixel pen", linesPicture(30, connectedPolyline(500)),
         MetafilePlayback::Played},
        {"100 scattered lines with a 30-pixel pen", linesPicture(30, scatteredLines(100)),
         MetafilePlayback::Played},
    };
    const RECT area{0, 0, kLinesWidth, kLinesHeight};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const utility::ScopedResource<LinesMetafileOwner> metafile(
            SetEnhMetaFileBits(static_cast<UINT>(row.file.size()), reinterpret_cast<const BYTE*>(row.file.data())));
        ASSERT_TRUE(metafile);
        const bool played = row.verdict == MetafilePlayback::Played;
        const double budget = metafilePlaybackBudgetNanoseconds(row.file.size(), area);
        MemoryCanvas canvas(kLinesWidth, kLinesHeight, 0xFFFFFF);
        ASSERT_TRUE(canvas.ready());
        const volatile int32_t noEscape = 0;
        EXPECT_EQ(playMetafileWithinBudget(canvas.dc(), metafile.get(), area, noEscape, played ? budget / 4 : budget * 4),
                  row.verdict);
        if (!played) {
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

}  // namespace
