#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace image_test {

// Enhanced metafiles written record by record, for inputs GDI's recorder
// never makes (stock brushes in region fills, absurd fonts).

// A signed 32-bit field, a rectangle of four, and the bounds field drawing
// records carry, left empty (the player does not read it).
std::string emfI32(int32_t value);
std::string emfRect(const RECT& r);
std::string emfNoBounds();

// One record: its type, its size in bytes, then `payload` padded to 4 bytes.
std::string emfRecord(uint32_t type, const std::string& payload);

// The reference device a header names: its size in pixels and in millimetres.
struct EmfDevice {
    int32_t pixels[2];
    int32_t millimetres[2];
};
// A 1920 x 1080 screen 508 x 286 mm large.
constexpr EmfDevice kEmfScreen{{1920, 1080}, {508, 286}};

// A whole file: the header (bounds in reference pixels, frame in 0.01 mm,
// `handles` slots in the object table, slot 0 being the file's own), the
// records and the end-of-file record.
std::string emfFile(const RECT& bounds, const RECT& frame, uint16_t handles, const std::vector<std::string>& records,
                    const EmfDevice& device = kEmfScreen);

std::string emfCreateBrush(uint32_t slot, COLORREF colour);
// A font of the given height in logical units (negative: the em height).
std::string emfCreateFont(uint32_t slot, int32_t height, const std::wstring& face);
std::string emfSelectObject(uint32_t slotOrStock);
// EMR_FILLRGN or EMR_FRAMERGN of one rectangle with the brush in `brush`.
std::string emfRegionWithBrush(uint32_t type, uint32_t brush, const RECT& rectangle);
// A region record of `rectangles` in their order: EMR_FILLRGN or
// EMR_FRAMERGN with the brush in `brush` (a frame `stroke` wide and tall),
// EMR_INVERTRGN, EMR_PAINTRGN, or EMR_EXTSELECTCLIPRGN made the clip.
std::string emfRegion(uint32_t type, const std::vector<RECT>& rectangles, uint32_t brush = 1, int32_t stroke = 1);
// Region layouts: `count` pixels scattered over a `width` x `height`
// picture in no order (the same on every run); and `count` pixels in rows
// of `perRow`, every other pixel, in the order a region lists them.
std::vector<RECT> emfScatteredPixels(size_t count, int32_t width, int32_t height);
std::vector<RECT> emfPixelBands(size_t count, int32_t perRow);
// EMR_EXTTEXTOUTW, and EMR_POLYTEXTOUTW of one string, drawn in the given
// graphics mode.
std::string emfTextOut(int32_t x, int32_t y, const std::wstring& text, uint32_t graphicsMode = GM_COMPATIBLE);
std::string emfPolyTextOut(int32_t x, int32_t y, const std::wstring& text, uint32_t graphicsMode);
// EMR_POLYTEXTOUTW of `blocks` blocks, one below the other, that all draw
// the one string of `text` the record holds once, with its advances.
std::string emfPolyTextSharingOneString(size_t blocks, const std::wstring& text);
// Every logical unit drawn `scale` device pixels large, by the world
// transform or by an anisotropic window-to-viewport mapping.
std::string emfWorldScale(float scale);
std::vector<std::string> emfMappingScale(int32_t scale);
// Any world transform.
std::string emfWorldTransform(const XFORM& transform);

// EMR_RECTANGLE, EMR_ELLIPSE: a box. EMR_ARC, EMR_CHORD, EMR_PIE: a box, then
// the start and end points.
std::string emfBox(uint32_t type, const RECT& box);
std::string emfArc(uint32_t type, const RECT& box, POINT start, POINT end);
// EMR_POLYGON16, EMR_POLYLINE16, EMR_POLYBEZIER16 and the like.
std::string emfPoints16(uint32_t type, const std::vector<POINT>& points);
// EMR_STRETCHDIBITS of a 2 x 2 bitmap stretched over `destination`.
std::string emfStretchDib(const RECT& destination);

// EMR_CREATEDIBPATTERNBRUSHPT of a `side` x `side` 1-bit pattern of stripes.
std::string emfMonochromePatternBrush(uint32_t slot, int32_t side);

// EMR_CREATEPEN: a solid pen `width` logical units wide.
std::string emfCreatePen(uint32_t slot, int32_t width, COLORREF colour);
// EMR_POLYBEZIER, EMR_POLYBEZIERTO and the like, with 32-bit points.
std::string emfPoints32(uint32_t type, const std::vector<POINT>& points);
// EMR_POLYPOLYLINE or EMR_POLYPOLYGON of `figures`, 32-bit points.
std::string emfPolyPoints32(uint32_t type, const std::vector<std::vector<POINT>>& figures);
// EMR_POLYDRAW: 32-bit points, then a type (PT_MOVETO...) for each.
std::string emfPolyDraw(const std::vector<POINT>& points, const std::vector<BYTE>& types);
// The points of a circle as four Béziers from its rightmost point, as
// drawing programs write one: 13 points for EMR_POLYBEZIER.
std::vector<POINT> emfCircleBeziers(POINT centre, int32_t radius);

}  // namespace image_test
