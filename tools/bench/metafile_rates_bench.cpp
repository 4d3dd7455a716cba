// What the metafile player spends on each kind of drawing the playback
// charges for: each case is recorded into an EMF picture of 4000 x 3000
// pixels and played, as the decoder plays it, into a screen-compatible
// bitmap, timed in the playing thread's processor time. Printed per unit of
// the charge next to the rate the charge uses. Each case plays once to warm
// up, then `rounds` times; the slowest round of the slowest case is what
// the charge must reach. Glyphs the warm-up left in Wine's cache cost next
// to nothing; the first case of text is too large for it. Then, for curves
// stroked with a wide pen, the charges over producer files of the tests and
// hostile rows against the processor time GDI spends playing them.
//
// Usage: metafile_rates_bench [rounds [kind]]   (default 3, every kind; a
// kind is picked by a part of its name; "curves" for the charges against
// cost alone)
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "image/metafile/metafile_cost_rates.h"
#include "image/metafile/metafile_outline_weight.h"
#include "image/metafile/metafile_record_weight.h"
#include "tools/bench/bench_clock.h"
#include "utility/scoped_resource.h"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;

struct ScreenDc {
    HDC dc = GetDC(nullptr);
    ~ScreenDc() { ReleaseDC(nullptr, dc); }
};

// The decoder's own target: a bitmap compatible with the screen in a memory
// device context.
class Target {
public:
    Target()
    {
        ScreenDc screen;
        bitmap_.reset(CreateCompatibleBitmap(screen.dc, kWidth, kHeight));
        dc_.reset(CreateCompatibleDC(screen.dc));
        previous_ = SelectObject(dc_.get(), bitmap_.get());
        // Every page of the bitmap touched before anything is timed.
        PatBlt(dc_.get(), 0, 0, kWidth, kHeight, WHITENESS);
    }
    ~Target() { SelectObject(dc_.get(), previous_); }
    HDC dc() const { return dc_.get(); }

private:
    utility::ScopedGdiObject bitmap_;
    utility::ScopedMemoryDc dc_;
    HGDIOBJ previous_ = nullptr;
};

// One size of one kind: what is drawn, and how many units of the charge it
// is (pixels, rows...).
struct Case {
    std::string size;
    double units;
    std::function<void(HDC)> draw;
};

struct Kind {
    const char* name;
    const char* unit;
    double chargeNanoseconds;
    std::vector<Case> cases;
};

struct EnhMetaFileTraits {
    using pointer = HENHMETAFILE;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer metafile) noexcept { ::DeleteEnhMetaFile(metafile); }
};
using ScopedEnhMetaFile = utility::ScopedResource<EnhMetaFileTraits>;

// `draw` recorded on a picture of the target's size, a logical unit a
// device pixel.
HENHMETAFILE record(const std::function<void(HDC)>& draw)
{
    ScreenDc screen;
    const int widthMillimetres = GetDeviceCaps(screen.dc, HORZSIZE);
    const int heightMillimetres = GetDeviceCaps(screen.dc, VERTSIZE);
    const int widthPixels = GetDeviceCaps(screen.dc, HORZRES);
    const int heightPixels = GetDeviceCaps(screen.dc, VERTRES);
    const RECT frame{0, 0, kWidth * widthMillimetres * 100 / widthPixels,
                     kHeight * heightMillimetres * 100 / heightPixels};
    HDC recorder = CreateEnhMetaFileW(screen.dc, nullptr, &frame, nullptr);
    draw(recorder);
    return CloseEnhMetaFile(recorder);
}

// The slowest round's nanoseconds per unit.
double measure(const Case& item, int rounds)
{
    double slowest = 0;
    ScopedEnhMetaFile metafile(record(item.draw));
    const RECT area{0, 0, kWidth, kHeight};
    for (int round = -1; round < rounds; ++round) {
        Target target;
        const double start = benchThreadCpuMs();
        PlayEnhMetaFile(target.dc(), metafile.get(), &area);
        const double ms = benchThreadCpuMs() - start;
        if (round < 0) {
            continue;
        }
        slowest = std::max(slowest, ms * 1e6 / item.units);
    }
    return slowest;
}

