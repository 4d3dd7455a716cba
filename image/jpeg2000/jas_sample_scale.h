/*
 * Turns a component's samples into bytes: signed values are lifted to start at 0, clamped to the
 * precision's range, then shifted down.
 */
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "image/jpeg2000/jas_raster.h"

// Samples as unsigned values of the component's precision, shifted down to
// at most 8 bits.
struct JasSampleScale {
    // Half the range for a signed component: at 8 bits 128 is added, so -128 becomes 0.
    int32_t offset;
    int32_t largest;
    uint32_t shift;

    JasSampleScale(const JasComponent& component, uint32_t shiftBits)
        : offset(component.isSigned ? 1 << (std::min(component.precision, 31u) - 1) : 0),
          largest(component.precision >= 31 ? INT32_MAX : (1 << component.precision) - 1),
          shift(shiftBits)
    {
    }
    int32_t Unsigned(int32_t sample) const { return sample + offset; }
    BYTE Byte(int32_t unsignedValue) const
    {
        // Clamping comes before the shift: at 12 bits with a shift of 4, 5000 becomes 4095, then
        // 255.
        return static_cast<BYTE>(std::min(std::clamp(unsignedValue, 0, largest) >> shift, 255));
    }
    BYTE operator()(int32_t sample) const { return Byte(Unsigned(sample)); }
};
