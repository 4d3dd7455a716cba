// What the metafile player spends on each kind of drawing the playback
// charges for: each case is recorded into an EMF picture of 4000 x 3000
// pixels and played, as the decoder plays it, into a screen-compatible
// bitmap, timed in the playing thread's processor time. Printed per unit of
// the charge next to the rate the charge uses. Each case plays once to warm
// up, then `rounds` times; the slowest round of the slowest case is what
// the charge must reach. Glyphs the warm-up left in Wine's cache cost next
// to nothing; the first case of text is too large for it. Then, for curves
// stroked with a wide pen, region records, fills whose rows cross many
// edges and text set in a path, the charges over producer files of the
// tests and hostile rows against the processor time GDI spends playing them,
// and so for every producer file of the tests and for files of 10,000 to
// 1,000,000 records that cost the player little beyond stepping to them.
// The fill charges are set apart per kind of fill, each record timed on its
// own (wall time, the fastest of the rounds). Both play onto a bitmap of
// the picture's size, as the decoder does; the whole file's processor time
// is the figure to trust for a file, the split for where its time goes (a
// file's first record carries the enumeration's start, some 0.6 ms).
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
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "image/metafile/metafile_cost_rates.h"
#include "image/metafile/metafile_outline_weight.h"
#include "image/metafile/metafile_player_limits.h"
#include "image/metafile/metafile_record_weight.h"
#include "image/metafile/metafile_text_bound.h"
#include "support/emf_builder.h"
#include "support/little_endian.h"
#include "tools/bench/bench_clock.h"
#include "tools/bench/metafile_fill_charges.h"
#include "utility/scoped_resource.h"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;

struct ScreenDc {
    HDC dc = GetDC(nullptr);
    ~ScreenDc() { ReleaseDC(nullptr, dc); }
};

