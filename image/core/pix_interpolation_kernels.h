#pragma once

#include <cstdint>

// The weight function and tap reach of each kernel method of
// PixImage::InterpolatedColorAt (methods 3 to 18).
namespace pix_kernels {

using WeightFunction = float (*)(float);

// Null for the methods that are no kernel (nearest, bilinear, unknown numbers).
WeightFunction weightFor(int method);

// Taps on each side of the sample point: columns x0 - (reach - 1) .. x0 + reach.
int32_t reachOf(int method);

}  // namespace pix_kernels
