/*
 * Turns a gradient record's counts and mode into the layout that callers compute byte offsets
 * from.
 */
#include "image/metafile/metafile_gradient_layout.h"

#include <windows.h>

namespace {

constexpr size_t kVertexCountAt = 24;
constexpr size_t kShapeCountAt = 28;
constexpr size_t kModeAt = 32;

}  // namespace

GradientLayout gradientLayout(const MetafileRecordView& view)
{
    GradientLayout layout;
    layout.vertices = view.U32(kVertexCountAt);
    layout.shapes = view.U32(kShapeCountAt);
    switch (view.U32(kModeAt)) {
    case GRADIENT_FILL_TRIANGLE:
        layout.corners = 3;
        layout.triangles = true;
        break;
    case GRADIENT_FILL_RECT_H:
    case GRADIENT_FILL_RECT_V:
        layout.corners = 2;
        break;
    // Corners keep their default of 0, so drawn() is false and the weight comes out as 0.
    default:
        break;
    }
    return layout;
}
