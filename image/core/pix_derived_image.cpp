/*
 * Prepares a transformation's result image and paces its row loop.
 */
#include "image/core/pix_derived_image.h"

#include "image/core/pix_image.h"

namespace pix_derived {

bool createLike(const PixImage& source, PixImage& result, int32_t width, int32_t height, uint32_t bits)
{
    // AdoptInfoBlock does nothing once a DIB exists, so it has to precede Create.
    result.AdoptInfoBlock(source);
    if (result.Create(width, height, bits, source.TypeId()) == nullptr) {
        return false;
    }
    if (source.PaletteAddress() != nullptr && result.PaletteAddress() != nullptr) {
        result.SetPaletteFromQuads(source.PaletteAddress(), source.PaletteSize());
    }
    return true;
}

bool continueRows(ImageInfoBlock& info, int32_t rowsDone, int32_t rows)
{
    // The 64-bit product keeps rowsDone * 100 from overflowing; 50 of 200 rows gives 25.
    info.progress = rows > 0 ? static_cast<int32_t>((static_cast<int64_t>(rowsDone) * 100) / rows) : 0;
    return info.escapeCode == 0;
}

}  // namespace pix_derived
