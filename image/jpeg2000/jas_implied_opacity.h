#pragma once

#include <openjpeg-2.5/openjpeg.h>

#include <cstdint>

#include "image/jpeg2000/jas_format_readers.h"

constexpr uint32_t kJasGreyComponents = 1;
constexpr uint32_t kJasColourComponents = 3;

// The colour components of the colour space a JP2 file states, for the
// spaces whose pictures are drawn as they are meant; 0 for any other (e-YCC,
// CMYK, an ICC profile or none).
inline uint32_t jasStatedColourComponents(const opj_image_t& image)
{
    switch (image.color_space) {
    case OPJ_CLRSPC_GRAY:
        return kJasGreyComponents;
    case OPJ_CLRSPC_SRGB:
    case OPJ_CLRSPC_SYCC:
        return kJasColourComponents;
    default:
        return 0;
    }
}

// Whether the last component of a decoded picture whose file names no
// channel opacity is its plain opacity all the same: the one component past
// the colour components of the colour space a JP2 file states, as the
// programs that write RGBA and grey-with-alpha pictures without channel
// definitions mean it. A bare code stream states no colour space: two
// components are taken for grey, four for colour.
inline bool jasLastComponentIsImpliedOpacity(const opj_image_t& image, JasFormat format)
{
    if (format == JasFormat::CodeStream) {
        return image.numcomps == kJasGreyComponents + 1 || image.numcomps == kJasColourComponents + 1;
    }
    const uint32_t colour = jasStatedColourComponents(image);
    return colour != 0 && image.numcomps == colour + 1;
}