class ScopedPen {
public:
    ScopedPen(HDC dc, int width) : pen_(CreatePen(PS_SOLID, width, RGB(20, 60, 200))), dc_(dc)
    {
        previous_ = SelectObject(dc, pen_.get());
    }
    ~ScopedPen() { SelectObject(dc_, previous_); }

private:
    utility::ScopedGdiObject pen_;
    HDC dc_;
    HGDIOBJ previous_;
};

TRIVERTEX vertex(LONG x, LONG y, COLOR16 red)
{
    return TRIVERTEX{x, y, red, 0x4000, 0x8000, 0};
}

// A triangle over half the picture, `count` times in one call.
Case gradientTriangles(int count)
{
    return {std::to_string(count) + " over half the picture", count * kWidth * double{kHeight} / 2, [count](HDC dc) {
                TRIVERTEX vertices[] = {vertex(0, 0, 0), vertex(kWidth, 0, 0xFF00), vertex(0, kHeight, 0x8000)};
                std::vector<GRADIENT_TRIANGLE> shapes(static_cast<size_t>(count), GRADIENT_TRIANGLE{0, 1, 2});
                GradientFill(dc, vertices, 3, shapes.data(), static_cast<ULONG>(count), GRADIENT_FILL_TRIANGLE);
            }};
}

// The same triangle drawn under a world transform that scales it a little,
// as a picture's frame that is not exactly its pixels does.
Case gradientTriangleScaled()
{
    return {"1 over half the picture, scaled by 0.99", 0.99 * 0.99 * kWidth * double{kHeight} / 2, [](HDC dc) {
                SetGraphicsMode(dc, GM_ADVANCED);
                const XFORM scale{0.99f, 0, 0, 0.99f, 0, 0};
                SetWorldTransform(dc, &scale);
                TRIVERTEX vertices[] = {vertex(0, 0, 0), vertex(kWidth, 0, 0xFF00), vertex(0, kHeight, 0x8000)};
                GRADIENT_TRIANGLE shape{0, 1, 2};
                GradientFill(dc, vertices, 3, &shape, 1, GRADIENT_FILL_TRIANGLE);
            }};
}

Case gradientRectangles(int count)
{
    return {std::to_string(count) + " over the picture", count * kWidth * double{kHeight}, [count](HDC dc) {
                TRIVERTEX vertices[] = {vertex(0, 0, 0), vertex(kWidth, kHeight, 0xFF00)};
                std::vector<GRADIENT_RECT> shapes(static_cast<size_t>(count), GRADIENT_RECT{0, 1});
                GradientFill(dc, vertices, 2, shapes.data(), static_cast<ULONG>(count), GRADIENT_FILL_RECT_V);
            }};
}

// A zigzag polygon of `edges` edges, each `rows` rows tall, all through
// the picture: every row crosses all of them.
std::vector<POINT> zigzag(int edges, int rows)
{
    std::vector<POINT> points;
    for (int i = 0; i <= edges; ++i) {
        points.push_back(POINT{100 + i * 3800 / edges, i % 2 == 0 ? 1500 - rows / 2 : 1500 + rows / 2});
    }
    return points;
}

// A path of a triangle through the picture's centre reaching `rows` down
// (two edges of `rows` and one of a row), filled: the player scans the
// whole path.
Case farTrianglePathFill(int rows)
{
    return {std::to_string(rows / 1000) + "k rows, path", 2.0 * (rows + 1) + 1, [rows](HDC dc) {
                SelectObject(dc, GetStockObject(NULL_PEN));
                BeginPath(dc);
                const POINT points[] = {{2000, 1500}, {2100, 1500 + rows}, {1900, 1500 + rows}};
                Polygon(dc, points, 3);
                EndPath(dc);
                FillPath(dc);
            }};
}

