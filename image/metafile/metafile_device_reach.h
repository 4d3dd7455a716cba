#pragma once

#include <windows.h>

#include <cstdint>
#include <limits>

#include "image/metafile/metafile_device_mapping.h"
#include "image/metafile/metafile_outline_weight.h"
#include "image/metafile/metafile_path_bracket.h"

// The player rasterises an ellipse, arc, polygon or Bézier whole before it
// clips it to the picture, at a cost that grows with its size in device
// pixels: an ellipse 130 million pixels tall takes gigabytes and seconds
// inside a single record, or brings the player down. The record checks bound
// the logical coordinates, but the mapping mode, the extents, the world
// transform and the frame the header gives can make a small box huge on the
// device. So before a record plays, what it draws is taken to device pixels
// with the player's state as it stands and must stay within kDeviceReach
// pixels of the picture (some sixteen of the largest pictures away: far more
// than a drawing that merely runs over its edges needs, and an ellipse that
// large still draws in tens of milliseconds).
constexpr double kDeviceReach = 65536.0;

// The logical box around what a drawing record draws: the corners of its
// box, its points, its destination rectangle or its gradient's vertices,
// and, for records that draw on from the current position, that position.
// Empty for records with no geometry of their own, and for text unless its
// rectangle is filled (the glyphs themselves are bounded by BoundedTextFont).
struct RecordExtent {
    bool empty = true;
    bool fromCurrentPosition = false;
    double left = 0, top = 0, right = 0, bottom = 0;

    void add(double x, double y);
};
RecordExtent recordExtent(const ENHMETARECORD& record);

// Whether `extent`, taken to device pixels through `mapping` by its four
// corners (the world transform may rotate or shear it), stays within
// kDeviceReach of `area`.
bool extentStaysNear(const RecordExtent& extent, const DeviceMapping& mapping, const RECT& area);

// Other records cost the player only what lands on the picture, wherever
// they lie: blits, lines drawn with a pen at most a pixel wide, rectangles
// the mapping does not slant, a filled path that is one upright rectangle,
// and any shape inside a path bracket, which only adds to the path. A path
// widened or made the clip is walked whole, so its box must stay near as a
// shape's does. Paths filled, stroked, widened or made the clip, polygons,
// and lines drawn with a wider pen cost the player by their outline, near
// or far: they are weighed by it (outlineWeight), ellipses and arcs drawn
// with a wider pen by their box (wideCurveWeight), and Béziers, poly-draws
// and curved paths stroked with it near the picture by the player's own
// flattening (metafile_path_readback.h). And whatever a record strokes with
// its pen, the pen must be no wider than kDeviceReach on the device: the
// player builds a wide pen's outline whole (a line 65536 pixels wide takes
// half a second).
bool rasterisedWhole(DWORD type);
bool drawnWithPen(DWORD type);

// The width of the pen selected into `dc`, in logical units: 0 for a null pen.
double selectedPenWidth(HDC dc);
// Whether the brush selected into `dc` paints: false for a null (hollow) brush.
bool selectedBrushPaints(HDC dc);

// What the guard makes of a record before it plays: refused, or allowed
// with the weight of its outline where it reaches far (none for records that
// cost only what lands or stay near).
struct ReachVerdict {
    bool allowed = true;
    OutlineWeight outline;
    // Whether the record only added to the path bracket GDI holds open.
    bool addedToPath = false;
};

// Follows a metafile's records as they play and judges each before it plays
// (see above), with `dc`'s state, current position and path bracket as they
// stand.
class DeviceReachGuard {
public:
    explicit DeviceReachGuard(const RECT& area) : area_(area) {}

    // `nanosecondsLeft`: what the record may be charged before the file's
    // budget runs out; a curved path whose least charge passes it, or the
    // memory bound, is weighed by that before GDI flattens it.
    ReachVerdict judge(HDC dc, const ENHMETARECORD& record,
                       double nanosecondsLeft = std::numeric_limits<double>::infinity());
    const RECT& area() const { return area_; }
    // Whether the last record judged played inside an open path bracket, as
    // far as the guard can follow it.
    bool pathOpen() const { return paths_.open(); }

private:
    RECT area_;
    PathBracketTracker paths_;
};
