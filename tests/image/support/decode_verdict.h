#pragma once

#include <cstdint>
#include <string>

class PixImage;

namespace image_test {

// Decodes `bytes` as `typeId` into `image` and expects a table row's verdict:
// a picture when `refusal` is null, else the decode refused with exactly
// `refusal` and no picture left. The row is named by the caller's
// SCOPED_TRACE. Returns whether it decoded.
bool expectDecodeVerdict(PixImage& image, const std::string& bytes, uint32_t typeId, const char* refusal);

}  // namespace image_test