Case zigzagFill(int edges, int rows)
{
    // Charged per row by the square of the edges the row crosses.
    return {std::to_string(edges) + " edges of " + std::to_string(rows / 1000) + "k rows",
            static_cast<double>(edges) * edges * rows, [edges, rows](HDC dc) {
                SelectObject(dc, GetStockObject(NULL_PEN));
                const std::vector<POINT> points = zigzag(edges, rows);
                Polygon(dc, points.data(), static_cast<int>(points.size()));
            }};
}

Case wideStroke(int segments, int rows, int pen)
{
    return {std::to_string(segments) + " segments of " + std::to_string(rows / 1000) + "k rows, pen " +
                std::to_string(pen),
            static_cast<double>(segments) * (rows + pen), [segments, rows, pen](HDC dc) {
                ScopedPen scoped(dc, pen);
                const std::vector<POINT> points = zigzag(segments, rows);
                Polyline(dc, points.data(), static_cast<int>(points.size()));
            }};
}

// The same zigzag as a path, filled.
Case zigzagPathFill(int edges, int rows)
{
    return {std::to_string(edges) + " edges of " + std::to_string(rows / 1000) + "k rows, path",
            static_cast<double>(edges) * edges * rows, [edges, rows](HDC dc) {
                SelectObject(dc, GetStockObject(NULL_PEN));
                const std::vector<POINT> points = zigzag(edges, rows);
                BeginPath(dc);
                Polygon(dc, points.data(), static_cast<int>(points.size()));
                EndPath(dc);
                FillPath(dc);
            }};
}

// A path of one line `rows` tall stroked with a pen `pen` wide.
Case wideStrokePath(int rows, int pen)
{
    const std::string name = std::to_string(rows / 1000) + "k rows, pen " + std::to_string(pen) + ", path";
    return {name, static_cast<double>(rows) + pen, [rows, pen](HDC dc) {
                ScopedPen scoped(dc, pen);
                BeginPath(dc);
                MoveToEx(dc, 2000, 1500, nullptr);
                LineTo(dc, 2000 + rows / 3, 1500 + rows);
                EndPath(dc);
                StrokePath(dc);
            }};
}

// `count` ellipses of `radius` drawn with a pen `pen` wide, spread over the
// picture: charged by the perimeter of the box by its rows, four times the
// pen's width and 30 rows more.
Case wideEllipses(int count, int radius, int pen)
{
    const double perimeter = 8.0 * radius;
    const double rows = 2.0 * radius + kWidePenCurveRowsPerPenPixel * pen + kWidePenCurveExtraRows;
    return {std::to_string(count) + " of radius " + std::to_string(radius) + ", pen " + std::to_string(pen),
            count * perimeter * rows, [count, radius, pen](HDC dc) {
                ScopedPen scoped(dc, pen);
                SelectObject(dc, GetStockObject(NULL_BRUSH));
                for (int i = 0; i < count; ++i) {
                    const int x = std::min(std::max(radius, 100 + (i * 37) % 3800), kWidth - radius);
                    const int y = std::min(std::max(radius, 100 + (i * 53) % 2800), kHeight - radius);
                    Ellipse(dc, x - radius, y - radius, x + radius, y + radius);
                }
            }};
}

Case wideEllipse(int radius, int pen)
{
    return wideEllipses(1, radius, pen);
}

// The rows a stroke of `outline` (device pixels) with a pen `pen` wide is
// charged: each segment's and the pen's.
double strokedRows(const Outline& outline, int pen)
{
    const RECT nowhere{0, 0, 0, 0};
    const DeviceMapping identity{1, 0, 0, 1, 0, 0};
    return outlineWeight(outline, identity, nowhere, false, pen).regionBytes / kStrokeRegionBytesPerSegmentRow;
}

