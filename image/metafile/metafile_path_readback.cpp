/*
 * Turns a Bézier record into the straight lines GDI flattens it to. The record's points and the
 * current position are mapped to device pixels, drawn into a path bracket on a scratch memory
 * device context, flattened there and read back through closedPathOutline. The playing device
 * context is not passed in, so its path and position stay as they were.
 */
#include "image/metafile/metafile_path_readback.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "image/metafile/metafile_record.h"
#include "image/metafile/metafile_record_points.h"
#include "utility/scoped_resource.h"

namespace {

// EMR_POLYDRAW and EMR_POLYDRAW16: the point count at 24, the points from
// 28, then one type byte for each.
constexpr size_t kPolyDrawCountAt = 24;
constexpr size_t kPolyDrawPointsAt = 28;

POINT devicePoint(const DeviceMapping& mapping, double x, double y)
{
    return POINT{static_cast<LONG>(std::lround(mapping.deviceX(x, y))),
                 static_cast<LONG>(std::lround(mapping.deviceY(x, y)))};
}

// The poly-draw record's point types, as many as it holds up to `count`.
std::vector<BYTE> polyDrawTypes(const ENHMETARECORD& record, size_t count)
{
    const MetafileRecordView view{reinterpret_cast<const uint8_t*>(&record), record.nSize};
    const size_t pointBytes = record.iType == EMR_POLYDRAW16 ? 4 : 8;
    // The type bytes follow all the points the record declares, so its own count places them, not
    // `count`: 7 points put them at 28 + 7 * 4 = 56 in the 16-bit form and at 28 + 7 * 8 = 84 in
    // the other.
    const uint64_t typesAt = kPolyDrawPointsAt + uint64_t{view.U32(kPolyDrawCountAt)} * pointBytes;
    std::vector<BYTE> types;
    for (size_t i = 0; i < count && view.Has(typesAt + i, 1); ++i) {
        types.push_back(view.bytes[typesAt + i]);
    }
    return types;
}

// Adds what `record` draws to the path bracket open on `scratch`, from
// `start` where it draws on from the current position.
void addCurves(HDC scratch, const ENHMETARECORD& record, std::vector<POINT>& points, POINT start)
{
    const DWORD type = record.iType;
    if (type == EMR_POLYBEZIER || type == EMR_POLYBEZIER16) {
        PolyBezier(scratch, points.data(), static_cast<DWORD>(points.size()));
        return;
    }
    // PolyBezierTo and PolyDraw start from the current position, which a new device context has at
    // (0, 0); PolyBezier takes its start from its first point.
    MoveToEx(scratch, start.x, start.y, nullptr);
    if (type == EMR_POLYBEZIERTO || type == EMR_POLYBEZIERTO16) {
        PolyBezierTo(scratch, points.data(), static_cast<DWORD>(points.size()));
        return;
    }
    const std::vector<BYTE> types = polyDrawTypes(record, points.size());
    // The count is that of the types, which may be fewer than the points when the record ends
    // early, so neither array is read past its end.
    PolyDraw(scratch, points.data(), types.data(), static_cast<int>(types.size()));
}

}  // namespace

bool drawsCurves(DWORD type)
{
    static constexpr DWORD kTypes[] = {EMR_POLYBEZIER,   EMR_POLYBEZIER16, EMR_POLYBEZIERTO,
                                       EMR_POLYBEZIERTO16, EMR_POLYDRAW,   EMR_POLYDRAW16};
    return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

Outline flattenedCurveOutline(const ENHMETARECORD& record, const DeviceMapping& mapping, POINT position)
{
    const std::vector<std::vector<POINT>> figures = recordPointFigures(record);
    if (!drawsCurves(record.iType) || figures.empty()) {
        return Outline{};
    }
    std::vector<POINT> points;
    for (const POINT& point : figures.front()) {
        points.push_back(devicePoint(mapping, point.x, point.y));
    }
    // A new memory device context maps one logical unit to one pixel, so the mapped points go in
    // unchanged and the curve is flattened at its device size.
    const utility::ScopedMemoryDc scratch(CreateCompatibleDC(nullptr));
    if (!scratch) {
        return Outline{};
    }
    BeginPath(scratch.get());
    addCurves(scratch.get(), record, points, devicePoint(mapping, position.x, position.y));
    // FlattenPath works only on a closed path, so the bracket must end first.
    EndPath(scratch.get());
    FlattenPath(scratch.get());
    return closedPathOutline(scratch.get());
}
