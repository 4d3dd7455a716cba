/*
 * Turns a bottom-up row number into an address in the image's pixel data and remembers both.
 */
#include "image/core/image_row_cursor.h"

#include "image/core/pix_image.h"

// The address is read once here; a DIB created later is picked up only by the next accepted
// SeekRow.
ImageRowCursor::ImageRowCursor(PixImage& image)
    : image_(image), rowPointer_(image.HasDib() ? image.Info().pixelData : nullptr)
{
}

void ImageRowCursor::SeekRow(int32_t row)
{
    if (!image_.HasDib() || row < 0 || row > image_.Height()) {
        return;
    }
    row_ = row;
    rowPointer_ = image_.Info().pixelData + static_cast<size_t>(row) * image_.Info().rowStride;
}

BYTE* ImageRowCursor::SeekRowPointer(int32_t row)
{
    SeekRow(row);
    return rowPointer_;
}
