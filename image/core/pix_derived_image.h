#pragma once

#include <cstdint>

class PixImage;
struct ImageInfoBlock;

// Shared steps of the transformations, which build their result in a
// separate image and move it into place only when it is complete.
namespace pix_derived {

// Gives an empty `result` the settings of `source`, a new DIB of the given
// size and depth and as much of the source's palette as fits. False when the
// DIB cannot be created; result's lastError then says why.
bool createLike(const PixImage& source, PixImage& result, int32_t width, int32_t height, uint32_t bits);

// Called at the start of each row of a long loop: records the progress and
// answers false once the caller has asked the loop to stop (escapeCode).
bool continueRows(ImageInfoBlock& info, int32_t rowsDone, int32_t rows);

}  // namespace pix_derived