// A circle of Béziers of `radius` in one EMR_POLYBEZIER, `count` times,
// stroked with a pen `pen` wide: charged the rows of GDI's flattening.
Case wideBezierCircles(int count, int radius, int pen)
{
    const int k = radius * 5523 / 10000;
    const int x = 2000;
    const int y = 1500;
    std::vector<POINT> points = {{x + radius, y}};
    for (int i = 0; i < count; ++i) {
        points.insert(points.end(), {{x + radius, y + k}, {x + k, y + radius}, {x, y + radius}, {x - k, y + radius},
                                     {x - radius, y + k}, {x - radius, y}, {x - radius, y - k}, {x - k, y - radius},
                                     {x, y - radius}, {x + k, y - radius}, {x + radius, y - k}, {x + radius, y}});
    }
    const utility::ScopedMemoryDc scratch(CreateCompatibleDC(nullptr));
    BeginPath(scratch.get());
    PolyBezier(scratch.get(), points.data(), static_cast<DWORD>(points.size()));
    EndPath(scratch.get());
    FlattenPath(scratch.get());
    return {std::to_string(count) + " Bézier circles of radius " + std::to_string(radius) + ", pen " +
                std::to_string(pen),
            strokedRows(closedPathOutline(scratch.get()), pen), [points, pen](HDC dc) {
                ScopedPen scoped(dc, pen);
                PolyBezier(dc, points.data(), static_cast<DWORD>(points.size()));
            }};
}

