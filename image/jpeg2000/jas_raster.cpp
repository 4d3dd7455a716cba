/*
 * Adds components to a raster, which owns their sample planes, and finds how many bits a maximum
 * value needs.
 */
#include "image/jpeg2000/jas_raster.h"

int32_t* JasRaster::AddComponent(int32_t width, int32_t height, uint32_t precision, bool headerOnly)
{
    JasComponent component;
    component.width = width;
    component.height = height;
    component.precision = precision;
    int32_t* samples = nullptr;
    if (!headerOnly) {
        planes.emplace_back(new int32_t[static_cast<size_t>(width) * static_cast<size_t>(height)]);
        samples = planes.back().get();
        component.samples = samples;
    }
    components.push_back(component);
    return samples;
}

uint32_t jasPrecisionFor(uint32_t maxValue)
{
    uint32_t bits = 1;
    // Testing bits first avoids a shift by 32, which is undefined. 255 gives 8 and 256 gives 9.
    while (bits < 32 && (maxValue >> bits) != 0) {
        ++bits;
    }
    return bits;
}