// The decoder's own target: a bitmap compatible with the screen in a memory
// device context, of the picture's size (a smaller one would clip away
// what the player paints beyond it, and time less than the decoder spends).
class Target {
public:
    explicit Target(int32_t width = kWidth, int32_t height = kHeight)
    {
        ScreenDc screen;
        bitmap_.reset(CreateCompatibleBitmap(screen.dc, width, height));
        dc_.reset(CreateCompatibleDC(screen.dc));
        previous_ = SelectObject(dc_.get(), bitmap_.get());
        // Every page of the bitmap touched before anything is timed.
        PatBlt(dc_.get(), 0, 0, width, height, WHITENESS);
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

// One triangle of `side` pixels, its half of a square, under a world
// transform scaling by `scale` (1: none), `count` times.
Case gradientTriangleOfSide(int side, double scale, int count)
{
    const double pixels = count * (side * scale) * (side * scale) / 2;
    return {std::to_string(count) + " of side " + std::to_string(side) + ", scaled by " + std::to_string(scale).substr(0, 5),
            pixels, [side, scale, count](HDC dc) {
                SetGraphicsMode(dc, GM_ADVANCED);
                const XFORM transform{static_cast<float>(scale), 0, 0, static_cast<float>(scale), 0, 0};
                SetWorldTransform(dc, &transform);
                TRIVERTEX vertices[] = {vertex(0, 0, 0), vertex(side, 0, 0xFF00), vertex(0, side, 0x8000)};
                std::vector<GRADIENT_TRIANGLE> shapes(static_cast<size_t>(count), GRADIENT_TRIANGLE{0, 1, 2});
                GradientFill(dc, vertices, 3, shapes.data(), static_cast<ULONG>(count), GRADIENT_FILL_TRIANGLE);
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

// The uses of a path ended: filled (0), stroked and filled (1) or made the
// clip (2).
constexpr const char* kPathUses[] = {"filled", "stroked and filled", "made the clip"};

void usePath(HDC dc, int use)
{
    if (use == 0) {
        FillPath(dc);
    } else if (use == 1) {
        StrokeAndFillPath(dc);
    } else {
        SelectClipPath(dc, RGN_AND);
    }
}

// Two small squares `rows` apart in one path, filled (`use` 0), stroked and
// filled (1) or made the clip (2): charged by the rows between them.
Case squaresApartInAPath(int rows, int use)
{
    return {std::to_string(rows / 1000000) + "M rows apart, " + kPathUses[use], static_cast<double>(rows),
            [rows, use](HDC dc) {
                SelectObject(dc, GetStockObject(NULL_PEN));
                const POINT points[] = {{100, 100}, {200, 100}, {200, 200}, {100, 200},
                                        {100, 100 - rows}, {200, 100 - rows}, {200, 200 - rows}, {100, 200 - rows}};
                const INT counts[] = {4, 4};
                BeginPath(dc);
                PolyPolygon(dc, points, counts, 2);
                EndPath(dc);
                usePath(dc, use);
            }};
}

Case zigzagFill(int edges, int rows)
{
    // Charged per row by the pairs of the edges the row crosses.
    return {std::to_string(edges) + " edges of " + std::to_string(rows / 1000) + "k rows",
            static_cast<double>(edges) * (edges - 1) * rows, [edges, rows](HDC dc) {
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
            static_cast<double>(edges) * (edges - 1) * rows, [edges, rows](HDC dc) {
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

// A line from the picture's centre `rows` down and `across` (as far as
// down unless given), mostly beyond the picture, stroked as a path with a
// geometric pen `pen` wide and flat ends (as Inkscape writes its lines), or
// with a plain wide pen. GDI spends nothing on an upright one (a
// rectangle), some 70 ns a row on one a third as far across as down, and
// 100 to 200 ns on one at 45 degrees: its rows and spans are charged.
Case farLineStroke(int rows, int pen, bool geometric, int across = -1)
{
    if (across < 0) {
        across = rows;
    }
    const std::string name = std::to_string(rows / 1000) + "k rows, " + std::to_string(across / 1000) +
                             "k across, pen " + std::to_string(pen) + (geometric ? ", flat ends" : ", round ends");
    return {name, static_cast<double>(rows) + pen, [rows, pen, geometric, across](HDC dc) {
                const LOGBRUSH solid{BS_SOLID, RGB(20, 60, 200), 0};
                utility::ScopedGdiObject wide(
                    geometric ? ExtCreatePen(PS_GEOMETRIC | PS_JOIN_MITER | PS_ENDCAP_FLAT, pen, &solid, 0, nullptr)
                              : CreatePen(PS_SOLID, pen, RGB(20, 60, 200)));
                const HGDIOBJ previous = SelectObject(dc, wide.get());
                BeginPath(dc);
                MoveToEx(dc, 2000, 1500, nullptr);
                LineTo(dc, 2000 + across, 1500 + rows);
                EndPath(dc);
                StrokePath(dc);
                SelectObject(dc, previous);
            }};
}

// What a row of a far line at 45 degrees is charged: its row and its span.
constexpr double kFarSlantNanosecondsPerRow = kStrokeNanosecondsPerSegmentRow + kStrokeNanosecondsPerLargeSegmentSpan;

// The same line filled as a path: a figure with no inside, two edges of
// `rows` (its charge's unit is an edge row). Shorter lines take less than
// the thread's clock can tell.
Case farLineFill(int rows)
{
    return {std::to_string(rows / 1000) + "k rows, no inside", 2.0 * (rows + 1), [rows](HDC dc) {
                SelectObject(dc, GetStockObject(NULL_PEN));
                BeginPath(dc);
                MoveToEx(dc, 2000, 1500, nullptr);
                LineTo(dc, 2000 + rows, 1500 + rows);
                EndPath(dc);
                FillPath(dc);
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

// A file, made when it plays, played as the decoder plays it on a picture
// of `width` x `height`.
struct ChargedCase {
    std::string name;
    std::function<HENHMETAFILE()> make;
    int32_t width = kWidth;
    int32_t height = kHeight;
};

struct ChargedKind {
    const char* name;
    std::vector<ChargedCase> cases;
    // Each kind of fill in a file set apart (chargesPerFillKind), rather
    // than the whole playback in processor time.
    bool perFillKind = false;
};

HENHMETAFILE fromBytes(const std::string& bytes)
{
    return SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
}

ChargedCase ofBytes(const std::string& name, std::string bytes, int32_t width, int32_t height)
{
    return {name, [bytes = std::move(bytes)] { return fromBytes(bytes); }, width, height};
}

// The producers' EMF files of the tests, each at the size its bounds give
// and stretched 4000 pixels wide, read from the checkout the benchmark runs in.
std::vector<ChargedCase> producerFiles()
{
    constexpr int kLargestSide = 4000;
    std::vector<ChargedCase> files;
    for (const char* name : {"fig2dev-shapes.emf", "gnuplot-pattern-boxes.emf", "inkscape-offpage.emf",
                             "inkscape-farline-14000.emf", "inkscape-farline-100000.emf",
                             "inkscape-farline-1000000.emf", "libreoffice-rotated-gradient.emf"}) {
        std::ifstream in(std::string("tests/image/metafile/produced/") + name, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.size() < sizeof(ENHMETAHEADER)) {
            std::printf("%s: not found (run from the checkout)\n", name);
            continue;
        }
        ENHMETAHEADER header{};
        std::memcpy(&header, bytes.data(), sizeof(header));
        const int width = header.rclBounds.right - header.rclBounds.left;
        const int height = header.rclBounds.bottom - header.rclBounds.top;
        files.push_back(ofBytes(name, bytes, width, height));
        // Stretched as the tests stretch it onto the largest picture.
        files.push_back(ofBytes(std::string(name) + " 4000 wide", bytes, kLargestSide, height * kLargestSide / width));
    }
    return files;
}

std::string benchPoints(uint32_t type, const std::vector<POINT>& points)
{
    std::string payload = image_test::emfI32(0) + image_test::emfI32(0) + image_test::emfI32(-1) + image_test::emfI32(-1) +
                          image_test::le32(static_cast<uint32_t>(points.size()));
    for (const POINT& point : points) {
        payload += image_test::emfI32(point.x) + image_test::emfI32(point.y);
    }
    return image_test::emfRecord(type, payload);
}

ChargedCase benchPicture(const std::string& name, int width, int height, const std::vector<std::string>& records)
{
    using image_test::kEmfScreen;
    const RECT frame{0, 0, width * kEmfScreen.millimetres[0] * 100 / kEmfScreen.pixels[0],
                     height * kEmfScreen.millimetres[1] * 100 / kEmfScreen.pixels[1]};
    return ofBytes(name, image_test::emfFile(RECT{0, 0, width, height}, frame, 3, records), width, height);
}

// `count` squares of 2 pixels in one path, filled: one below the other
// (each edge walking past the start rows of those above it), or drawn
// bottom-up, one above the other.
std::vector<std::string> squaresInAPath(int count, bool bottomUp)
{
    std::vector<std::string> path = {image_test::emfRecord(EMR_BEGINPATH, "")};
    for (int step = 0; step < count; ++step) {
        const int i = (bottomUp ? count - 1 - step : step) % 1000;
        path.push_back(benchPoints(EMR_POLYGON, {{i, i * 3}, {i + 2, i * 3}, {i + 2, i * 3 + 2}, {i, i * 3 + 2}}));
    }
    path.push_back(image_test::emfRecord(EMR_ENDPATH, ""));
    path.push_back(image_test::emfRecord(EMR_FILLPATH, image_test::emfNoBounds()));
    return path;
}

// The hostile rows of the fill tests, made small enough to play: their
// charge against what GDI spends on them.
std::vector<ChargedCase> hostileFills()
{
    using image_test::emfRecord;
    std::vector<std::string> strips = {image_test::emfCreateBrush(1, RGB(30, 60, 200)), image_test::emfSelectObject(1),
                                       image_test::emfSelectObject(0x80000008)};
    for (int i = 0; i < 3000; ++i) {
        const int32_t x = -3000 + i * 2;
        strips.push_back(benchPoints(EMR_POLYGON, {{x, 0}, {x + 3000, 3000}, {x + 3003, 3000}, {x + 3, 0}}));
    }
    const std::string noBounds = image_test::emfI32(0) + image_test::emfI32(0) + image_test::emfI32(-1) + image_test::emfI32(-1);
    const std::vector<std::string> farLine = {
        emfRecord(EMR_BEGINPATH, ""), benchPoints(EMR_POLYLINE, {{400, 300}, {1000400, 1000300}}),
        emfRecord(EMR_ENDPATH, ""), emfRecord(EMR_FILLPATH, noBounds)};
    std::vector<POINT> zigzag;
    for (int i = 0; i <= 100; ++i) {
        zigzag.push_back(POINT{i, i % 2 == 0 ? -2000 : 2000});
    }
    const std::vector<std::string> transformedPath = {emfRecord(EMR_BEGINPATH, ""), benchPoints(EMR_POLYGON, zigzag),
                                                      emfRecord(EMR_ENDPATH, ""), image_test::emfWorldScale(1e-6f),
                                                      emfRecord(EMR_SELECTCLIPPATH, image_test::le32(RGN_AND))};
    std::string triangles = noBounds + image_test::le32(3) + image_test::le32(20) + image_test::le32(GRADIENT_FILL_TRIANGLE);
    for (const POINT& corner : {POINT{0, 0}, POINT{1000, 0}, POINT{0, 1000}}) {
        triangles += image_test::emfI32(corner.x) + image_test::emfI32(corner.y) + image_test::le16(0x8000) + image_test::le16(0x4000) +
                     image_test::le16(0xFF00) + image_test::le16(0);
    }
    for (int i = 0; i < 20; ++i) {
        triangles += image_test::le32(0) + image_test::le32(1) + image_test::le32(2);
    }
    // Glyphs set 100 million rows apart by their turned advance (the test's
    // row of 0.001 by 1,000 sets them ten times as far), and real text.
    std::string turned = image_test::emfCreateFont(1, -100000, L"Arial");
    turned.replace(20, 8, image_test::emfI32(450) + image_test::emfI32(450));
    const std::vector<std::string> glyphsApart = {
        image_test::emfWorldTransform(XFORM{0.001f, 0, 0, 100, 500, 500}), turned, image_test::emfSelectObject(1),
        emfRecord(EMR_BEGINPATH, ""), image_test::emfTextOut(0, 0, L"Hi"), emfRecord(EMR_ENDPATH, ""),
        emfRecord(EMR_FILLPATH, noBounds)};
    std::vector<std::string> textLines = {image_test::emfCreateFont(1, -16, L"Arial"), image_test::emfSelectObject(1),
                                          emfRecord(EMR_BEGINPATH, "")};
    for (int i = 0; i < 4; ++i) {
        textLines.push_back(image_test::emfTextOut(20, 20 + i * 20, L"The quick brown fox jumps over the lazy dog"));
    }
    textLines.push_back(emfRecord(EMR_ENDPATH, ""));
    textLines.push_back(emfRecord(EMR_FILLPATH, noBounds));
    // Many figures in one path: thin bars side by side, whose edges the
    // player sorts together on every row, and small squares one below the
    // other (each edge walking past the start rows of those above it) or
    // one above the other.
    std::vector<std::string> bars = {emfRecord(EMR_BEGINPATH, "")};
    for (int i = 0; i < 1000; ++i) {
        bars.push_back(benchPoints(EMR_POLYGON, {{i * 4, 0}, {i * 4 + 2, 0}, {i * 4 + 2, 2990}, {i * 4, 2990}}));
    }
    bars.push_back(emfRecord(EMR_ENDPATH, ""));
    bars.push_back(emfRecord(EMR_FILLPATH, noBounds));
    const std::vector<std::string> stairs = squaresInAPath(1000, false);
    const std::vector<std::string> stairsUp = squaresInAPath(1000, true);
    std::vector<POINT> sine;
    for (int i = 0; i < 20000; ++i) {
        sine.push_back(POINT{100 + i * 3800 / 19999,
                             static_cast<LONG>(1500 - 1200 * std::sin(i * 0.0349) * i / 20000.0)});
    }
    sine.push_back(POINT{3900, 1500});
    sine.push_back(POINT{100, 1500});
    return {benchPicture("3,000 turned strips 3 pixels wide", 3000, 3000, strips),
            benchPicture("a line a million pixels long, filled", 4000, 3000, farLine),
            benchPicture("100 edges of 4,000 rows, clip after a 1e-6 transform", 1000, 750, transformedPath),
            benchPicture("20 gradient triangles over half of 1000 x 1000", 1000, 1000,
                         {emfRecord(EMR_GRADIENTFILL, triangles)}),
            benchPicture("20,000-point polygon of a growing sine", 4000, 3000, {benchPoints(EMR_POLYGON, sine)}),
            benchPicture("\"Hi\" of em 100,000 turned 45 degrees under 0.001 by 100", 1000, 750, glyphsApart),
            benchPicture("four lines of 12-point text in a path", 1000, 750, textLines),
            benchPicture("1,000 bars 2,990 rows tall side by side in a path", 4000, 3000, bars),
            benchPicture("1,000 squares one below the other in a path", 4000, 3000, stairs),
            benchPicture("1,000 squares one above the other in a path", 4000, 3000, stairsUp)};
}

// Inkscape's far line as records: a line from the picture's centre `rows`
// down and as far across, as a path stroked with a geometric pen `pen` wide
// with flat ends and mitred joins (Inkscape's own pen), or with a plain one.
// Each record is timed on its own: the geometric pen's line costs GDI next
// to nothing wherever it ends, as in Inkscape's files, and the weigher
// reads its pen as thin; the plain pen's twice what its rows are charged.
ChargedCase farLineRecords(int rows, int pen, bool geometric)
{
    using image_test::emfRecord;
    const std::string extPen = image_test::le32(1) + image_test::le32(0) + image_test::le32(0) + image_test::le32(0) +
                               image_test::le32(0) + image_test::le32(PS_GEOMETRIC | PS_JOIN_MITER | PS_ENDCAP_FLAT) +
                               image_test::le32(static_cast<uint32_t>(pen)) + image_test::le32(BS_SOLID) +
                               image_test::le32(RGB(30, 80, 190)) + image_test::le32(0) + image_test::le32(0);
    const std::vector<std::string> records = {
        geometric ? emfRecord(EMR_EXTCREATEPEN, extPen) : image_test::emfCreatePen(1, pen, RGB(30, 80, 190)),
        image_test::emfSelectObject(1), emfRecord(EMR_BEGINPATH, ""),
        emfRecord(EMR_MOVETOEX, image_test::emfI32(2000) + image_test::emfI32(1500)),
        emfRecord(EMR_LINETO, image_test::emfI32(2000 + rows) + image_test::emfI32(1500 + rows)),
        emfRecord(EMR_ENDPATH, ""), emfRecord(EMR_STROKEPATH, image_test::emfNoBounds())};
    return benchPicture(std::to_string(rows / 1000) + "k rows, pen " + std::to_string(pen) +
                            (geometric ? ", geometric" : ", plain"),
                        4000, 3000, records);
}

// Lines drawn with the default thin pen: a polyline from corner to corner
// of the picture and back `count` times, each line painting its 4,000
// columns, which the charge weighs by the picture its box covers; and a
// line from the centre to a million pixels beyond it, weighed by its
// columns and rows on the picture.
std::vector<ChargedCase> thinLineRows(int count)
{
    std::vector<POINT> corners;
    for (int i = 0; i <= count; ++i) {
        corners.push_back(i % 2 == 0 ? POINT{0, 0} : POINT{3999, 2999});
    }
    return {benchPicture("thin polyline corner to corner " + std::to_string(count) + " times", 4000, 3000,
                         {benchPoints(EMR_POLYLINE, corners)}),
            benchPicture("thin line to a million pixels beyond", 4000, 3000,
                         {benchPoints(EMR_POLYLINE, {{2000, 1500}, {1002000, 1001500}})})};
}

// Region records and the clip: each file is played as the decoder plays
// it, every record weighed before it plays, and its charges set beside the
// processor time the whole playback took, the first play of the process
// included (the player's first regions take fresh memory, and are the
// slowest). Files are written record by record, for layouts GDI's recorder
// never writes (rectangles in no order), or by the recorder itself, as a
// program's own clip regions and region fills come out of it.
struct ChargeTally {
    MetafileRecordWeigher weigher;
    double nanoseconds = 0;
    double mostRegionBytes = 0;
};

int CALLBACK weighAndPlay(HDC dc, HANDLETABLE* handles, const ENHMETARECORD* record, int count, LPARAM data)
{
    auto* tally = reinterpret_cast<ChargeTally*>(data);
    const RecordWeight weight = tally->weigher.weigh(dc, *record);
    // Text plays with its font bounded, its glyphs charged, as the decoder
    // plays it; every record is asked whether the player can hold it.
    const BoundedTextFont font(dc, *record);
    const bool held = playerHoldsRecord(dc, *record);
    tally->nanoseconds += weight.nanoseconds + font.glyphPixels() * kGlyphNanosecondsPerPixel;
    tally->mostRegionBytes = std::max(tally->mostRegionBytes, weight.regionBytes);
    if (font.drawable() && held) {
        PlayEnhMetaFileRecord(dc, handles, record, static_cast<UINT>(count));
    }
    return 1;
}

HENHMETAFILE fromRecords(const std::vector<std::string>& records)
{
    const RECT frame{0, 0, kWidth * image_test::kEmfScreen.millimetres[0] * 100 / image_test::kEmfScreen.pixels[0],
                     kHeight * image_test::kEmfScreen.millimetres[1] * 100 / image_test::kEmfScreen.pixels[1]};
    return fromBytes(image_test::emfFile(RECT{0, 0, kWidth, kHeight}, frame, 2, records));
}

std::vector<std::string> withBrush(std::vector<std::string> records)
{
    records.insert(records.begin(), {image_test::emfCreateBrush(1, RGB(30, 160, 60)), image_test::emfSelectObject(1)});
    return records;
}

std::vector<RECT> regionLayout(bool scattered, size_t count)
{
    return scattered ? image_test::emfScatteredPixels(count, kWidth, kHeight) : image_test::emfPixelBands(count, 1000);
}

const char* regionRecordName(uint32_t type)
{
    switch (type) {
    case EMR_FILLRGN:
        return "fill";
    case EMR_PAINTRGN:
        return "paint";
    case EMR_INVERTRGN:
        return "invert";
    case EMR_FRAMERGN:
        return "frame";
    default:
        return "clip";
    }
}

// One region record of `count` 1x1 rectangles.
ChargedCase regionOfPixels(uint32_t type, bool scattered, size_t count, int32_t stroke = 1)
{
    std::string name = std::string(regionRecordName(type)) + ", " + std::to_string(count) +
                       (scattered ? " scattered" : " in bands");
    if (type == EMR_FRAMERGN) {
        name += ", stroke " + std::to_string(stroke);
    }
    return {name, [type, scattered, count, stroke] {
                return fromRecords(withBrush({image_test::emfRegion(type, regionLayout(scattered, count), 1, stroke)}));
            }};
}

// `records` region records of one rectangle over the whole picture.
ChargedCase wholePictureRegions(uint32_t type, int records)
{
    return {std::to_string(records) + " " + regionRecordName(type) + " of the whole picture", [type, records] {
                return fromRecords(withBrush(std::vector<std::string>(
                    static_cast<size_t>(records),
                    image_test::emfRegion(type, {RECT{0, 0, kWidth, kHeight}}, 1, 40))));
            }};
}

// A clip of `clipRectangles` in bands, then `saves` saves, each copying it.
ChargedCase savesOfClip(size_t clipRectangles, int saves)
{
    return {std::to_string(saves) + " saves of a clip of " + std::to_string(clipRectangles), [clipRectangles, saves] {
                std::vector<std::string> records = {
                    image_test::emfRegion(EMR_EXTSELECTCLIPRGN, image_test::emfPixelBands(clipRectangles, 1000))};
                records.insert(records.end(), static_cast<size_t>(saves), image_test::emfRecord(EMR_SAVEDC, ""));
                return fromRecords(records);
            }};
}

// A clip of `clipRectangles` in bands made the meta region, then `saves`
// saves, each copying it.
ChargedCase savesOfMetaRegion(size_t clipRectangles, int saves)
{
    return {std::to_string(saves) + " saves of a meta region of " + std::to_string(clipRectangles),
            [clipRectangles, saves] {
                std::vector<std::string> records = {
                    image_test::emfRegion(EMR_EXTSELECTCLIPRGN, image_test::emfPixelBands(clipRectangles, 1000)),
                    image_test::emfRecord(EMR_SETMETARGN, "")};
                records.insert(records.end(), static_cast<size_t>(saves), image_test::emfRecord(EMR_SAVEDC, ""));
                return fromRecords(records);
            }};
}

// An open path of a zigzag of `points` points (or of Bézier curves far over
// the picture, flattened), then `saves` saves, each copying it.
ChargedCase savesOfPath(size_t points, bool flattened, int saves)
{
    return {std::to_string(saves) + " saves of a path of " + std::to_string(points) +
                (flattened ? " curve points flattened" : " points"),
            [points, flattened, saves] {
                std::vector<POINT> figure;
                for (size_t i = 0; i < points; ++i) {
                    figure.push_back(flattened ? POINT{i == 0 ? 0 : (i % 3 == 1 ? 60000 : -60000),
                                                       static_cast<LONG>(i % 300)}
                                               : POINT{static_cast<LONG>(i % kWidth), (i & 1) != 0 ? kHeight - 1 : 0});
                }
                std::vector<std::string> records = {image_test::emfRecord(EMR_BEGINPATH, "")};
                if (flattened) {
                    records.push_back(image_test::emfPoints32(EMR_POLYBEZIER, figure));
                    records.push_back(image_test::emfRecord(EMR_ENDPATH, ""));
                    records.push_back(image_test::emfRecord(EMR_FLATTENPATH, ""));
                } else {
                    records.push_back(image_test::emfPoints16(EMR_POLYLINE16, figure));
                }
                records.insert(records.end(), static_cast<size_t>(saves), image_test::emfRecord(EMR_SAVEDC, ""));
                return fromRecords(records);
            }};
}

// A `side` x `side` 1-bit pattern brush selected `times` times, each before
// a 2 x 2 rectangle.
ChargedCase patternSelections(int32_t side, int times)
{
    return {std::to_string(side) + " px 1-bit pattern selected " + std::to_string(times) + " times", [side, times] {
                std::vector<std::string> records = {image_test::emfMonochromePatternBrush(1, side)};
                for (int i = 0; i < times; ++i) {
                    records.push_back(image_test::emfSelectObject(1));
                    records.push_back(image_test::emfBox(EMR_RECTANGLE, RECT{10, 10, 12, 12}));
                }
                return fromRecords(records);
            }};
}

// `shapes` small rectangles drawn under a clip of `clipRectangles` in
// bands (none: no clip).
ChargedCase shapesUnderClip(size_t clipRectangles, int shapes)
{
    return {std::to_string(shapes) + " rectangles under a clip of " + std::to_string(clipRectangles),
            [clipRectangles, shapes] {
                std::vector<std::string> records;
                if (clipRectangles != 0) {
                    records.push_back(image_test::emfRegion(EMR_EXTSELECTCLIPRGN,
                                                            image_test::emfPixelBands(clipRectangles, 1000)));
                }
                for (int i = 0; i < shapes; ++i) {
                    const LONG x = (i * 37) % (kWidth - 20);
                    const LONG y = (i * 53) % 200;
                    records.push_back(image_test::emfBox(EMR_RECTANGLE, RECT{x, y, x + 20, y + 20}));
                }
                return fromRecords(withBrush(records));
            }};
}

// GDI's own recorder: an elliptic and a polygonal region over the picture
// made the clip, filled, framed and inverted, saved and restored, as a
// program's region calls come out of it.
ChargedCase recordedRegions(int repeats)
{
    return {"GDI's recorder: ellipse and star regions, " + std::to_string(repeats) + " times", [repeats] {
                return record([repeats](HDC dc) {
                    utility::ScopedGdiObject ellipse(CreateEllipticRgn(0, 0, kWidth, kHeight));
                    const POINT star[] = {{2000, 0}, {2600, 1200}, {4000, 1200}, {2900, 1900}, {3300, 3000},
                                          {2000, 2300}, {700, 3000}, {1100, 1900}, {0, 1200}, {1400, 1200}};
                    utility::ScopedGdiObject polygon(CreatePolygonRgn(star, 10, WINDING));
                    utility::ScopedGdiObject brush(CreateSolidBrush(RGB(30, 160, 60)));
                    for (int i = 0; i < repeats; ++i) {
                        SaveDC(dc);
                        SelectClipRgn(dc, static_cast<HRGN>(ellipse.get()));
                        FillRgn(dc, static_cast<HRGN>(polygon.get()), static_cast<HBRUSH>(brush.get()));
                        FrameRgn(dc, static_cast<HRGN>(ellipse.get()), static_cast<HBRUSH>(brush.get()), 3, 3);
                        InvertRgn(dc, static_cast<HRGN>(polygon.get()));
                        RestoreDC(dc, -1);
                    }
                });
            }};
}

// A producer's file from the tests, at its own size and 4000 pixels wide.
std::vector<ChargedCase> producedFile(const wchar_t* name)
{
    const std::wstring path = std::wstring(VANTOR_PRODUCED_METAFILES_W) + name;
    const std::string label = "tests' " + std::string(path.begin() + path.rfind(L'/') + 1, path.end());
    const auto open = [path] { return GetEnhMetaFileW(path.c_str()); };
    ScopedEnhMetaFile metafile(open());
    ENHMETAHEADER header{};
    if (!metafile || GetEnhMetaFileHeader(metafile.get(), sizeof(header), &header) == 0) {
        return {{label, open}};
    }
    const int32_t width = std::max<int32_t>(1, header.rclBounds.right - header.rclBounds.left);
    const int32_t height = std::max<int32_t>(1, header.rclBounds.bottom - header.rclBounds.top);
    return {{label + " at its own size", open, width, height},
            {label + " 4000 pixels wide", open, kWidth, kWidth * height / width}};
}

// A placeable WMF's box: its size in units and the units to the inch.
struct PlaceableBox {
    int32_t width = 0;
    int32_t height = 0;
    int32_t unitsPerInch = 0;
};
constexpr size_t kPlaceableBytes = 22;

PlaceableBox placeableBoxOf(const std::string& bytes)
{
    PlaceableBox box;
    if (bytes.size() > kPlaceableBytes) {
        int16_t corners[4] = {};
        uint16_t unitsPerInch = 0;
        std::memcpy(corners, bytes.data() + 6, sizeof(corners));
        std::memcpy(&unitsPerInch, bytes.data() + 14, sizeof(unitsPerInch));
        box = PlaceableBox{corners[2] - corners[0], corners[3] - corners[1], std::max<int32_t>(1, unitsPerInch)};
    }
    return box;
}

// A placeable WMF converted as the decoder converts it, with a picture
// description of its box's own size.
HENHMETAFILE fromPlaceableWmf(const std::string& bytes)
{
    const PlaceableBox box = placeableBoxOf(bytes);
    if (box.unitsPerInch == 0) {
        return nullptr;
    }
    constexpr int32_t kHimetricPerInch = 2540;
    METAFILEPICT picture{MM_ANISOTROPIC, box.width * kHimetricPerInch / box.unitsPerInch,
                         box.height * kHimetricPerInch / box.unitsPerInch, nullptr};
    HDC screen = GetDC(nullptr);
    HENHMETAFILE metafile = SetWinMetaFileBits(static_cast<UINT>(bytes.size() - kPlaceableBytes),
                                               reinterpret_cast<const BYTE*>(bytes.data() + kPlaceableBytes), screen,
                                               &picture);
    ReleaseDC(nullptr, screen);
    return metafile;
}

// Inkscape's drawings stroked with pens wider than a pixel, as
// tests/image/metafile/produced/wide_pen_drawings.sh writes them: each
// placeable WMF in the folder VANTOR_WIDE_PEN_DRAWINGS names (a Windows
// path), at the size the decoder gives it and stretched to 4000 pixels.
std::vector<ChargedCase> widePenDrawings()
{
    std::vector<ChargedCase> cases;
    const char* folder = std::getenv("VANTOR_WIDE_PEN_DRAWINGS");
    if (folder == nullptr) {
        std::printf("wide-pen drawings: set VANTOR_WIDE_PEN_DRAWINGS to the folder wide_pen_drawings.sh wrote\n");
        return cases;
    }
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA((std::string(folder) + "\\*.wmf").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return cases;
    }
    HDC screen = GetDC(nullptr);
    const int dpiX = GetDeviceCaps(screen, LOGPIXELSX);
    const int dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    do {
        std::ifstream in(std::string(folder) + "\\" + found.cFileName, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const PlaceableBox box = placeableBoxOf(bytes);
        if (box.unitsPerInch == 0) {
            continue;
        }
        const int32_t width = std::max(1, box.width * dpiX / box.unitsPerInch);
        const int32_t height = std::max(1, box.height * dpiY / box.unitsPerInch);
        const auto make = [bytes] { return fromPlaceableWmf(bytes); };
        cases.push_back({std::string(found.cFileName) + " at its own size", make, width, height});
        // As the decoder clamps it, its longer side 4000 pixels.
        const double scale = static_cast<double>(kWidth) / std::max(width, height);
        cases.push_back({std::string(found.cFileName) + " 4000 pixels wide", make, static_cast<int32_t>(width * scale),
                         static_cast<int32_t>(height * scale)});
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return cases;
}

// Plays `metafile` `rounds` times through the weigher, the first play
// counted: the slowest play's processor time, and the charges. A round of
// a file that plays in less than the thread's processor time can tell
// (its clock moves in steps of 10 ms under Wine) plays it again onto the
// same picture until kLeastRoundMs have passed, and counts their mean.
constexpr double kLeastRoundMs = 200;

ChargeAndCost chargeAndCost(HENHMETAFILE metafile, int32_t width, int32_t height, int rounds)
{
    ChargeAndCost result;
    std::vector<double> roundMs;
    const RECT area{0, 0, width, height};
    for (int round = 0; round < rounds; ++round) {
        Target target(width, height);
        const double start = benchThreadCpuMs();
        double spent = 0;
        int plays = 0;
        do {
            ChargeTally tally{MetafileRecordWeigher(area)};
            EnumEnhMetaFile(target.dc(), metafile, weighAndPlay, &tally, &area);
            result.chargedMs = tally.nanoseconds / 1e6;
            result.mostRegionBytes = tally.mostRegionBytes;
            ++plays;
            spent = benchThreadCpuMs() - start;
        } while (spent < kLeastRoundMs);
        result.costMs = std::max(result.costMs, spent / plays);
        roundMs.push_back(spent / plays);
    }
    std::sort(roundMs.begin(), roundMs.end());
    result.typicalMs = roundMs.empty() ? 0 : roundMs[roundMs.size() / 2];
    return result;
}

void runChargedKind(const ChargedKind& kind, int rounds)
{
    double lowest = 1e300;
    double highest = 0;
    for (const ChargedCase& item : kind.cases) {
        ScopedEnhMetaFile metafile(item.make());
        if (!metafile) {
            std::printf("%-28s %-52s not found\n", kind.name, item.name.c_str());
            continue;
        }
        const std::vector<ChargeAndCost> parts =
            kind.perFillKind ? chargesPerFillKind(metafile.get(), item.width, item.height, rounds)
                             : std::vector<ChargeAndCost>{chargeAndCost(metafile.get(), item.width, item.height, rounds)};
        for (const ChargeAndCost& measured : parts) {
            const double cost = std::max(measured.costMs, measured.resolutionMs);
            const double ratio = cost > 0 ? measured.chargedMs / cost : std::numeric_limits<double>::infinity();
            lowest = std::min(lowest, ratio);
            highest = std::max(highest, ratio);
            const std::string name = measured.part.empty() ? item.name : item.name + ", " + measured.part;
            const double typicalRatio = measured.typicalMs > 0 ? measured.chargedMs / measured.typicalMs : ratio;
            std::printf("%-28s %-52s %10.3f ms %10.3f ms charged  %7.2f x  %8.1f MiB  typical %10.3f ms %7.2f x\n",
                        kind.name, name.c_str(), measured.costMs, measured.chargedMs, ratio,
                        measured.mostRegionBytes / 1048576, measured.typicalMs, typicalRatio);
        }
        std::fflush(stdout);
    }
    std::printf("%-28s %-52s charge/cost from %.2f to %.2f  %s\n", kind.name, "all cases", lowest, highest,
                lowest >= 1 ? "ok" : "UNDER");
}

std::vector<ChargedCase> regionSweep(bool scattered, std::vector<size_t> counts)
{
    std::vector<ChargedCase> cases;
    for (size_t count : counts) {
        cases.push_back(regionOfPixels(EMR_FILLRGN, scattered, count));
    }
    return cases;
}

std::vector<ChargedCase> joinCases(std::vector<std::vector<ChargedCase>> parts)
{
    std::vector<ChargedCase> cases;
    for (std::vector<ChargedCase>& part : parts) {
        cases.insert(cases.end(), part.begin(), part.end());
    }
    return cases;
}

// The wide-pen curve rows of the tests, made smaller so that GDI plays them
// in seconds.
std::vector<ChargedCase> wideCurveRows()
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
    std::vector<ChargedCase> cases;
    for (const Case& row : rows) {
        cases.push_back({row.size, [draw = row.draw] { return record(draw); }});
    }
    return cases;
}

// `count` short lines (10 pixels across, 10 down) in one EMR_POLYPOLYLINE
// drawn with a pen `pen` wide: spread over the picture ("scattered"),
// side by side along one row ("row"), one below another down one column
// ("column"), or joined into one polyline wandering over the picture as a
// plotted curve's ("connected").
ChargedCase wideLines(const char* layout, int count, int pen)
{
    const std::string name = std::to_string(count) + " lines, pen " + std::to_string(pen) + ", " + layout;
    const std::string how = layout;
    return {name, [how, count, pen] {
                return record([how, count, pen](HDC dc) {
                    ScopedPen scoped(dc, pen);
                    std::vector<POINT> points;
                    for (int i = 0; i < count; ++i) {
                        POINT at{100 + (i * 37) % 3800, 100 + (i * 53) % 2800};
                        if (how == "row") {
                            at = POINT{i % 3990, 1500};
                        } else if (how == "column") {
                            at = POINT{2000, (i * 3) % 2990};
                        } else if (how == "connected") {
                            at = POINT{100 + i * 3800 / count, 1500 + static_cast<LONG>(1300 * std::sin(i * 0.05))};
                        }
                        points.push_back(at);
                        if (how != "connected") {
                            points.push_back(POINT{at.x + 10, at.y + 10});
                        }
                    }
                    if (how == "connected") {
                        Polyline(dc, points.data(), static_cast<int>(points.size()));
                        return;
                    }
                    const std::vector<DWORD> counts(static_cast<size_t>(count), 2);
                    PolyPolyline(dc, points.data(), counts.data(), static_cast<DWORD>(count));
                });
            }};
}

std::vector<ChargedCase> wideLineSweep(const char* layout, std::vector<int> counts, std::vector<int> pens)
{
    std::vector<ChargedCase> cases;
    for (int pen : pens) {
        for (int count : counts) {
            cases.push_back(wideLines(layout, count, pen));
        }
    }
    return cases;
}

// Fills whose rows cross many edges, as a region is built from them: the
// player's cost follows the edges active together on each row. Polygons
// and paths of zigzags, a plotted curve of many short edges, and text set
// in a path, each recorded by GDI's own recorder.
ChargedCase recordedCase(std::string name, std::function<void(HDC)> draw)
{
    return {std::move(name), [draw = std::move(draw)] { return record(draw); }};
}

ChargedCase zigzagCase(int edges, int rows, bool path)
{
    return recordedCase(std::to_string(edges) + " edges of " + std::to_string(rows) + " rows" + (path ? ", path" : ""),
                        [edges, rows, path](HDC dc) {
                            SelectObject(dc, GetStockObject(NULL_PEN));
                            const std::vector<POINT> points = zigzag(edges, rows);
                            if (path) {
                                BeginPath(dc);
                            }
                            Polygon(dc, points.data(), static_cast<int>(points.size()));
                            if (path) {
                                EndPath(dc);
                                FillPath(dc);
                            }
                        });
}

// A curve plotted in `count` points across the picture, swinging `swings`
// times with a growing amplitude, closed along its axis, its outline drawn
// with a pen `pen` wide (none at 0): gnuplot's "filledcurves".
ChargedCase plottedCurveCase(int count, int swings, int pen = 0)
{
    return recordedCase(std::to_string(count) + "-point plotted curve, " + std::to_string(swings) + " swings" +
                            (pen > 0 ? ", pen " + std::to_string(pen) : ""),
                        [count, swings, pen](HDC dc) {
                            utility::ScopedGdiObject outline(
                                CreatePen(pen > 0 ? PS_SOLID : PS_NULL, pen, RGB(20, 60, 200)));
                            HGDIOBJ previous = SelectObject(dc, outline.get());
                            std::vector<POINT> points;
                            for (int i = 0; i < count; ++i) {
                                const double t = static_cast<double>(i) / (count - 1);
                                points.push_back(POINT{100 + static_cast<LONG>(3800 * t),
                                                       static_cast<LONG>(1500 - 1400 * t * std::sin(t * swings * 6.2832))});
                            }
                            points.push_back(POINT{3900, 1500});
                            points.push_back(POINT{100, 1500});
                            Polygon(dc, points.data(), static_cast<int>(points.size()));
                            SelectObject(dc, previous);
                        });
}

// `lines` of `text` `height` pixels tall added to one path and used by
// `use` (usePath).
ChargedCase textPathCase(const std::wstring& text, int lines, int height, int use)
{
    return recordedCase(std::to_string(lines) + " lines of " + std::to_string(text.size()) + " glyphs " +
                            std::to_string(height) + " px in a path, " + kPathUses[use],
                        [text, lines, height, use](HDC dc) {
                            utility::ScopedGdiObject font(CreateFontW(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0,
                                                                      DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0,
                                                                      L"Arial"));
                            HGDIOBJ previous = SelectObject(dc, font.get());
                            BeginPath(dc);
                            for (int i = 0; i < lines; ++i) {
                                TextOutW(dc, 20, 20 + i * height * 5 / 4, text.c_str(), static_cast<int>(text.size()));
                            }
                            EndPath(dc);
                            usePath(dc, use);
                            SelectObject(dc, previous);
                        });
}

// `count` strips a pixel wide, 3 pixels apart, `rows` tall, in one
// poly-polygon, each leaning `lean` pixels over its height: upright, the
// rows of the region are alike and the player joins them; leaning, each row
// is a band of rectangles of its own.
ChargedCase stripsCase(int count, int lean, int rows)
{
    return recordedCase(std::to_string(count) + " strips of " + std::to_string(rows) + " rows leaning " +
                            std::to_string(lean),
                        [count, lean, rows](HDC dc) {
                            SelectObject(dc, GetStockObject(NULL_PEN));
                            std::vector<POINT> points;
                            for (int i = 0; i < count; ++i) {
                                const int x = 10 + i * 3;
                                points.insert(points.end(),
                                              {{x, 5}, {x + 1, 5}, {x + 1 + lean, 5 + rows}, {x + lean, 5 + rows}});
                            }
                            const std::vector<INT> counts(static_cast<size_t>(count), 4);
                            PolyPolygon(dc, points.data(), counts.data(), count);
                        });
}

std::vector<ChargedCase> crossingRows()
{
    return joinCases({{zigzagCase(50, 64000, false), zigzagCase(250, 64000, false), zigzagCase(500, 16000, false),
                       zigzagCase(1000, 2990, false), zigzagCase(250, 64000, true), zigzagCase(1000, 2990, true),
                       stripsCase(400, 0, 2990), stripsCase(100, 2990, 2990), stripsCase(400, 2990, 2990),
                       plottedCurveCase(2000, 111), plottedCurveCase(20000, 100), plottedCurveCase(100000, 100),
                       plottedCurveCase(100000, 500)},
                      {producedFile(L"gnuplot-filledcurves.emf").front()}});
}

// The same curve with its outline drawn with a 4-pixel pen, as gnuplot's
// file stretched 4000 pixels wide draws it: the outline costs the player
// seconds, the first time in a process tens of seconds.
std::vector<ChargedCase> outlinedCurveRows()
{
    return joinCases({{plottedCurveCase(2000, 111, 4)}, {producedFile(L"gnuplot-filledcurves.emf").back()}});
}

// The outlines of `strings` poly-text strings of `glyphs` 'W' of a font
// 30,000 tall and 1,000 wide, added to a path and filled: the tests' row,
// made small enough to play.
ChargedCase polyTextOutlinesCase(int strings, int glyphs)
{
    using image_test::emfRecord;
    std::string font = image_test::emfCreateFont(1, -30000, L"Arial");
    font.replace(16, 4, image_test::emfI32(1000));
    std::vector<std::string> records = {font, image_test::emfSelectObject(1), emfRecord(EMR_BEGINPATH, "")};
    for (int i = 0; i < strings; ++i) {
        records.push_back(image_test::emfPolyTextOut(0, 300, std::wstring(static_cast<size_t>(glyphs), L'W'),
                                                     GM_COMPATIBLE));
    }
    records.push_back(emfRecord(EMR_ENDPATH, ""));
    records.push_back(emfRecord(EMR_FILLPATH, image_test::emfNoBounds()));
    return {std::to_string(strings) + " poly-text strings of " + std::to_string(glyphs) + " 'W' 30,000 tall",
            [records] { return fromRecords(records); }};
}

std::vector<ChargedCase> textPathRows()
{
    const std::wstring line = L"The quick brown fox jumps over the lazy dog, 0123456789";
    return {polyTextOutlinesCase(1, 20), textPathCase(line, 4, 16, 0), textPathCase(line, 40, 16, 0), textPathCase(line, 4, 48, 0),
            textPathCase(line, 4, 96, 0), textPathCase(line, 2, 400, 0), textPathCase(line, 4, 48, 1),
            textPathCase(line, 4, 48, 2), textPathCase(std::wstring(200, L'W'), 10, 30, 0),
            textPathCase(std::wstring(200, L'W'), 1, 300, 0)};
}

// One polyline of `count` points along `periods` periods of a sine
// swinging `swing` rows, spread over `spread` columns from the picture's
// left, drawn with a pen `pen` wide, as a plotting program draws a curve.
ChargedCase plottedCurve(int count, int swing, int spread, double periods, int pen)
{
    char name[96];
    std::snprintf(name, sizeof(name), "%d points, %d rows, %d wide, %.2f swings, pen %d", count, swing, spread,
                  periods, pen);
    return {name, [count, swing, spread, periods, pen] {
                return record([count, swing, spread, periods, pen](HDC dc) {
                    ScopedPen scoped(dc, pen);
                    std::vector<POINT> points;
                    for (int i = 0; i < count; ++i) {
                        const double along = static_cast<double>(i) / count;
                        points.push_back(POINT{50 + static_cast<LONG>(along * spread),
                                               1500 + static_cast<LONG>(swing / 2.0 *
                                                                        std::sin(along * periods * 6.2831853))});
                    }
                    Polyline(dc, points.data(), static_cast<int>(points.size()));
                });
            }};
}


// Records that cost the player little beyond stepping to them: each file
// `count` records of one kind (a pair of save and restore counting two),
// spread over the picture, so that what the player spends on each record
// itself (enumerating it, weighing it, the state it keeps) shows against
// the charges of its drawing.
ChargedCase cheapRecords(const char* kind, int count)
{
    const std::string how = kind;
    return {std::to_string(count) + " " + how, [how, count] {
                std::vector<std::string> records = {image_test::emfCreateBrush(1, RGB(30, 160, 60)),
                                                    image_test::emfSelectObject(1)};
                records.reserve(static_cast<size_t>(count) + 2);
                for (int i = 0; i < count; ++i) {
                    const int32_t x = (i * 37) % (kWidth - 4);
                    const int32_t y = (i * 53) % (kHeight - 4);
                    if (how == "moves") {
                        records.push_back(image_test::emfRecord(EMR_MOVETOEX, image_test::emfI32(x) + image_test::emfI32(y)));
                    } else if (how == "pixels") {
                        records.push_back(image_test::emfRecord(
                            EMR_SETPIXELV, image_test::emfI32(x) + image_test::emfI32(y) + image_test::le32(RGB(200, 40, 30))));
                    } else if (how == "4x4 rectangles") {
                        records.push_back(image_test::emfBox(EMR_RECTANGLE, RECT{x, y, x + 4, y + 4}));
                    } else if (how == "object selections") {
                        records.push_back(image_test::emfSelectObject(i % 2 == 0 ? 0x80000000 | WHITE_BRUSH : 1));
                    } else {
                        records.push_back(i % 2 == 0 ? image_test::emfRecord(EMR_SAVEDC, "")
                                                     : image_test::emfRecord(EMR_RESTOREDC, image_test::emfI32(-1)));
                    }
                }
                return fromRecords(records);
            }};
}

// The fill rows whose polygons only add to a path: their records cost the
// player more than the fill they make.
std::vector<ChargedCase> smallPathRows()
{
    std::vector<ChargedCase> cases;
    for (int count : {250, 1000, 4000}) {
        for (bool bottomUp : {false, true}) {
            cases.push_back({std::to_string(count) + " squares one " + (bottomUp ? "above" : "below") +
                                 " the other in a path",
                             [count, bottomUp] { return fromRecords(squaresInAPath(count, bottomUp)); }});
        }
    }
    return cases;
}

std::vector<ChargedCase> cheapRecordSweep(std::vector<int> counts)
{
    std::vector<ChargedCase> cases;
    for (const char* kind : {"moves", "pixels", "4x4 rectangles", "object selections", "saves and restores"}) {
        for (int count : counts) {
            cases.push_back(cheapRecords(kind, count));
        }
    }
    return cases;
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
         {gradientTriangles(1), gradientTriangles(8), gradientTriangleScaled(), gradientTriangleOfSide(1000, 1, 20),
          gradientTriangleOfSide(1000, 0.999, 20), gradientTriangleOfSide(1000, 1.5, 8), gradientTriangleOfSide(30, 1, 20000),
          gradientTriangleOfSide(30, 0.99, 20000), gradientTriangleOfSide(3000, 1.2, 1)}},
        {"gradient rectangles", "picture pixel", kGradientRectangleNanosecondsPerPixel,
         {gradientRectangles(10), gradientRectangles(40)}},
        {"text", "glyph pixel", kGlyphNanosecondsPerPixel,
         {glyphs(L"ABCDEFGH", 1400), glyphs(L"WWWWWWWW", 1400), glyphs(std::wstring(400, L'x'), 200),
          glyphs(L"abcdefghijklmnopqrstuvwxyz0123456789", 600)}},
        {"blits", "destination pixel", kBlitNanosecondsPerPixel, {stretchedBlit(100), stretchedBlit(2000)}},
        {"fills", "edge row", kFillNanosecondsPerEdgeRow,
         {farTrianglePathFill(1000000), farTrianglePathFill(4000000), farTrianglePathFill(8000000)}},
        {"rows between path figures", "row no edge crosses", kFillNanosecondsPerRowBetweenFigures,
         {squaresApartInAPath(1000000, 0), squaresApartInAPath(100000000, 0), squaresApartInAPath(100000000, 1),
          squaresApartInAPath(100000000, 2)}},
        {"fills crossing many edges", "pair of edges a row crosses", kFillNanosecondsPerCrossingSquared,
         {zigzagFill(50, 64000), zigzagFill(250, 64000), zigzagFill(500, 16000), zigzagPathFill(250, 64000),
          zigzagPathFill(500, 16000)}},
        {"wide-pen strokes", "segment row", kStrokeNanosecondsPerSegmentRow,
         {wideStroke(1, 4000000, 30), wideStroke(100, 64000, 30), wideStroke(1000, 4000, 2),
          wideStroke(4, 640000, 2000), wideStroke(1000, 131500, 30), wideStrokePath(1000000, 30),
          wideStrokePath(4000000, 3), wideStrokePath(8000000, 30)}},
        // A far line at 45 degrees is charged its rows and as many spans, the
        // most a row of any far line is charged, and the slowest.
        {"far wide-pen lines", "segment row", kFarSlantNanosecondsPerRow,
         {farLineStroke(1500, 30, true), farLineStroke(100000, 30, true), farLineStroke(1000000, 30, true),
          farLineStroke(10000000, 30, true), farLineStroke(1500, 30, false), farLineStroke(1000000, 30, false),
          farLineStroke(10000000, 6, true), farLineStroke(1000000, 300, true), farLineStroke(178750, 75, true, 180000),
          farLineStroke(1000000, 30, true, 1010000), farLineStroke(1000000, 30, true, 990000),
          farLineStroke(1000000, 30, true, 333333), farLineStroke(1000000, 30, true, 0)}},
        {"far wide-pen slants", "segment row", kFarSlantNanosecondsPerRow,
         {farLineStroke(3000000, 2, false, 3000000), farLineStroke(3000000, 30, false, 3000000),
          farLineStroke(3000000, 300, false, 3000000), farLineStroke(3000000, 30, false, 528981),
          farLineStroke(3000000, 30, false, 30000), farLineStroke(3000000, 30, false, 17013846),
          farLineStroke(528981, 30, false, 3000000), farLineStroke(1000000, 30, false, 1000000),
          farLineStroke(6000000, 30, false, 6000000), farLineStroke(6000000, 30, false, 1057962)}},
        {"far lines filled", "edge row", kFillNanosecondsPerLineEdgeRow,
         {farLineFill(1000000), farLineFill(4000000), farLineFill(10000000)}},
        {"wide-pen ellipses", "box perimeter pixel by row", kWidePenCurveNanosecondsPerPixelRow,
         {wideEllipses(2000, 6, 2), wideEllipses(500, 25, 8), wideEllipses(100, 100, 2), wideEllipses(20, 200, 5),
          wideEllipse(800, 2), wideEllipse(1400, 5), wideEllipse(500, 3), wideEllipse(1000, 10),
          wideEllipse(500, 100), wideEllipse(500, 400), wideEllipse(500, 1600), wideEllipse(200, 6000),
          wideEllipse(1400, 300), wideEllipses(20, 6, 1600)}},
        {"wide-pen Béziers", "segment row of GDI's flattening", kStrokeNanosecondsPerSegmentRow,
         {wideBezierCircles(1, 1000, 3), wideBezierCircles(100, 100, 5), wideBezierCircles(1, 20000, 2000),
          wideBezierCircles(4, 1400, 300)}},
    };
    const std::vector<ChargedKind> chargedKinds = {
        {"fill charges, producer files", producerFiles(), true},
        {"fill charges, hostile fills", hostileFills(), true},
        {"far line records",
         {farLineRecords(1000000, 30, true), farLineRecords(1000000, 30, false), farLineRecords(10000000, 30, true),
          farLineRecords(10000000, 30, false)},
         true},
        {"thin lines", thinLineRows(2000), true},
        {"region fills, scattered", regionSweep(true, {10, 100, 1000, 5000, 10000, 20000, 40000})},
        {"region fills, in bands", regionSweep(false, {10, 100, 1000, 5000, 10000, 20000, 40000})},
        {"region fills, largest", joinCases({regionSweep(true, {80000, 160000}), regionSweep(false, {80000})})},
        {"region records",
         {regionOfPixels(EMR_PAINTRGN, false, 20000), regionOfPixels(EMR_INVERTRGN, false, 20000),
          regionOfPixels(EMR_FRAMERGN, false, 20000), regionOfPixels(EMR_FRAMERGN, false, 20000, 50),
          regionOfPixels(EMR_EXTSELECTCLIPRGN, false, 20000), regionOfPixels(EMR_EXTSELECTCLIPRGN, true, 20000),
          wholePictureRegions(EMR_INVERTRGN, 100), wholePictureRegions(EMR_FILLRGN, 100),
          wholePictureRegions(EMR_FRAMERGN, 100)}},
        {"region producers",
         joinCases({{recordedRegions(1), recordedRegions(20)}, producedFile(L"libreoffice-clipped.emf")})},
        {"clip saves", {savesOfClip(15000, 0), savesOfClip(15000, 400), savesOfClip(1000, 2000)}},
        {"kept state",
         {savesOfMetaRegion(1000, 2000), savesOfMetaRegion(6000, 100), savesOfPath(20000, false, 400),
          savesOfPath(200000, false, 40), savesOfPath(2002, true, 2000), patternSelections(1024, 100),
          patternSelections(4096, 20), patternSelections(64, 2000)}},
        {"wide-pen curves",
         joinCases({producedFile(L"gnuplot-points-lw2.emf"), producedFile(L"fig2dev-shapes.emf"), wideCurveRows()})},
        {"wide-pen lines, scattered",
         joinCases({wideLineSweep("scattered", {100, 1000, 4000}, {2, 30}), {wideLines("scattered", 10000, 2)}})},
        {"wide-pen lines, in a row", wideLineSweep("row", {1000, 10000}, {2, 30})},
        {"wide-pen lines, in a column", wideLineSweep("column", {1000, 10000}, {2, 30})},
        {"wide-pen lines, connected",
         joinCases({wideLineSweep("connected", {1000, 10000}, {2, 30}),
                    producedFile(L"gnuplot-points-lw2.emf"), producedFile(L"fig2dev-shapes.emf"),
                    producedFile(L"inkscape-farline-14000.emf"), producedFile(L"gnuplot-lines-lw2.emf"),
                    producedFile(L"fig2dev-markers.emf")})},
        {"wide-pen polyline joins",
         {plottedCurve(250, 2600, 3800, 20.37, 2), plottedCurve(1000, 2600, 3800, 20.37, 2),
          plottedCurve(2000, 2600, 3800, 20.37, 2), plottedCurve(1000, 1300, 3800, 20.37, 2),
          plottedCurve(1000, 2600, 3800, 40.37, 2), plottedCurve(1000, 2600, 3800, 81, 2),
          plottedCurve(1000, 2600, 1900, 20.37, 2),
          plottedCurve(1000, 2600, 3800, 20.37, 10), plottedCurve(1000, 2600, 3800, 20.37, 40),
          plottedCurve(1000, 600, 1000, 20.37, 2), plottedCurve(300, 600, 1000, 3.37, 3)}},
        {"wide-pen drawings", widePenDrawings()},
        {"fill crossings", crossingRows()},
        {"fill crossings, outlined, largest", outlinedCurveRows()},
        {"text in a path", textPathRows()},
        {"clip under drawing",
         {shapesUnderClip(0, 20000), shapesUnderClip(15000, 0), shapesUnderClip(15000, 20000)}},
        {"records the player steps through", cheapRecordSweep({10000, 100000, 1000000})},
        {"every producer file",
         joinCases({producedFile(L"fig2dev-shapes.emf"), producedFile(L"gnuplot-pattern-boxes.emf"),
                    producedFile(L"gnuplot-points-lw2.emf"), producedFile(L"inkscape-farline-1000000.emf"),
                    producedFile(L"inkscape-farline-100000.emf"), producedFile(L"inkscape-farline-14000.emf"),
                    producedFile(L"inkscape-offpage.emf"), producedFile(L"gnuplot-filledcurves.emf"),
                    producedFile(L"gnuplot-lines-lw2.emf"), producedFile(L"fig2dev-markers.emf"),
                    producedFile(L"libreoffice-clipped.emf"), producedFile(L"libreoffice-rotated-gradient.emf")})},
        {"small paths", smallPathRows()},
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
    std::printf("\n%-28s %-52s %13s %21s %9s %12s\n", "kind", "file, played as the decoder plays it", "cost",
                "charge", "ratio", "region");
    for (const ChargedKind& kind : chargedKinds) {
        // The largest take minutes: only when asked for by name.
        const bool largest = std::string(kind.name).find("largest") != std::string::npos;
        if (std::string(kind.name).find(only) == std::string::npos || (largest && only.empty())) {
            continue;
        }
        runChargedKind(kind, rounds);
    }
    return 0;
}
