#include "image/metafile/metafile_gradient_weight.h"

#include <algorithm>

#include "image/metafile/metafile_record.h"

namespace {

// After the bounds: the vertex count, the shape count and the mode; then the
// 16-byte vertices (x and y first), then each shape's vertex indexes.
constexpr size_t kVertexCountAt = 24;
constexpr size_t kShapeCountAt = 28;
constexpr size_t kModeAt = 32;
constexpr size_t kVerticesAt = 36;
constexpr uint64_t kVertexBytes = 16;

}  // namespace

double gradientDevicePixels(const ENHMETARECORD& record, const DeviceMapping& mapping, const RECT& area)
{
    const MetafileRecordView view{reinterpret_cast<const uint8_t*>(&record), record.nSize};
    if (record.iType != EMR_GRADIENTFILL) {
        return 0;
    }
    const uint64_t vertices = view.U32(kVertexCountAt);
    const uint64_t shapes = view.U32(kShapeCountAt);
    const uint64_t corners = view.U32(kModeAt) == GRADIENT_FILL_TRIANGLE ? 3 : 2;
    const uint64_t shapesAt = kVerticesAt + vertices * kVertexBytes;
    double pixels = 0;
    for (uint64_t shape = 0; shape < shapes && view.Has(shapesAt + (shape + 1) * corners * 4, 0); ++shape) {
        double left = area.right, right = area.left, top = area.bottom, bottom = area.top;
        for (uint64_t corner = 0; corner < corners; ++corner) {
            const uint64_t index = view.U32(static_cast<size_t>(shapesAt + (shape * corners + corner) * 4));
            const uint64_t at = kVerticesAt + index * kVertexBytes;
            if (index >= vertices || !view.Has(at, 8)) {
                continue;
            }
            const double x = static_cast<int32_t>(view.U32(static_cast<size_t>(at)));
            const double y = static_cast<int32_t>(view.U32(static_cast<size_t>(at + 4)));
            const double deviceX = mapping.deviceX(x, y);
            const double deviceY = mapping.deviceY(x, y);
            left = std::min(left, deviceX);
            right = std::max(right, deviceX);
            top = std::min(top, deviceY);
            bottom = std::max(bottom, deviceY);
        }
        const double width = std::min<double>(right, area.right) - std::max<double>(left, area.left);
        const double height = std::min<double>(bottom, area.bottom) - std::max<double>(top, area.top);
        if (width > 0 && height > 0) {
            pixels += width * height;
        }
    }
    return pixels;
}
