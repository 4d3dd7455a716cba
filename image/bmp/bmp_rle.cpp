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

// Where RLE writes: a row and a byte column over the pixel data.
class RleCanvas {
public:
    RleCanvas(BYTE* pixels, size_t size, size_t stride) : pixels_(pixels), size_(size), stride_(stride) {}

    BYTE* At() const
    {
        if (row < 0 || column < 0) {
            return nullptr;
        }
        const uint64_t offset = static_cast<uint64_t>(row) * stride_ + static_cast<uint64_t>(column);
        return offset < size_ ? pixels_ + offset : nullptr;
    }

    int64_t row = 0;
    int64_t column = 0;

private:
    BYTE* pixels_;
    size_t size_;
    size_t stride_;
};

// 8-bit pixels: one byte each.
class Rle8Writer {
public:
    explicit Rle8Writer(RleCanvas& canvas) : canvas_(canvas) {}

    void Put(BYTE index)
    {
        if (BYTE* target = canvas_.At()) {
            *target = index;
        }
        ++canvas_.column;
    }
    static BYTE RunPixel(int colour, int) { return static_cast<BYTE>(colour); }
    static constexpr int kPixelsPerByte = 1;
    static bool LiteralPadded(int pixels) { return (pixels & 1) != 0; }
    void EndOfLine() { canvas_.column = 0; }
    void Delta(int dx) { canvas_.column += dx; }

private:
    RleCanvas& canvas_;
};

// 4-bit pixels: two a byte, high half first; the column counts bytes.
class Rle4Writer {
public:
    explicit Rle4Writer(RleCanvas& canvas) : canvas_(canvas) {}

    void Put(BYTE nibble)
    {
        BYTE* target = canvas_.At();
        if (!half_) {
            if (target != nullptr) {
                *target = static_cast<BYTE>(nibble << 4);
            }
        } else {
            if (target != nullptr) {
                *target = static_cast<BYTE>(*target | nibble);
            }
            ++canvas_.column;
        }
        half_ = !half_;
    }
    static BYTE RunPixel(int colour, int i) { return static_cast<BYTE>(i % 2 == 0 ? colour >> 4 : colour & 0x0F); }
    static constexpr int kPixelsPerByte = 2;
    static bool LiteralPadded(int pixels) { return ((pixels - 1) & 2) == 0; }
    void EndOfLine()
    {
        canvas_.column = 0;
        half_ = false;
    }
    void Delta(int dx) { canvas_.column += dx / 2; }

private:
    RleCanvas& canvas_;
    bool half_ = false;
};

template <class Writer>
void decodeRle(PixFile& stream, RleCanvas& canvas, Writer& writer)
{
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
                writer.Put(Writer::RunPixel(colour, i));
            }
            continue;
        }
        const int escape = stream.GetByte();
        if (escape < 0 || escape == kEndOfBitmap) {
            return;
        }
        if (escape == kEndOfLine) {
            ++canvas.row;
            writer.EndOfLine();
        } else if (escape == kDelta) {
            const int dx = stream.GetByte();
            const int dy = stream.GetByte();
            if (dx < 0 || dy < 0) {
                return;
            }
            canvas.row += dy;
            writer.Delta(dx);
        } else {
            // Literal pixels, packed in bytes as the writer stores them.
            int value = 0;
            for (int i = 0; i < escape; ++i) {
                if (i % Writer::kPixelsPerByte == 0 && (value = stream.GetByte()) < 0) {
                    return;
                }
                writer.Put(Writer::RunPixel(value, i));
            }
            // The literal bytes are padded to an even count.
            if (Writer::LiteralPadded(escape) && stream.GetByte() < 0) {
                return;
            }
        }
    }
}

}  // namespace

void PixImageBMP::DecodeRle8(PixFile& stream)
{
    std::memset(info_.pixelData, 0, header_.biSizeImage);
    RleCanvas canvas(info_.pixelData, header_.biSizeImage, info_.rowStride);
    Rle8Writer writer(canvas);
    decodeRle(stream, canvas, writer);
}

void PixImageBMP::DecodeRle4(PixFile& stream)
{
    std::memset(info_.pixelData, 0, header_.biSizeImage);
    RleCanvas canvas(info_.pixelData, header_.biSizeImage, info_.rowStride);
    Rle4Writer writer(canvas);
    decodeRle(stream, canvas, writer);
}
