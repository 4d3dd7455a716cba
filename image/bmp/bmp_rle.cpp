// Run-length encoded bitmaps. Rows count from the bottom; a run or a delta
// may point anywhere, so every byte is checked against the end of the pixel
// data before it is written, and the stream's end ends the picture.
#include <cstring>

#include "image/bmp/pix_image_bmp.h"
#include "image/stream/pix_file.h"

namespace {

constexpr int kEndOfLine = 0;
constexpr int kEndOfBitmap = 1;
constexpr int kDelta = 2;

// The pixel data as RLE sees it: a row and a byte column, and the bytes that
// may be written.
class RleCanvas {
public:
    RleCanvas(BYTE* pixels, size_t size, size_t stride) : pixels_(pixels), size_(size), stride_(stride) {}

    BYTE* At(int64_t row, int64_t column) const
    {
        if (row < 0 || column < 0) {
            return nullptr;
        }
        const uint64_t offset = static_cast<uint64_t>(row) * stride_ + static_cast<uint64_t>(column);
        return offset < size_ ? pixels_ + offset : nullptr;
    }

private:
    BYTE* pixels_;
    size_t size_;
    size_t stride_;
};

// Writes one 4-bit pixel: the first of a byte clears the low half.
void putNibble(const RleCanvas& canvas, int64_t row, int64_t& column, bool& half, BYTE nibble)
{
    BYTE* target = canvas.At(row, column);
    if (!half) {
        if (target != nullptr) {
            *target = static_cast<BYTE>(nibble << 4);
        }
    } else {
        if (target != nullptr) {
            *target = static_cast<BYTE>(*target | nibble);
        }
        ++column;
    }
    half = !half;
}

}  // namespace

void PixImageBMP::DecodeRle8(PixFile& stream)
{
    std::memset(info_.pixelData, 0, header_.biSizeImage);
    const RleCanvas canvas(info_.pixelData, header_.biSizeImage, info_.rowStride);
    int64_t row = 0;
    int64_t column = 0;
    for (;;) {
        const int count = stream.GetByte();
        if (count < 0) {
            return;
        }
        if (count > 0) {
            const int colour = stream.GetByte();
            if (colour < 0) {
                return;
            }
            for (int i = 0; i < count; ++i, ++column) {
                if (BYTE* target = canvas.At(row, column)) {
                    *target = static_cast<BYTE>(colour);
                }
            }
            continue;
        }
        const int escape = stream.GetByte();
        if (escape < 0 || escape == kEndOfBitmap) {
            return;
        }
        if (escape == kEndOfLine) {
            ++row;
            column = 0;
        } else if (escape == kDelta) {
            const int dx = stream.GetByte();
            const int dy = stream.GetByte();
            if (dx < 0 || dy < 0) {
                return;
            }
            column += dx;
            row += dy;
        } else {
            for (int i = 0; i < escape; ++i, ++column) {
                const int value = stream.GetByte();
                if (value < 0) {
                    return;
                }
                if (BYTE* target = canvas.At(row, column)) {
                    *target = static_cast<BYTE>(value);
                }
            }
            if ((escape & 1) != 0 && stream.GetByte() < 0) {
                return;
            }
        }
    }
}

void PixImageBMP::DecodeRle4(PixFile& stream)
{
    std::memset(info_.pixelData, 0, header_.biSizeImage);
    const RleCanvas canvas(info_.pixelData, header_.biSizeImage, info_.rowStride);
    int64_t row = 0;
    int64_t column = 0;
    bool half = false;
    for (;;) {
        const int count = stream.GetByte();
        if (count < 0) {
            return;
        }
        if (count > 0) {
            const int colour = stream.GetByte();
            if (colour < 0) {
                return;
            }
            for (int i = 0; i < count; ++i) {
                const BYTE nibble = static_cast<BYTE>((i % 2 == 0) ? (colour >> 4) : (colour & 0x0F));
                putNibble(canvas, row, column, half, nibble);
            }
            continue;
        }
        const int escape = stream.GetByte();
        if (escape < 0 || escape == kEndOfBitmap) {
            return;
        }
        if (escape == kEndOfLine) {
            ++row;
            column = 0;
            half = false;
        } else if (escape == kDelta) {
            const int dx = stream.GetByte();
            const int dy = stream.GetByte();
            if (dx < 0 || dy < 0) {
                return;
            }
            row += dy;
            column += dx / 2;
        } else {
            int value = stream.GetByte();
            for (int i = 0; i < escape; ++i) {
                if (value < 0) {
                    return;
                }
                const BYTE nibble = static_cast<BYTE>((i % 2 == 0) ? (value >> 4) : (value & 0x0F));
                putNibble(canvas, row, column, half, nibble);
                if (i % 2 == 1 && i != escape - 1) {
                    value = stream.GetByte();
                }
            }
            // The literal bytes are padded to an even count.
            if (((escape - 1) & 2) == 0 && stream.GetByte() < 0) {
                return;
            }
        }
    }
}
