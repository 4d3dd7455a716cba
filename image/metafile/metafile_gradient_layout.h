#pragma once

#include <cstddef>
#include <cstdint>

#include "image/metafile/metafile_record.h"

// EMR_GRADIENTFILL as the player reads it: after the type, the size and the
// bounds, the vertex count, the shape count and the mode; then the 16-byte
// vertices (x and y first, then the colour); then each shape's corners as
// indexes into the vertices: three for a triangle, two opposite corners for
// a rectangle. A mode GDI does not know draws nothing (as measured under
// Wine): its shapes have no corners, and none of them is read. The one
// reader of this layout, for the record checks, the points of the reach
// guard and the charges alike.
struct GradientLayout {
    static constexpr size_t kVerticesAt = 36;
    static constexpr uint64_t kVertexBytes = 16;

    uint64_t vertices = 0;
    uint64_t shapes = 0;
    uint64_t corners = 0;
    bool triangles = false;

    // Whether GDI draws the record's shapes at all.
    bool drawn() const { return corners != 0; }
    uint64_t shapesAt() const { return kVerticesAt + vertices * kVertexBytes; }
    // Where corner `corner` of shape `shape` names its vertex.
    uint64_t cornerAt(uint64_t shape, uint64_t corner) const { return shapesAt() + (shape * corners + corner) * 4; }
};

// The layout `view` (an EMR_GRADIENTFILL) states; its counts as they stand,
// whether the record holds them or not.
GradientLayout gradientLayout(const MetafileRecordView& view);