// `text` drawn `height` pixels tall with Arial, its glyphs weighed as the
// text bound weighs them: each the font's height squared.
Case glyphs(const std::wstring& text, int height)
{
    return {std::to_string(text.size()) + " glyphs " + std::to_string(height) + " pixels tall" +
                (text.find_first_not_of(text[0]) == std::wstring::npos ? ", all alike" : ""),
            static_cast<double>(text.size()) * height * height, [text, height](HDC dc) {
                utility::ScopedGdiObject font(CreateFontW(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                                                          ANTIALIASED_QUALITY, 0, L"Arial"));
                HGDIOBJ previous = SelectObject(dc, font.get());
                ExtTextOutW(dc, 0, 0, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
                SelectObject(dc, previous);
            }};
}

Case stretchedBlit(int sourceSide)
{
    return {std::to_string(sourceSide) + " pixels square over the picture", kWidth * double{kHeight},
            [sourceSide](HDC dc) {
                std::vector<uint32_t> pixels(static_cast<size_t>(sourceSide) * sourceSide, 0x00336699);
                BITMAPINFO info{};
                info.bmiHeader = {sizeof(BITMAPINFOHEADER), sourceSide, sourceSide, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
                StretchDIBits(dc, 0, 0, kWidth, kHeight, 0, 0, sourceSide, sourceSide, pixels.data(), &info,
                              DIB_RGB_COLORS, SRCCOPY);
            }};
}

Case plainFill(int count)
{
    return {std::to_string(count) + " rectangles over the picture", count * kWidth * double{kHeight}, [count](HDC dc) {
                utility::ScopedGdiObject brush(CreateSolidBrush(RGB(200, 10, 10)));
                HGDIOBJ previous = SelectObject(dc, brush.get());
                for (int i = 0; i < count; ++i) {
                    Rectangle(dc, 0, 0, kWidth, kHeight);
                }
                SelectObject(dc, previous);
            }};
}

// `count` flood fills of the whole picture, each bounded by a colour the
// picture does not hold, in brushes that take turns.
Case floodFill(int count)
{
    return {std::to_string(count) + " over the picture", count * kWidth * double{kHeight}, [count](HDC dc) {
                utility::ScopedGdiObject red(CreateSolidBrush(RGB(200, 10, 10)));
                utility::ScopedGdiObject blue(CreateSolidBrush(RGB(10, 10, 200)));
                HGDIOBJ previous = SelectObject(dc, red.get());
                for (int i = 0; i < count; ++i) {
                    SelectObject(dc, i % 2 == 0 ? red.get() : blue.get());
                    ExtFloodFill(dc, 10, 10, RGB(1, 2, 3), FLOODFILLBORDER);
                }
                SelectObject(dc, previous);
            }};
}

struct ChargeTally {
    MetafileRecordWeigher weigher;
    double chargedNanoseconds = 0;
};

int CALLBACK tallyRecord(HDC dc, HANDLETABLE* handles, const ENHMETARECORD* record, int handleCount, LPARAM data)
{
    auto* tally = reinterpret_cast<ChargeTally*>(data);
    tally->chargedNanoseconds += tally->weigher.weigh(dc, *record).nanoseconds;
    PlayEnhMetaFileRecord(dc, handles, record, static_cast<UINT>(handleCount));
    return 1;
}

// The charges of the records `metafile` holds (text and far outlines
// aside, as the reach guard and the weigher give them), played onto `width`
// x `height` pixels, against the processor time GDI spends playing it: the
// slowest of `rounds`.
void printChargeAgainstCost(const std::string& name, HENHMETAFILE metafile, int width, int height, int rounds)
{
    const RECT area{0, 0, width, height};
    double charged = 0;
    double spent = 0;
    for (int round = -1; round < rounds; ++round) {
        Target target;
        ChargeTally tally{MetafileRecordWeigher(area)};
        EnumEnhMetaFile(target.dc(), metafile, tallyRecord, &tally, &area);
        Target timed;
        const double start = benchThreadCpuMs();
        PlayEnhMetaFile(timed.dc(), metafile, &area);
        const double ms = benchThreadCpuMs() - start;
        if (round >= 0) {
            charged = tally.chargedNanoseconds;
            spent = std::max(spent, ms * 1e6);
        }
    }
    std::printf("%-64s %12.2f %12.2f %8.2f\n", name.c_str(), charged / 1e6, spent / 1e6,
                spent > 0 ? charged / spent : 0.0);
    std::fflush(stdout);
}

void printProducerFileCharges(const wchar_t* file, const std::string& name, int rounds)
{
    ScopedEnhMetaFile metafile(GetEnhMetaFileW((std::wstring(VANTOR_PRODUCED_METAFILES_W) + file).c_str()));
    if (!metafile) {
        std::printf("%-64s not found\n", name.c_str());
        return;
    }
    ENHMETAHEADER header{};
    GetEnhMetaFileHeader(metafile.get(), sizeof(header), &header);
    const int width = header.rclBounds.right - header.rclBounds.left;
    const int height = header.rclBounds.bottom - header.rclBounds.top;
    printChargeAgainstCost(name + " at its own size", metafile.get(), width, height, rounds);
    printChargeAgainstCost(name + " 4000 pixels wide", metafile.get(), kWidth, kWidth * height / width, rounds);
}

// Hostile rows of the tests, made smaller so that GDI plays them in seconds.
void printHostileCharges(int rounds)
{
    const Case rows[] = {
        wideBezierCircles(1, 2000, 2000), wideBezierCircles(10, 2000, 400), wideEllipses(1, 2000, 2000),
        {"ellipse of radius 2000 in a path, stroked with a 2000-pixel pen", 0, [](HDC dc) {
             ScopedPen scoped(dc, 2000);
             BeginPath(dc);
             Ellipse(dc, 0, -500, 4000, 3500);
             EndPath(dc);
             StrokePath(dc);
         }},
        {"poly-draw of 100 lines of 3000 rows, pen 30", 0, [](HDC dc) {
             ScopedPen scoped(dc, 30);
             std::vector<POINT> points;
             std::vector<BYTE> types;
             for (int i = 0; i <= 100; ++i) {
                 points.push_back(POINT{100 + i * 30, i % 2 == 0 ? 0 : 3000});
                 types.push_back(i == 0 ? PT_MOVETO : PT_LINETO);
             }
             PolyDraw(dc, points.data(), types.data(), static_cast<int>(points.size()));
         }},
    };
    for (const Case& row : rows) {
        ScopedEnhMetaFile metafile(record(row.draw));
        printChargeAgainstCost(row.size, metafile.get(), kWidth, kHeight, rounds);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string only = argc > 2 ? argv[2] : "";
    const std::vector<Kind> kinds = {
        {"plain fill", "picture pixel", kPlainFillNanosecondsPerPixel, {plainFill(20), plainFill(100)}},
        {"flood fills", "picture pixel", kFloodFillNanosecondsPerPixel, {floodFill(2), floodFill(10)}},
        {"gradient triangles", "triangle pixel", kGradientTriangleNanosecondsPerPixel,
         {gradientTriangles(1), gradientTriangles(8), gradientTriangleScaled()}},
        {"gradient rectangles", "picture pixel", kGradientRectangleNanosecondsPerPixel,
         {gradientRectangles(10), gradientRectangles(40)}},
        {"text", "glyph pixel", kGlyphNanosecondsPerPixel,
         {glyphs(L"ABCDEFGH", 1400), glyphs(L"WWWWWWWW", 1400), glyphs(std::wstring(400, L'x'), 200),
          glyphs(L"abcdefghijklmnopqrstuvwxyz0123456789", 600)}},
        {"blits", "destination pixel", kBlitNanosecondsPerPixel, {stretchedBlit(100), stretchedBlit(2000)}},
        {"fills", "edge row", kFillNanosecondsPerEdgeRow,
         {farTrianglePathFill(1000000), farTrianglePathFill(4000000), farTrianglePathFill(8000000)}},
        {"fills crossing many edges", "edge crossed a row, squared", kFillNanosecondsPerCrossingSquared,
         {zigzagFill(50, 64000), zigzagFill(250, 64000), zigzagFill(500, 16000), zigzagPathFill(250, 64000),
          zigzagPathFill(500, 16000)}},
        {"wide-pen strokes", "segment row", kStrokeNanosecondsPerSegmentRow,
         {wideStroke(1, 4000000, 30), wideStroke(100, 64000, 30), wideStroke(1000, 4000, 2),
          wideStroke(4, 640000, 2000), wideStroke(1000, 131500, 30), wideStrokePath(1000000, 30),
          wideStrokePath(4000000, 3), wideStrokePath(8000000, 30)}},
        {"wide-pen ellipses", "box perimeter pixel by row", kWidePenCurveNanosecondsPerPixelRow,
         {wideEllipses(2000, 6, 2), wideEllipses(500, 25, 8), wideEllipses(100, 100, 2), wideEllipses(20, 200, 5),
          wideEllipse(800, 2), wideEllipse(1400, 5), wideEllipse(500, 3), wideEllipse(1000, 10),
          wideEllipse(500, 100), wideEllipse(500, 400), wideEllipse(500, 1600), wideEllipse(200, 6000),
          wideEllipse(1400, 300), wideEllipses(20, 6, 1600)}},
        {"wide-pen Béziers", "segment row of GDI's flattening", kStrokeNanosecondsPerSegmentRow,
         {wideBezierCircles(1, 1000, 3), wideBezierCircles(100, 100, 5), wideBezierCircles(1, 20000, 2000),
          wideBezierCircles(4, 1400, 300)}},
    };
    std::printf("metafile player rates on a %dx%d screen-compatible bitmap, slowest of %d rounds (thread CPU)\n",
                kWidth, kHeight, rounds);
    std::printf("%-28s %-44s %12s %10s\n", "kind", "case", "ns/unit", "charge");
    for (const Kind& kind : kinds) {
        if (std::string(kind.name).find(only) == std::string::npos) {
            continue;
        }
        double slowest = 0;
        for (const Case& item : kind.cases) {
            const double measured = measure(item, rounds);
            slowest = std::max(slowest, measured);
            std::printf("%-28s %-44s %12.3f\n", kind.name, item.size.c_str(), measured);
        }
        const std::string slowestOf = std::string("slowest, ns per ") + kind.unit;
        std::printf("%-28s %-44s %12.3f %10.3f  %s\n", kind.name, slowestOf.c_str(), slowest, kind.chargeNanoseconds,
                    kind.chargeNanoseconds >= slowest ? "ok" : "UNDER");
        std::fflush(stdout);
    }
    if (std::string("charge against cost").find(only) != std::string::npos || only == "curves") {
        std::printf("\ncurves stroked with a wide pen: charge against GDI's time, slowest of %d rounds\n", rounds);
        std::printf("%-64s %12s %12s %8s\n", "file", "charge ms", "cost ms", "ratio");
        printProducerFileCharges(L"gnuplot-points-lw2.emf", "gnuplot points, pens of 2 and 3 pixels", rounds);
        printProducerFileCharges(L"fig2dev-shapes.emf", "fig2dev shapes", rounds);
        printHostileCharges(rounds);
    }
    return 0;
}
