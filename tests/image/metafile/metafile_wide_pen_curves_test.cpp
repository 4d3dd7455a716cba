// Curves stroked with a pen wider than a pixel: Béziers, poly-draws and
// curved paths weighed by the segments of GDI's own flattening, read back
// before the record plays without changing the path GDI holds; ellipses and
// their kin by their box, their rows and their pen, so that gnuplot's points
// drawn with a 2-pixel pen decode at their own size and at the largest.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/metafile/metafile_cost_rates.h"
#include "image/metafile/metafile_device_path.h"
#include "image/metafile/metafile_outline_weight.h"
#include "image/metafile/metafile_path_readback.h"
#include "image/metafile/metafile_playback.h"
#include "image/metafile/metafile_record_weight.h"
#include "support/decode_verdict.h"
#include "support/emf_builder.h"
#include "support/fixture_files.h"
#include "support/little_endian.h"
#include "support/memory_canvas.h"
#include "support/png_fixtures.h"
#include "utility/scoped_resource.h"

namespace {

using namespace image_test;

constexpr uint32_t kCurvesMetafileType = 10;
// Passed as the expected message of the rows to be refused in the decode test below; rows that
// should decode pass null instead.
constexpr char kCurvesTooFar[] = "WMF draws far beyond its picture";
constexpr int32_t kCurvesWidth = 1000;
constexpr int32_t kCurvesHeight = 750;
// Scales by one and shifts by nothing, which is how a new device context maps, so weights computed
// directly with it can be compared with those the weigher takes from such a context.
const DeviceMapping kCurvesIdentity{1, 0, 0, 1, 0, 0};

// A 1000 x 750 picture whose frame makes a logical unit a device pixel,
// drawing with a pen `penWidth` wide.
std::string curvesPicture(int32_t penWidth, const std::vector<std::string>& drawing)
{
    // An EMF frame is measured in hundredths of a millimetre, hence the factor of 100. The
    // division comes last so that the integer arithmetic does not round early.
    const RECT frame{0, 0, kCurvesWidth * kEmfScreen.millimetres[0] * 100 / kEmfScreen.pixels[0],
                     kCurvesHeight * kEmfScreen.millimetres[1] * 100 / kEmfScreen.pixels[1]};
    // Index 0 of an EMF's handle table stands for the metafile itself, so the pen takes index 1.
    // It is selected ahead of the drawing records, which would otherwise be stroked with the
    // default pen.
    std::vector<std::string> records = {emfCreatePen(1, penWidth, RGB(20, 60, 200)), emfSelectObject(1)};
    records.insert(records.end(), drawing.begin(), drawing.end());
    return emfFile(RECT{0, 0, kCurvesWidth, kCurvesHeight}, frame, 2, records);
}

std::string noBounds()
{
    // The 16 bytes of a bounds rectangle with left and top at 0 and right and bottom at -1, the
    // usual form of an empty one.
    return le32(0) + le32(0) + le32(0xFFFFFFFF) + le32(0xFFFFFFFF);
}

// A path bracket around an ellipse in `box`, then `use`.
std::vector<std::string> ellipsePath(const RECT& box, uint32_t use)
{
    // The record that uses the path stays last: the weigher test below feeds the others first and
    // then weighs the last one by itself.
    return {emfRecord(EMR_BEGINPATH, ""), emfBox(EMR_ELLIPSE, box), emfRecord(EMR_ENDPATH, ""),
            emfRecord(use, noBounds())};
}

// `count` copies of one circle in a row of Béziers, as one record draws them.
std::vector<POINT> repeatedCircle(POINT centre, int32_t radius, int count)
{
    const std::vector<POINT> circle = emfCircleBeziers(centre, radius);
    std::vector<POINT> points = circle;
    for (int i = 1; i < count; ++i) {
        // Each further copy leaves out its first point, because a run of Béziers starts each curve
        // at the last one's end. A circle of 3k + 1 points followed by 3k more keeps the 3n + 1
        // that GDI requires, while two whole copies would make 6k + 2. A count below two still
        // gives one circle.
        points.insert(points.end(), circle.begin() + 1, circle.end());
    }
    return points;
}

// From (x, top) down `rows` and back, `lines` times, a pixel to the right
// each time: a move to the first point, a line to each of the others.
struct CurveZigzag {
    // The two vectors run in step, one type byte to each point, as PolyDraw reads them.
    std::vector<POINT> points;
    std::vector<BYTE> types;
};
CurveZigzag curveZigzag(int32_t top, int32_t rows, int lines)
{
    CurveZigzag drawn;
    // One more point than lines: 1,000 lines take 1,001 points. Even points lie at the top and odd
    // ones at the bottom, so a top of -65,400 with 131,500 rows swings between -65,400 and 66,100.
    for (int i = 0; i <= lines; ++i) {
        drawn.points.push_back(POINT{i, i % 2 == 0 ? top : top + rows});
        drawn.types.push_back(i == 0 ? PT_MOVETO : PT_LINETO);
    }
    return drawn;
}

// Takes whole EMF files through the image decoder, so that the weighing is tested by its outcome.
// Drawings of similar shape stand on both sides of the bound, and differ in pen width or in size.
TEST(MetafileWidePenCurves, CurvesStrokedWithAWidePenAreChargedTheirFlatteningOrRefused)
{
    const POINT centre{kCurvesWidth / 2, kCurvesHeight / 2};
    const std::vector<POINT> farCircle = emfCircleBeziers(centre, 20000);
    // The box of the same far circle: about the centre (500, 375) it runs from -19,500 to 20,500
    // across and from -19,625 to 20,375 down, around a picture of 1000 x 750.
    const RECT farBox{centre.x - 20000, centre.y - 20000, centre.x + 20000, centre.y + 20000};
    const std::vector<POINT> nearCircle = emfCircleBeziers(centre, 100);
    const RECT nearBox{centre.x - 100, centre.y - 100, centre.x + 100, centre.y + 100};
    // 1,000 lines of 131,500 rows come to 131.5 million segment rows, nearly all of them outside
    // the picture. The same zigzag is drawn with a thin pen among the guards, so the pen's width
    // alone decides between the two.
    const CurveZigzag longLines = curveZigzag(-65400, 131500, 1000);
    const std::vector<POINT> lineAndCurve = {{100, 100}, {300, 120}, {350, 300}, {500, 100}, {600, 400}};
    // PT_BEZIERTO points come in threes, two control points and an end: here the curve leaves
    // (300, 120), where the line stopped, and ends at (600, 400).
    const std::vector<BYTE> lineAndCurveTypes = {PT_MOVETO, PT_LINETO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO};
    struct Row {
        const char* name;
        std::string file;
        const char* message;  // null: decodes
    };
    // The far rows' regions come to gigabytes, each past four times the
    // bound; the near rows cost microseconds.
    const std::vector<Row> rows = {
        {"Bézier circle of radius 20,000 with a 60,000-pixel pen",
         curvesPicture(60000, {emfPoints32(EMR_POLYBEZIER, farCircle)}), kCurvesTooFar},
        {"ten such circles in one record",
         curvesPicture(60000, {emfPoints32(EMR_POLYBEZIER, repeatedCircle(centre, 20000, 10))}), kCurvesTooFar},
        {"the circle's Béziers drawn on from the current position",
         curvesPicture(60000, {emfRecord(EMR_MOVETOEX, le32(farCircle[0].x) + le32(farCircle[0].y)),
                               emfPoints32(EMR_POLYBEZIERTO,
                                           std::vector<POINT>(farCircle.begin() + 1, farCircle.end()))}),
         kCurvesTooFar},
        {"ellipse of radius 20,000 in a path bracket, stroked with a 60,000-pixel pen",
         curvesPicture(60000, ellipsePath(farBox, EMR_STROKEPATH)), kCurvesTooFar},
        {"the same path stroked and filled", curvesPicture(60000, ellipsePath(farBox, EMR_STROKEANDFILLPATH)),
         kCurvesTooFar},
        {"the same path widened", curvesPicture(60000, ellipsePath(farBox, EMR_WIDENPATH)), kCurvesTooFar},
        {"poly-draw of 1,000 lines of 131,500 rows with a 30-pixel pen",
         curvesPicture(30, {emfPolyDraw(longLines.points, longLines.types)}), kCurvesTooFar},
        // Guards: what real drawings stroke.
        {"the same poly-draw with a thin pen", curvesPicture(1, {emfPolyDraw(longLines.points, longLines.types)}),
         nullptr},
        {"Bézier circle of radius 100 with a 5-pixel pen", curvesPicture(5, {emfPoints32(EMR_POLYBEZIER, nearCircle)}),
         nullptr},
        {"ellipse of radius 100 in a path bracket stroked with a 5-pixel pen",
         curvesPicture(5, ellipsePath(nearBox, EMR_STROKEPATH)), nullptr},
        {"poly-draw of a line and a Bézier with a 5-pixel pen",
         curvesPicture(5, {emfPolyDraw(lineAndCurve, lineAndCurveTypes)}), nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Playback budgets are worked out from the file's length as well as its area, so the rows
        // are held to small files. The poly-draw needs 9 bytes for each of its 1,001 points, some
        // 9,000 in all.
        ASSERT_LT(row.file.size(), 16384u);
        PixImage image;
        expectDecodeVerdict(image, row.file, kCurvesMetafileType, row.message);
    }
}

// A device context whose world transform triples and shifts what it draws.
class TripledDc {
public:
    TripledDc() : dc_(CreateCompatibleDC(nullptr))
    {
        // SetWorldTransform fails in the default graphics mode, so the advanced mode has to be set
        // first.
        SetGraphicsMode(dc_.get(), GM_ADVANCED);
        SetWorldTransform(dc_.get(), &kTripled);
    }
    HDC get() const { return dc_.get(); }

    // Takes (x, y) to (3x + 10, 3y + 20), so that (100, 100) lands on (310, 320). The unequal
    // shifts would show up a mix-up of the axes.
    static constexpr XFORM kTripled{3, 0, 0, 3, 10, 20};

private:
    // Owns the device context, so a handle taken from get() must not be used after this object is
    // gone.
    utility::ScopedMemoryDc dc_;
};

// A device context holds a single path, and FlattenPath replaces its curves in place. The test
// therefore reads the path flattened first and then as held, to show that the first reading left
// the curves, the transform and the graphics mode alone.
TEST(MetafilePathReadback, FlattenedPathIsReadInDevicePixelsAndThePathStaysAsGdiHeldIt)
{
    TripledDc dc;
    ASSERT_NE(dc.get(), nullptr);
    BeginPath(dc.get());
    Ellipse(dc.get(), 0, 0, 100, 100);
    // GDI gives a path back only once its bracket is closed, so this has to come before either
    // reading.
    EndPath(dc.get());

    const std::optional<Outline> readBack = flattenedDevicePath(dc.get());
    ASSERT_TRUE(readBack.has_value());
    const Outline& flattened = *readBack;
    EXPECT_FALSE(flattened.curved);
    ASSERT_EQ(flattened.figures.size(), 1u);
    EXPECT_TRUE(flattened.figures[0].closed);
    // Far more segments than the four Béziers' control points, all on the
    // device box of the ellipse: (10, 20) to (310, 320).
    EXPECT_GT(flattened.figures[0].points.size(), 40u);
    // The limits are the ellipse's device box let out by a pixel on each side, which leaves room
    // for rounding. Points left in logical units would fall below them, since those start at 0.
    for (const POINT& point : flattened.figures[0].points) {
        EXPECT_GE(point.x, 9);
        EXPECT_LE(point.x, 311);
        EXPECT_GE(point.y, 19);
        EXPECT_LE(point.y, 321);
    }

    const Outline held = closedPathOutline(dc.get());
    EXPECT_TRUE(held.curved);
    ASSERT_EQ(held.figures.size(), 1u);
    // An ellipse is held as four Béziers: one starting point and three more for each, 1 + 4 * 3 =
    // 13.
    EXPECT_EQ(held.figures[0].points.size(), 13u);
    // GetPath answers in logical units under the current transform, so a reader that wants device
    // pixels may have to change it for a while. These checks show it is back in place afterwards,
    // with its scale of 3 and its shift of 20.
    XFORM transform{};
    ASSERT_TRUE(GetWorldTransform(dc.get(), &transform));
    EXPECT_EQ(transform.eM11, TripledDc::kTripled.eM11);
    EXPECT_EQ(transform.eDy, TripledDc::kTripled.eDy);
    EXPECT_EQ(GetGraphicsMode(dc.get()), GM_ADVANCED);
}

// Compares the outline computed from a record's bytes with the one GDI makes of the same drawing,
// figure by figure and point by point, with no tolerance. A weight based on the outline then
// counts the segments GDI will stroke.
TEST(MetafilePathReadback, RecordCurvesAreFlattenedAsGdiFlattensThemUnderTheMapping)
{
    const std::vector<POINT> circle = emfCircleBeziers(POINT{200, 150}, 120);
    // A Bézier record that draws on from the current position does not store its starting point,
    // so the circle's first point is dropped.
    const std::vector<POINT> fromPosition(circle.begin() + 1, circle.end());
    const std::vector<POINT> drawn = {{10, 10}, {90, 20}, {130, 140}, {200, 30}, {240, 180}, {30, 200}};
    const std::vector<BYTE> types = {PT_MOVETO, PT_LINETO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO,
                                     PT_LINETO | PT_CLOSEFIGURE};
    // Must equal the position the lambdas below give to MoveToEx. They repeat its numbers because
    // they capture nothing, which is what lets them convert to the plain function pointer in Row.
    const POINT position{40, 50};
    struct Row {
        const char* name;
        std::string record;
        // The same drawing on a device context in a path bracket.
        void (*draw)(HDC dc, const std::vector<POINT>& points, const std::vector<BYTE>& types);
        std::vector<POINT> points;
        // True where no figure should come out: five points are not 3n + 1, so PolyBezier fails
        // and adds nothing to the path.
        bool empty;
    };
    const auto bezier = [](HDC dc, const std::vector<POINT>& points, const std::vector<BYTE>&) {
        PolyBezier(dc, points.data(), static_cast<DWORD>(points.size()));
    };
    const auto bezierTo = [](HDC dc, const std::vector<POINT>& points, const std::vector<BYTE>&) {
        MoveToEx(dc, 40, 50, nullptr);
        PolyBezierTo(dc, points.data(), static_cast<DWORD>(points.size()));
    };
    const auto polyDraw = [](HDC dc, const std::vector<POINT>& points, const std::vector<BYTE>& types) {
        MoveToEx(dc, 40, 50, nullptr);
        PolyDraw(dc, points.data(), types.data(), static_cast<int>(points.size()));
    };
    const std::vector<Row> rows = {
        {"Béziers", emfPoints32(EMR_POLYBEZIER, circle), bezier, circle, false},
        {"16-bit Béziers", emfPoints16(EMR_POLYBEZIER16, circle), bezier, circle, false},
        {"Béziers from the current position", emfPoints32(EMR_POLYBEZIERTO, fromPosition), bezierTo, fromPosition,
         false},
        {"poly-draw of lines and a Bézier", emfPolyDraw(drawn, types), polyDraw, drawn, false},
        {"Béziers of five points, which GDI does not draw",
         emfPoints32(EMR_POLYBEZIER, std::vector<POINT>(circle.begin(), circle.begin() + 5)), bezier,
         std::vector<POINT>(circle.begin(), circle.begin() + 5), true},
    };
    // The same numbers as TripledDc::kTripled; the two must change together, or the outlines
    // compared below would be drawn at different places.
    const DeviceMapping tripled{3, 0, 0, 3, 10, 20};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outline ours =
            flattenedCurveOutline(*reinterpret_cast<const ENHMETARECORD*>(row.record.data()), tripled, position);
        TripledDc dc;
        BeginPath(dc.get());
        row.draw(dc.get(), row.points, types);
        EndPath(dc.get());
        // Flattening happens while the tripling transform is still set, and only then is the
        // transform reset. GDI keeps the path in device units, so under the identity it reads back
        // as device pixels; without the reset the points would come back divided by three and
        // unshifted.
        FlattenPath(dc.get());
        ModifyWorldTransform(dc.get(), nullptr, MWT_IDENTITY);
        const Outline gdi = closedPathOutline(dc.get());
        EXPECT_EQ(ours.figures.empty(), row.empty);
        EXPECT_FALSE(ours.curved);
        // Fatal on a mismatch, as is the count of points below, because the loops index both
        // outlines by GDI's sizes.
        ASSERT_EQ(ours.figures.size(), gdi.figures.size());
        for (size_t i = 0; i < gdi.figures.size(); ++i) {
            ASSERT_EQ(ours.figures[i].points.size(), gdi.figures[i].points.size());
            EXPECT_EQ(ours.figures[i].closed, gdi.figures[i].closed);
            for (size_t j = 0; j < gdi.figures[i].points.size(); ++j) {
                EXPECT_EQ(ours.figures[i].points[j].x, gdi.figures[i].points[j].x);
                EXPECT_EQ(ours.figures[i].points[j].y, gdi.figures[i].points[j].y);
            }
        }
    }
}

// The reference points into the string's own bytes, so the string must outlive it unchanged; a
// temporary may be passed only within one expression.
const ENHMETARECORD& curveRecord(const std::string& bytes)
{
    return *reinterpret_cast<const ENHMETARECORD*>(bytes.data());
}

// Rebuilds the expected charge of each record from outlineWeight and the rate constants, then
// demands the same from the weigher. The two rows differ only in the pen, so the thin one shows
// that curves cost no flattening there.
TEST(MetafileWidePenCurves, WeigherChargesTheFlatteningOfCurvesStrokedWithAWidePenOnly)
{
    const RECT area{0, 0, 400, 300};
    const std::vector<POINT> circle = emfCircleBeziers(POINT{200, 150}, 100);
    const std::string beziers = emfPoints32(EMR_POLYBEZIER, circle);
    const std::vector<std::string> path = ellipsePath(RECT{100, 50, 300, 250}, EMR_STROKEPATH);
    struct Row {
        const char* name;
        int penWidth;
        bool charged;
    };
    const Row rows[] = {{"pen 10 pixels wide", 10, true}, {"pen a pixel wide", 1, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const utility::ScopedMemoryDc dc(CreateCompatibleDC(nullptr));
        const utility::ScopedGdiObject pen(CreatePen(PS_SOLID, row.penWidth, RGB(0, 0, 0)));
        HGDIOBJ previous = SelectObject(dc.get(), pen.get());
        // Zero tells outlineWeight that nothing is widened, which is how the pen a pixel wide is
        // expected to be treated.
        const double strokePixels = row.charged ? row.penWidth : 0;

        // One weigher serves the whole row, because it has to follow the path's records one after
        // another before it weighs the stroke.
        MetafileRecordWeigher weigher(area);
        const RecordWeight bezierWeight = weigher.weigh(dc.get(), curveRecord(beziers));
        // A POLYBEZIER record carries its own starting point, so any current position would do
        // here.
        const OutlineWeight bezierFlattened = outlineWeight(
            flattenedCurveOutline(curveRecord(beziers), kCurvesIdentity, POINT{}), kCurvesIdentity, area, false, strokePixels);
        EXPECT_TRUE(bezierWeight.withinReach);
        // The Béziers with the thin pen cost the flat charge per record and no more, and hold no
        // region bytes.
        EXPECT_DOUBLE_EQ(bezierWeight.nanoseconds,
                         kPlayerNanosecondsPerRecord + (row.charged ? bezierFlattened.nanoseconds : 0));
        EXPECT_DOUBLE_EQ(bezierWeight.regionBytes, row.charged ? bezierFlattened.regionBytes : 0);

        // The path as the records build it, followed by the weigher.
        BeginPath(dc.get());
        // The same box as in the path records above. The device context holds the real path while
        // the weigher is handed the records, so the two must describe one ellipse.
        Ellipse(dc.get(), 100, 50, 300, 250);
        EndPath(dc.get());
        // Stops short of the last record, the stroke, which is weighed below; the weights of the
        // three before it are not looked at.
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            weigher.weigh(dc.get(), curveRecord(path[i]));
        }
        // A thin pen's curve is charged the box of the points GDI holds
        // (a curve's lines are not read back); a wide pen's, its flattening
        // and the read-back of each of its points.
        Outline flattened = flattenedDevicePath(dc.get()).value_or(Outline{});
        // Marks the thin pen's outline as a curve, so that it is weighed by its box. The flattened
        // points serve for this, since an ellipse's Béziers end at its four extremes and its
        // control points lie on the sides of the same box.
        flattened.curved = !row.charged;
        const OutlineWeight pathFlattened = outlineWeight(flattened, kCurvesIdentity, area, false, strokePixels);
        // If the read-back failed, value_or left an outline without figures, and at() then throws
        // instead of reading past the end.
        const double readback =
            row.charged ? flattened.figures.at(0).points.size() * kPathReadbackNanosecondsPerPoint : 0;
        const RecordWeight pathWeight = weigher.weigh(dc.get(), curveRecord(path.back()));
        EXPECT_TRUE(pathWeight.withinReach);
        EXPECT_DOUBLE_EQ(pathWeight.nanoseconds, kPlayerNanosecondsPerRecord + pathFlattened.nanoseconds + readback);
        // Each of the flattened segments pays for the pen's width.
        EXPECT_GT(pathWeight.nanoseconds - kPlayerNanosecondsPerRecord,
                  row.charged ? 40 * strokePixels * kStrokeNanosecondsPerSegmentRow : 0);
        EXPECT_TRUE(closedPathOutline(dc.get()).curved) << "the path GDI strokes is left as it was";
        // The pen is declared after the device context and so is destroyed before it. GDI does not
        // delete a pen that is still selected, hence the old one goes back first.
        SelectObject(dc.get(), previous);
    }
}

// Checks the closed formula for ellipses, which takes only the mapped box and the pen and needs no
// path or device context.
TEST(MetafileWidePenCurves, EllipseIsChargedItsBoxPerimeterByItsRowsAndItsPen)
{
    struct Row {
        const char* name;
        RECT box;
        DeviceMapping mapping;
        double strokePixels;
        // Two widths and two heights of the box in device pixels. In the last row 10 x 20 units
        // become 30 x 40 pixels, so the perimeter is 140 and the rows are 40; the shift of 5
        // changes neither.
        double perimeter;
        double boxRows;
    };
    const Row rows[] = {
        {"gnuplot's point: 13 pixels across, a 2-pixel pen", RECT{0, 0, 13, 13}, kCurvesIdentity, 2, 52, 13},
        {"circle of radius 1,400 with a 30-pixel pen", RECT{0, 0, 2800, 2800}, kCurvesIdentity, 30, 4 * 2800, 2800},
        {"box taken through the mapping", RECT{0, 0, 10, 20}, DeviceMapping{3, 0, 0, 2, 5, 5}, 4,
         2 * (30 + 40), 40},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const OutlineWeight weight =
            wideCurveWeight(row.box.left, row.box.top, row.box.right, row.box.bottom, row.mapping, row.strokePixels);
        // For gnuplot's point this is 52 perimeter pixels times the 13 rows, the allowance for 2
        // pen pixels and the fixed extra rows.
        EXPECT_DOUBLE_EQ(weight.nanoseconds,
                         row.perimeter *
                             (row.boxRows + row.strokePixels * kWidePenCurveRowsPerPenPixel + kWidePenCurveExtraRows) *
                             kWidePenCurveNanosecondsPerPixelRow);
        // The region is taller than the box by one pen width, half of it above and half below: 13
        // + 2 = 15 rows for the first row, 40 + 4 = 44 for the last.
        EXPECT_DOUBLE_EQ(weight.regionBytes, (row.boxRows + row.strokePixels) * kStrokeRegionBytesPerSegmentRow);
    }
}

// Tells ScopedResource how to hold a metafile handle. Null marks an empty one, as that is what
// SetEnhMetaFileBits returns on failure.
struct CurvesMetafileOwner {
    using pointer = HENHMETAFILE;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer metafile) noexcept { ::DeleteEnhMetaFile(metafile); }
};

