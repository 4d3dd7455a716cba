/*
 * Finds, for each picture pixel, the sample of a coarser component that covers it, by way of
 * positions on the shared reference grid. Columns are mapped once at construction, rows at each
 * call. Both components are held by reference and must outlive the object.
 */
#include "image/jpeg2000/jas_component_on_grid.h"

#include <algorithm>

#include "image/jpeg2000/jas_raster.h"

namespace {

// The component's index along one axis for the picture's index there.
int32_t sampleIndexOnAxis(int32_t pictureIndex, uint32_t gridStart, uint32_t gridStep, uint32_t start, uint32_t step,
                          int32_t count)
{
    // Widened first, as a 32-bit product could wrap. With a grid step of 1, a component step of 2
    // and both starts 0, picture index 5 gives sample 2. The component's step must not be zero.
    const uint64_t reference = (static_cast<uint64_t>(gridStart) + static_cast<uint64_t>(pictureIndex)) * gridStep;
    const int64_t index = static_cast<int64_t>(reference / step) - static_cast<int64_t>(start);
    // Indices off either end take the edge sample; count must be at least 1.
    return static_cast<int32_t>(std::clamp<int64_t>(index, 0, count - 1));
}

}  // namespace

JasComponentOnGrid::JasComponentOnGrid(const JasComponent& component, const JasComponent& grid)
    : component_(component), grid_(grid)
{
    // Leaves columns_ empty, which tells Row to return a pointer straight into the samples.
    if (component.width == grid.width && component.height == grid.height) {
        return;
    }
    columns_.resize(static_cast<size_t>(grid.width));
    for (int32_t x = 0; x < grid.width; ++x) {
        columns_[static_cast<size_t>(x)] =
            sampleIndexOnAxis(x, grid.left, grid.stepX, component.left, component.stepX, component.width);
    }
    row_.resize(static_cast<size_t>(grid.width));
}

const int32_t* JasComponentOnGrid::Row(int32_t y)
{
    if (columns_.empty()) {
        return component_.samples + static_cast<size_t>(y) * static_cast<size_t>(component_.width);
    }
    const int32_t sourceRow =
        sampleIndexOnAxis(y, grid_.top, grid_.stepY, component_.top, component_.stepY, component_.height);
    const int32_t* source = component_.samples + static_cast<size_t>(sourceRow) * static_cast<size_t>(component_.width);
    for (size_t x = 0; x < columns_.size(); ++x) {
        row_[x] = source[columns_[x]];
    }
    return row_.data();
}
