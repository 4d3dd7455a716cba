#include "image/psd/psd_merged_picture.h"

#include <algorithm>

#include "image/core/pix_image.h"

void psd_write_merged_picture(const psd_reader& reader, PixImage& image, bool withAlpha)
{
    const psd_argb* merged = reader.merged;
    if (merged == nullptr) {
        return;
    }
    const int32_t width = reader.width;
    const int32_t height = reader.height;
    const int32_t columns = std::min(width, image.Width());
    for (int32_t r = 0; r < height; ++r, merged += width) {
        const int32_t y = height - 1 - r;
        BYTE* row = image.RowAddress(y);
        if (row != nullptr) {
            for (int32_t x = 0; x < columns; ++x) {
                const psd_argb value = merged[x];
                row[3 * x] = static_cast<BYTE>(value);
                row[3 * x + 1] = static_cast<BYTE>(value >> 8);
                row[3 * x + 2] = static_cast<BYTE>(value >> 16);
            }
        }
        BYTE* alphaRow = withAlpha ? image.AlphaAddress(0, y) : nullptr;
        if (alphaRow != nullptr) {
            for (int32_t x = 0; x < width; ++x) {
                alphaRow[x] = static_cast<BYTE>(merged[x] >> 24);
            }
        }
    }
}