TEST(MetafileWidePenCurves, GnuplotPointsWithATwoPixelPenPlayWithinAQuarterOfTheirBudget)
{
    const std::string file = readProduced(L"metafile", L"gnuplot-points-lw2.emf");
    ASSERT_FALSE(file.empty());
    // GDI makes its own metafile from the bytes, and one handle is played at both sizes.
    const utility::ScopedResource<CurvesMetafileOwner> metafile(
        SetEnhMetaFileBits(static_cast<UINT>(file.size()), reinterpret_cast<const BYTE*>(file.data())));
    ASSERT_TRUE(metafile);
    // Its own 1024 x 768 pixels, and the largest picture.
    for (const SIZE& size : {SIZE{1024, 768}, SIZE{4000, 3000}}) {
        SCOPED_TRACE(size.cx);
        MemoryCanvas canvas(size.cx, size.cy, 0xFFFFFF);
        ASSERT_TRUE(canvas.ready());
        const RECT area{0, 0, size.cx, size.cy};
        const volatile int32_t noEscape = 0;
        // Worked out anew for each size, since it depends on the area: 4000 x 3000 has some 15
        // times the pixels of 1024 x 768. Only a quarter of it is handed to the player, so a pass
        // leaves a fourfold margin.
        const double budget = metafilePlaybackBudgetNanoseconds(file.size(), area);
        EXPECT_EQ(playMetafileWithinBudget(canvas.dc(), metafile.get(), area, noEscape, budget / 4),
                  MetafilePlayback::Played);
    }
}

}  // namespace
