/*
 * Reads the path closed on a device context in device pixels, either counted as it stands or
 * flattened into lines. Both ways save the context's state, then reset its mapping, because
 * GetPath hands points back in logical units and only an identity mapping makes those device
 * pixels. Flattening goes ahead only once the count finds every point within range, and the saved
 * state is restored on the way out.
 */
#include "image/metafile/metafile_device_path.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "image/metafile/metafile_device_mapping.h"

namespace {

// While it lives, `dc`'s state is a saved copy; the state saved is restored
// when it goes.
class SavedDeviceContextState {
public:
    explicit SavedDeviceContextState(HDC dc) : dc_(dc), level_(SaveDC(dc)) {}
    ~SavedDeviceContextState()
    {
        if (level_ != 0) {
            RestoreDC(dc_, level_);
        }
    }
    // A second copy would restore the same saved level twice.
    SavedDeviceContextState(const SavedDeviceContextState&) = delete;
    SavedDeviceContextState& operator=(const SavedDeviceContextState&) = delete;

    bool saved() const { return level_ != 0; }

private:
    HDC dc_;
    int level_;
};

// Logical units made device pixels: no world transform, no window-to-viewport
// mapping.
void mapLogicalToDevice(HDC dc)
{
    // ModifyWorldTransform fails outside advanced graphics mode, so this has to come first.
    SetGraphicsMode(dc, GM_ADVANCED);
    ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
}

bool withinRange(const POINT& point)
{
    return std::fabs(static_cast<double>(point.x)) < kPathMostDeviceCoordinate &&
           std::fabs(static_cast<double>(point.y)) < kPathMostDeviceCoordinate;
}

constexpr double kMostSegmentsPerCurve = 256.0;

// The points GDI holds for the path on `dc` as the mapping stands, with
// their kinds (PT_MOVETO, PT_LINETO, PT_BEZIERTO, maybe PT_CLOSEFIGURE).
struct HeldPath {
    std::vector<POINT> points;
    std::vector<BYTE> kinds;
};

HeldPath heldPath(HDC dc)
{
    HeldPath path;
    const int count = GetPath(dc, nullptr, nullptr, 0);
    if (count <= 0) {
        return path;
    }
    path.points.resize(static_cast<size_t>(count));
    path.kinds.resize(static_cast<size_t>(count));
    const int read = GetPath(dc, path.points.data(), path.kinds.data(), count);
    // A failed read returns -1, which becomes an empty path; both arrays keep the same length.
    path.points.resize(static_cast<size_t>(std::max(read, 0)));
    path.kinds.resize(path.points.size());
    return path;
}

DevicePathCount countHeldPath(const HeldPath& path)
{
    DevicePathCount count;
    // An empty path stays within range, unlike the default count returned when the state cannot be
    // saved.
    count.withinRange = true;
    for (size_t i = 0; i < path.points.size(); ++i) {
        const POINT& point = path.points[i];
        count.withinRange = count.withinRange && withinRange(point);
        // The close flag is combined with the kind of a figure's last point, so it is masked off
        // before comparing.
        const BYTE kind = path.kinds[i] & ~PT_CLOSEFIGURE;
        if (kind == PT_MOVETO || count.chords.figures.empty()) {
            count.chords.figures.emplace_back();
        }
        OutlineFigure& figure = count.chords.figures.back();
        figure.closed = figure.closed || (path.kinds[i] & PT_CLOSEFIGURE) != 0;
        // A Bézier's three points: two control points, then its end.
        if (kind == PT_BEZIERTO && i + 2 < path.points.size() && i > 0) {
            // The box starts at i - 1, the point the curve leaves from, which is the first of its
            // four control points.
            DeviceBox box;
            for (size_t j = i - 1; j <= i + 2; ++j) {
                box.add(path.points[j].x, path.points[j].y);
            }
            count.flattenedPoints += mostSegmentsOfCurve(std::max(box.right - box.left, box.bottom - box.top));
            count.curved = true;
            for (size_t j = i; j <= i + 2; ++j) {
                count.withinRange = count.withinRange && withinRange(path.points[j]);
            }
            figure.closed = figure.closed || (path.kinds[i + 2] & PT_CLOSEFIGURE) != 0;
            figure.points.push_back(path.points[i + 2]);
            // With the loop's own step, this passes all three points of the curve.
            i += 2;
            continue;
        }
        count.flattenedPoints += 1;
        figure.points.push_back(point);
    }
    return count;
}

}  // namespace

// A span of 1,024 gives 4 * 32 + 8 = 136; the cap of 256 is reached at 3,844. A negative span
// counts as 0.
double mostSegmentsOfCurve(double span)
{
    return std::min(kMostSegmentsPerCurve, 4.0 * std::sqrt(std::max(span, 0.0)) + 8.0);
}

DevicePathCount countDevicePath(HDC dc)
{
    const SavedDeviceContextState state(dc);
    if (!state.saved()) {
        return DevicePathCount{};
    }
    mapLogicalToDevice(dc);
    return countHeldPath(heldPath(dc));
}

std::optional<Outline> flattenedDevicePath(HDC dc)
{
    const SavedDeviceContextState state(dc);
    if (!state.saved()) {
        return std::nullopt;
    }
    mapLogicalToDevice(dc);
    if (!countHeldPath(heldPath(dc)).withinRange) {
        return std::nullopt;
    }
    // This replaces the context's current path with its flattened form; the outline is read before
    // the destructor of `state` brings the curves back.
    FlattenPath(dc);
    return closedPathOutline(dc);
}
