/*
 * Holds one constant table that says, for each EMF record type, which charges the playback weighs
 * it by and, in words, why the rest of its work stays bounded. The table is indexed by type less
 * one, so its order and length are part of its meaning, and the build stops if either is off.
 * MetafileRecordWeigher::weigh takes the charge bits through recordCost and tests the palette,
 * flood, gradient, region, blit and box bits itself. Outline, clip, path and pattern costs come to
 * it from its trackers, which it calls whatever the bits say. Nothing here changes at run time.
 */
#include "image/metafile/metafile_record_costs.h"

#include <windows.h>

#include <array>
#include <cstddef>

#include "image/metafile/metafile_record.h"

namespace {

// Not named by every SDK's headers.
constexpr uint32_t kEmrUnused69 = 69;

// For open lines and curves made of points: they fill nothing, so the stroke is their one charge.
// Béziers take it too, since the charge counts the segments the player flattens an outline into.
constexpr uint32_t kShapeStroke = kChargeStroke;
// For closed shapes with a curved outline: the inside is charged by the box's pixels and the
// outline by the box's perimeter times the pen's width. The bits are 2 and 128, so 130. RECTANGLE
// has straight sides and pairs the box with kChargeStroke instead.
constexpr uint32_t kFilledShape = kChargeBox | kChargeWideCurve;
// A polygon is charged by its edges, not by its box, because the fill's cost grows with the square
// of the edges a row crosses, wherever they lie. A small polygon with many crossing edges would
// look cheap by its pixels alone.
constexpr uint32_t kPolygon = kChargeFill | kChargeStroke;
// The box bit stands beside the glyphs because a text record may also fill a rectangle; weigh
// charges that at the plain fill rate, and the two costs add up.
constexpr uint32_t kText = kChargeGlyphs | kChargeBox;

// Why records of each kind are bounded by their bytes, or what a charged
// one costs when none of its charges applies.
constexpr char kState[] = "sets a field of the device context's state";
// Making a pattern brush or pen comes under this reason as well, with no charge. Its pattern is
// charged where the player converts it: in SELECTOBJECT, and in RESTOREDC when a saved one is
// selected back.
constexpr char kObject[] =
    "makes or deletes an object, or selects one that is no brush or pen, of its own fields and the data the record "
    "checks hold to its bytes";
// The points of the path are not weighed by these records. FILLPATH, STROKEPATH, SELECTCLIPPATH
// and the others that use the path carry its cost, and SAVEDC the cost of copying it.
constexpr char kPathState[] = "opens, closes or ends a figure of the path bracket";
// Such a record still costs what weigh adds for every record, kPlayerNanosecondsPerRecord, so a
// long run of them is not free.
constexpr char kNotDrawn[] = "not drawn by the player";
// Goes with kShapeStroke, which applies to pens wider than a pixel; this tells what is left to pay
// when the pen is thin. WIDENPATH has a text of its own because a thin pen does not spare it the
// outline.
constexpr char kThinLines[] =
    "with a pen under 1.5 device pixels it draws its segments clipped to the picture, as many as its bytes hold";
// The same for curves, whether their charge is kShapeStroke (Béziers, poly-draws) or
// kChargeWideCurve (arcs). A curve's length is not bounded by its bytes, so the reason rests on
// the curve being held near the picture.
constexpr char kThinCurve[] =
    "with a pen under 1.5 device pixels it draws its curve, held within reach of the picture, clipped";

// Shared by type 0 and every type above 122. Its own type field is 0, not the type asked for, so a
// caller that reports the type must take it from the record.
constexpr RecordCost kUnlisted{0, "unknown", 0, "skipped by the player"};

// Row i describes type i + 1: BITBLT, type 76, is at index 75. Reserved and unused numbers need
// rows of their own, since dropping one would shift every later type onto its neighbour's charges.
// Each row gives the type, the name, the charges and the reason, in that order.
constexpr RecordCost kRecordCosts[] = {
    {EMR_HEADER, "HEADER", 0, "read once, before the records play"},
    {EMR_POLYBEZIER, "POLYBEZIER", kShapeStroke, kThinCurve},
    {EMR_POLYGON, "POLYGON", kPolygon, "every polygon is charged its fill"},
    {EMR_POLYLINE, "POLYLINE", kShapeStroke, kThinLines},
    {EMR_POLYBEZIERTO, "POLYBEZIERTO", kShapeStroke, kThinCurve},
    {EMR_POLYLINETO, "POLYLINETO", kShapeStroke, kThinLines},
    {EMR_POLYPOLYLINE, "POLYPOLYLINE", kShapeStroke, kThinLines},
    {EMR_POLYPOLYGON, "POLYPOLYGON", kPolygon, "every polygon is charged its fill"},
    {EMR_SETWINDOWEXTEX, "SETWINDOWEXTEX", 0, kState},
    {EMR_SETWINDOWORGEX, "SETWINDOWORGEX", 0, kState},
    {EMR_SETVIEWPORTEXTEX, "SETVIEWPORTEXTEX", 0, kState},
    {EMR_SETVIEWPORTORGEX, "SETVIEWPORTORGEX", 0, kState},
    {EMR_SETBRUSHORGEX, "SETBRUSHORGEX", 0, kState},
    {EMR_EOF, "EOF", 0, "ends the playback"},
    {EMR_SETPIXELV, "SETPIXELV", 0, "sets one pixel"},
    {EMR_SETMAPPERFLAGS, "SETMAPPERFLAGS", 0, kState},
    {EMR_SETMAPMODE, "SETMAPMODE", 0, kState},
    {EMR_SETBKMODE, "SETBKMODE", 0, kState},
    {EMR_SETPOLYFILLMODE, "SETPOLYFILLMODE", 0, kState},
    {EMR_SETROP2, "SETROP2", 0, kState},
    {EMR_SETSTRETCHBLTMODE, "SETSTRETCHBLTMODE", 0, kState},
    {EMR_SETTEXTALIGN, "SETTEXTALIGN", 0, kState},
    {EMR_SETCOLORADJUSTMENT, "SETCOLORADJUSTMENT", 0, kState},
    {EMR_SETTEXTCOLOR, "SETTEXTCOLOR", 0, kState},
    {EMR_SETBKCOLOR, "SETBKCOLOR", 0, kState},
    {EMR_OFFSETCLIPRGN, "OFFSETCLIPRGN", kChargeClip, "moves every rectangle of the clip"},
    {EMR_MOVETOEX, "MOVETOEX", 0, kState},
    {EMR_SETMETARGN, "SETMETARGN", kChargeClip, "joins the clip to the meta region"},
    {EMR_EXCLUDECLIPRECT, "EXCLUDECLIPRECT", kChargeClip, "cuts a rectangle out of every band of the clip"},
    {EMR_INTERSECTCLIPRECT, "INTERSECTCLIPRECT", kChargeClip, "intersects every band of the clip"},
    {EMR_SCALEVIEWPORTEXTEX, "SCALEVIEWPORTEXTEX", 0, kState},
    {EMR_SCALEWINDOWEXTEX, "SCALEWINDOWEXTEX", 0, kState},
    {EMR_SAVEDC, "SAVEDC", kChargeClip | kChargePath, "copies the clip, the meta region and the path"},
    {EMR_RESTOREDC, "RESTOREDC", kChargeClip | kChargePattern,
     "copies a saved clip back and selects the saved brush and pen back"},
    {EMR_SETWORLDTRANSFORM, "SETWORLDTRANSFORM", 0, kState},
    {EMR_MODIFYWORLDTRANSFORM, "MODIFYWORLDTRANSFORM", 0, kState},
    {EMR_SELECTOBJECT, "SELECTOBJECT", kChargePattern, "selects an object; a pattern brush or pen it converts whole"},
    {EMR_CREATEPEN, "CREATEPEN", 0, kObject},
    {EMR_CREATEBRUSHINDIRECT, "CREATEBRUSHINDIRECT", 0, kObject},
    {EMR_DELETEOBJECT, "DELETEOBJECT", 0, kObject},
    {EMR_ANGLEARC, "ANGLEARC", kChargeWideCurve, kThinCurve},
    {EMR_ELLIPSE, "ELLIPSE", kFilledShape, "its box's pixels on the picture"},
    {EMR_RECTANGLE, "RECTANGLE", kChargeBox | kChargeStroke, "its box's pixels on the picture"},
    {EMR_ROUNDRECT, "ROUNDRECT", kFilledShape, "its box's pixels on the picture"},
    {EMR_ARC, "ARC", kChargeWideCurve, kThinCurve},
    {EMR_CHORD, "CHORD", kFilledShape, "its box's pixels on the picture"},
    {EMR_PIE, "PIE", kFilledShape, "its box's pixels on the picture"},
    {EMR_SELECTPALETTE, "SELECTPALETTE", 0, kObject},
    {EMR_CREATEPALETTE, "CREATEPALETTE", 0, kObject},
    {EMR_SETPALETTEENTRIES, "SETPALETTEENTRIES", 0, kObject},
    {EMR_RESIZEPALETTE, "RESIZEPALETTE", kChargePalette, "the palette's entries"},
    {EMR_REALIZEPALETTE, "REALIZEPALETTE", 0, "maps the selected palette's entries, as many as their record held"},
    {EMR_EXTFLOODFILL, "EXTFLOODFILL", kChargeFlood, "every pixel of the picture"},
    {EMR_LINETO, "LINETO", kShapeStroke, kThinLines},
    {EMR_ARCTO, "ARCTO", kChargeWideCurve, kThinCurve},
    {EMR_POLYDRAW, "POLYDRAW", kShapeStroke, kThinCurve},
    {EMR_SETARCDIRECTION, "SETARCDIRECTION", 0, kState},
    {EMR_SETMITERLIMIT, "SETMITERLIMIT", 0, kState},
    {EMR_BEGINPATH, "BEGINPATH", 0, kPathState},
    {EMR_ENDPATH, "ENDPATH", 0, kPathState},
    {EMR_CLOSEFIGURE, "CLOSEFIGURE", 0, kPathState},
    {EMR_FILLPATH, "FILLPATH", kChargeFill, "the pixels of its path's box on the picture"},
    {EMR_STROKEANDFILLPATH, "STROKEANDFILLPATH", kChargeFill | kChargeStroke, "the pixels of its path's box"},
    {EMR_STROKEPATH, "STROKEPATH", kChargeStroke, "the pixels of its path's box on the picture"},
    {EMR_FLATTENPATH, "FLATTENPATH", 0,
     "turns the path's curves, which its records' bytes hold, into lines; the path's use is charged"},
    {EMR_WIDENPATH, "WIDENPATH", kChargeStroke,
     "with a pen under 1.5 device pixels it still makes an outline of each segment: charged the points it makes"},
    {EMR_SELECTCLIPPATH, "SELECTCLIPPATH", kChargeFill | kChargeClip, "the path's fill, joined to the clip"},
    {EMR_ABORTPATH, "ABORTPATH", 0, kPathState},
    {kEmrUnused69, "unused 69", 0, kNotDrawn},
    {EMR_GDICOMMENT, "GDICOMMENT", 0, kNotDrawn},
    {EMR_FILLRGN, "FILLRGN", kChargeRegion, "its rectangles and their pixels"},
    {EMR_FRAMERGN, "FRAMERGN", kChargeRegion, "its rectangles and its frame's pixels"},
    {EMR_INVERTRGN, "INVERTRGN", kChargeRegion, "its rectangles and their pixels"},
    {EMR_PAINTRGN, "PAINTRGN", kChargeRegion, "its rectangles and their pixels"},
    {EMR_EXTSELECTCLIPRGN, "EXTSELECTCLIPRGN", kChargeRegion | kChargeClip, "its rectangles, joined to the clip"},
    {EMR_BITBLT, "BITBLT", kChargeBlit, "its destination's pixels on the picture"},
    {EMR_STRETCHBLT, "STRETCHBLT", kChargeBlit, "its destination's pixels on the picture"},
    {EMR_MASKBLT, "MASKBLT", kChargeBlit, "its destination's pixels on the picture"},
    {EMR_PLGBLT, "PLGBLT", kChargeBlit, "its destination's pixels on the picture"},
    {EMR_SETDIBITSTODEVICE, "SETDIBITSTODEVICE", kChargeBlit, "its destination's pixels on the picture"},
    {EMR_STRETCHDIBITS, "STRETCHDIBITS", kChargeBlit, "its destination's pixels on the picture"},
    {EMR_EXTCREATEFONTINDIRECTW, "EXTCREATEFONTINDIRECTW", 0,
     "makes a font of its own fields; its glyphs are weighed where text draws them"},
    {EMR_EXTTEXTOUTA, "EXTTEXTOUTA", kText, "its glyphs"},
    {EMR_EXTTEXTOUTW, "EXTTEXTOUTW", kText, "its glyphs"},
    {EMR_POLYBEZIER16, "POLYBEZIER16", kShapeStroke, kThinCurve},
    {EMR_POLYGON16, "POLYGON16", kPolygon, "every polygon is charged its fill"},
    {EMR_POLYLINE16, "POLYLINE16", kShapeStroke, kThinLines},
    {EMR_POLYBEZIERTO16, "POLYBEZIERTO16", kShapeStroke, kThinCurve},
    {EMR_POLYLINETO16, "POLYLINETO16", kShapeStroke, kThinLines},
    {EMR_POLYPOLYLINE16, "POLYPOLYLINE16", kShapeStroke, kThinLines},
    {EMR_POLYPOLYGON16, "POLYPOLYGON16", kPolygon, "every polygon is charged its fill"},
    {EMR_POLYDRAW16, "POLYDRAW16", kShapeStroke, kThinCurve},
    {EMR_CREATEMONOBRUSH, "CREATEMONOBRUSH", 0, kObject},
    {EMR_CREATEDIBPATTERNBRUSHPT, "CREATEDIBPATTERNBRUSHPT", 0, kObject},
    {EMR_EXTCREATEPEN, "EXTCREATEPEN", 0, kObject},
    {EMR_POLYTEXTOUTA, "POLYTEXTOUTA", kText, "its glyphs"},
    {EMR_POLYTEXTOUTW, "POLYTEXTOUTW", kText, "its glyphs"},
    {EMR_SETICMMODE, "SETICMMODE", 0, kState},
    {EMR_CREATECOLORSPACE, "CREATECOLORSPACE", 0, kObject},
    {EMR_SETCOLORSPACE, "SETCOLORSPACE", 0, kObject},
    {EMR_DELETECOLORSPACE, "DELETECOLORSPACE", 0, kObject},
    {EMR_GLSRECORD, "GLSRECORD", 0, kNotDrawn},
    {EMR_GLSBOUNDEDRECORD, "GLSBOUNDEDRECORD", 0, kNotDrawn},
    {EMR_PIXELFORMAT, "PIXELFORMAT", 0, kState},
    {105, "reserved 105", 0, kNotDrawn},
    {106, "reserved 106", 0, kNotDrawn},
    {107, "reserved 107", 0, kNotDrawn},
    {kEmrSmallTextOut, "SMALLTEXTOUT", kText, "its glyphs"},
    {109, "reserved 109", 0, kNotDrawn},
    {110, "reserved 110", 0, kNotDrawn},
    {EMR_COLORCORRECTPALETTE, "COLORCORRECTPALETTE", 0, kNotDrawn},
    {EMR_SETICMPROFILEA, "SETICMPROFILEA", 0, kNotDrawn},
    {EMR_SETICMPROFILEW, "SETICMPROFILEW", 0, kNotDrawn},
    {EMR_ALPHABLEND, "ALPHABLEND", kChargeBlit, "its destination's pixels on the picture"},
    {EMR_SETLAYOUT, "SETLAYOUT", 0, kState},
    {EMR_TRANSPARENTBLT, "TRANSPARENTBLT", kChargeBlit, "its destination's pixels on the picture"},
    {117, "reserved 117", 0, kNotDrawn},
    {EMR_GRADIENTFILL, "GRADIENTFILL", kChargeGradient, "its shapes' pixels on the picture"},
    {119, "reserved 119", 0, kNotDrawn},
    {kEmrSetTextJustification, "SETTEXTJUSTIFICATION", 0, kState},
    {EMR_COLORMATCHTOTARGETW, "COLORMATCHTOTARGETW", 0, kNotDrawn},
    {EMR_CREATECOLORSPACEW, "CREATECOLORSPACEW", 0, kObject},
};

// The table in type order, each type in its place: checked as it is built.
constexpr bool listedInOrder()
{
    // The length is checked apart from the order: a table that lost its last row would still pass
    // the loop below, and recordCost(122) would then read past its end.
    if (std::size(kRecordCosts) != kLastEmfRecordType) {
        return false;
    }
    for (size_t i = 0; i < std::size(kRecordCosts); ++i) {
        // Catches a swapped, repeated or missing row at the first place it shows: index 68 must
        // hold type 69, and if that row were gone it would hold 70.
        if (kRecordCosts[i].type != i + 1) {
            return false;
        }
    }
    return true;
}
// Evaluated by the compiler, so recordCost can index the table without searching it or comparing
// the type it finds.
static_assert(listedInOrder(), "every EMF record type from 1 to 122, in order");

}  // namespace

// Takes the same time for every type. The reference is to a constant that lasts as long as the
// program, so callers may keep it and need not check for a missing entry.
const RecordCost& recordCost(uint32_t type)
{
    // Both bounds are needed before the subtraction is used: for type 0, type - 1 wraps to
    // 4294967295. Both branches name existing objects of the same type, so the reference is never
    // bound to a temporary.
    return type >= 1 && type <= kLastEmfRecordType ? kRecordCosts[type - 1] : kUnlisted;
}
