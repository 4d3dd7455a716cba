/*
 * Sorts a raster's components into colour and opacity roles and turns down sets that cannot be
 * drawn as one picture. Each function settles the roles first, then checks the other components
 * against the one that sets the grid. The layouts hold pointers into raster.components, so the
 * raster must outlive them and its vector must not be resized meanwhile.
 */
#include "image/jpeg2000/jas_colour_layout.h"

#include <algorithm>
#include <vector>

#include "image/jpeg2000/jas_raster.h"

namespace {

bool sameSize(const JasComponent& a, const JasComponent& b)
{
    return a.width == b.width && a.height == b.height;
}

// A step is the spacing of samples, so the smaller is the finer. Both axes must hold: steps of 1 x
// 2 against 2 x 1 fail either way round.
bool atLeastAsFine(const JasComponent& grid, const JasComponent& other)
{
    return grid.stepX <= other.stepX && grid.stepY <= other.stepY;
}

// A component of the picture's size is read in place, a coarser one spread
// over the picture's grid.
bool readableOnGrid(const JasComponent& grid, const JasComponent& other)
{
    return sameSize(other, grid) || atLeastAsFine(grid, other);
}

}  // namespace

std::optional<JasColourLayout> jasColourLayout(const JasRaster& raster)
{
    const std::vector<JasComponent>& components = raster.components;
    if (components.size() != 3 && components.size() != 4) {
        return std::nullopt;
    }
    JasColourLayout layout;
    size_t colourCount = 0;
    for (const JasComponent& component : components) {
        if (!component.opacity) {
            // A fourth component without opacity ends here, before it could be written past the
            // array's three places.
            if (colourCount == layout.colour.size()) {
                return std::nullopt;
            }
            layout.colour[colourCount++] = &component;
        } else if (layout.alpha == nullptr) {
            layout.alpha = &component;
        } else {
            return std::nullopt;
        }
    }
    // Catches three components of which one is opacity, which leaves only two for colour.
    if (colourCount != layout.colour.size()) {
        return std::nullopt;
    }
    const JasComponent& first = *layout.colour[0];
    const auto samePrecision = [&](const JasComponent* c) { return c->precision == first.precision; };
    if (!std::all_of(layout.colour.begin(), layout.colour.end(), samePrecision)) {
        return std::nullopt;
    }
    layout.even = std::all_of(layout.colour.begin(), layout.colour.end(),
                              [&](const JasComponent* c) { return sameSize(*c, first); });
    const auto readable = [&](const JasComponent& c) { return readableOnGrid(first, c); };
    // The opacity is tested here too, so one finer than the first colour component, and of another
    // size, refuses the whole layout.
    if (!std::all_of(components.begin(), components.end(), readable)) {
        return std::nullopt;
    }
    return layout;
}

std::optional<JasGreyLayout> jasGreyLayout(const JasRaster& raster)
{
    const std::vector<JasComponent>& components = raster.components;
    // The size is tested first, as the indexing relies on it; equal flags mean both components are
    // opacity or neither is.
    if (components.size() != 2 || components[0].opacity == components[1].opacity) {
        return std::nullopt;
    }
    const bool opacityFirst = components[0].opacity;
    const JasGreyLayout layout{&components[opacityFirst ? 1 : 0], &components[opacityFirst ? 0 : 1]};
    if (!readableOnGrid(*layout.grey, *layout.alpha)) {
        return std::nullopt;
    }
    return layout;
}
