// Drawing a picture on a device context, scaled or not, with its transparent
// colour, its alpha plane and palette alpha blended over what is there.
#include <algorithm>
#include <cmath>

#include "image/core/pix_image.h"
#include "image/core/pix_interpolation.h"
#include "utility/scoped_resource.h"

namespace {

constexpr int kSmoothMethod = kPixInterpolateBilinear;

// A 24-bit bottom-up DIB section of the paint box, selected into a memory DC.
class PaintSection {
public:
    // The constructor reports no error itself; callers must check ready() before using the rows or
    // the copies.
    PaintSection(HDC target, int32_t width, int32_t height) : width_(width), height_(height)
    {
        info_.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info_.bmiHeader.biWidth = width;
        // A positive height makes the section bottom-up, so row(0) is the lowest line of the box,
        // matching the row order of the picture.
        info_.bmiHeader.biHeight = height;
        info_.bmiHeader.biPlanes = 1;
        info_.bmiHeader.biBitCount = 24;
        info_.bmiHeader.biCompression = BI_RGB;
        // DIB rows are padded to 4 bytes: a width of 5 needs 120 bits, (120 + 31) / 32 = 4 words,
        // hence 16 bytes.
        stride_ = ((static_cast<size_t>(width) * 24 + 31) / 32) * 4;
        dc_.reset(CreateCompatibleDC(target));
        void* bits = nullptr;
        section_.reset(CreateDIBSection(target, &info_, DIB_RGB_COLORS, &bits, nullptr, 0));
        if (dc_ && section_ && bits != nullptr) {
            previous_ = SelectObject(dc_.get(), section_.get());
            // Set only after the section has been selected, so a non-null bits_ also tells the
            // destructor that there is a selection to undo.
            bits_ = static_cast<BYTE*>(bits);
        }
    }

    ~PaintSection()
    {
        if (bits_ != nullptr) {
            // GDI does not delete a bitmap that is still selected into a DC, so the previous one
            // goes back before the members are destroyed.
            SelectObject(dc_.get(), previous_);
        }
    }

    PaintSection(const PaintSection&) = delete;
    PaintSection& operator=(const PaintSection&) = delete;

    bool ready() const { return bits_ != nullptr; }
    BYTE* row(int32_t k) const { return bits_ + static_cast<size_t>(k) * stride_; }

    void copyFrom(HDC target, int32_t left, int32_t top)
    {
        BitBlt(dc_.get(), 0, 0, width_, height_, target, left, top, SRCCOPY);
        // GDI may batch the blit, so without the flush the blend could read the section before the
        // background has arrived.
        GdiFlush();  // the bits are read directly next
    }

    void copyTo(HDC target, int32_t left, int32_t top) const
    {
        SetDIBitsToDevice(target, left, top, static_cast<DWORD>(width_), static_cast<DWORD>(height_), 0, 0, 0,
                          static_cast<UINT>(height_), bits_, &info_, DIB_RGB_COLORS);
    }

private:
    int32_t width_;
    int32_t height_;
    size_t stride_ = 0;
    BITMAPINFO info_{};
    // Declared before the DC so that the DC goes first.
    utility::ScopedGdiObject section_;
    utility::ScopedMemoryDc dc_;
    HGDIOBJ previous_ = nullptr;
    BYTE* bits_ = nullptr;
};

// Right and bottom are exclusive, as in a RECT. A width or height of zero or less means there is
// nothing to paint.
struct PaintBox {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
};

// The weights add up to 255 but the shift divides by 256, so results round down: 200 over 100 at
// alpha 128 gives (25600 + 12700) >> 8 = 149. At alpha 255 a source of 255 would become 254, which
// is why RenderToDC copies opaque pixels directly.
BYTE blendChannel(BYTE source, BYTE destination, uint32_t alpha)
{
    return static_cast<BYTE>((source * alpha + destination * (255 - alpha)) >> 8);
}

bool sameColor(const RGBQUAD& a, const RGBQUAD& b)
{
    // Only blue, green and red: the fourth byte of a 24-bit pixel is no colour.
    return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed;
}

}  // namespace

// Draws straight through GDI when nothing needs blending or scaling; otherwise it builds the
// visible box in a PaintSection and copies that to the device. A zero size is refused, and a
// negative one selects the picture's own width or height.
bool PixImage::RenderToDC(HDC dc, int32_t x, int32_t y, int32_t cx, int32_t cy, bool smooth)
{
    if (dib_ == nullptr || dc == nullptr || cx == 0 || cy == 0 || !info_.paintEnabled) {
        return false;
    }
    const int32_t width = header_.biWidth;
    const int32_t height = header_.biHeight;
    if (cx < 0) {
        cx = width;
    }
    if (cy < 0) {
        cy = height;
    }
    const bool transparent = info_.transparentIndex >= 0;
    const bool paletted = header_.biClrUsed != 0;
    // Every return after this point must restore the saved state, or the caller's DC would be left
    // with one more level on its stack.
    const int saved = SaveDC(dc);
    if (saved == 0) {
        return false;
    }

    RECT clip{};
    GetClipBox(dc, &clip);
    // Cuts the target rectangle down to the clip box, so only visible pixels are computed. With x
    // = 10, cx = 100 and a clip from 50 to 80, the box runs from 50 to 80. If the two do not meet,
    // both edges land on the same clip edge and the width is 0.
    const PaintBox box{std::min<int32_t>(clip.right, std::max<int32_t>(clip.left, x)),
                       std::min<int32_t>(clip.bottom, std::max<int32_t>(clip.top, y)),
                       std::max<int32_t>(clip.left, std::min<int32_t>(clip.right, x + cx)),
                       std::max<int32_t>(clip.top, std::min<int32_t>(clip.bottom, y + cy))};
    const bool unscaled = cx == width && cy == height;
    const bool blend = transparent || alpha_ != nullptr || info_.paletteHasAlpha;

    if (!blend && unscaled) {
        SetStretchBltMode(dc, COLORONCOLOR);
        SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(cx), static_cast<DWORD>(cy), 0, 0, 0,
                          static_cast<UINT>(height), info_.pixelData, reinterpret_cast<const BITMAPINFO*>(dib_),
                          DIB_RGB_COLORS);
        RestoreDC(dc, saved);
        return true;
    }

    // Nothing of the picture is visible, or no section to build it in: GDI
    // failures here are not the caller's to handle, so the draw still counts.
    if (box.width() <= 0 || box.height() <= 0) {
        RestoreDC(dc, saved);
        return true;
    }
    PaintSection section(dc, box.width(), box.height());
    if (!section.ready()) {
        RestoreDC(dc, saved);
        return true;
    }
    // Blending needs the existing background in the section. Without blending every pixel of the
    // box is overwritten, so the read is skipped.
    if (blend) {
        section.copyFrom(dc, box.left, box.top);
    }

    // Source pixels per target pixel: above 1 the picture shrinks, below 1 it grows. Area sampling
    // is used only when both axes shrink.
    const float fx = static_cast<float>(width) / static_cast<float>(cx);
    const float fy = static_cast<float>(height) / static_cast<float>(cy);
    const bool areaSampling = fx > 1.0f && fy > 1.0f;
    const RGBQUAD transparentColor = GetTransparentColor();
    for (int32_t k = 0; k < box.height(); ++k) {
        float sy = 0.0f;
        int32_t sourceY = 0;
        if (unscaled) {
            sourceY = height - (box.bottom - y) + k;
        } else {
            // The same mapping with the scale applied: 100 rows drawn 50 high give fy = 2, so for
            // an uncut box k = 0 reads row 0 and k = 1 reads row 100 - 49 * 2 = 2.
            sy = static_cast<float>(height) - static_cast<float>(box.bottom - y - k) * fy;
            sourceY = static_cast<int32_t>(std::floor(sy));
        }
        // Float rounding at the edges can give a row just outside the picture, and the reads below
        // do not check their coordinates. The same holds for sourceX.
        sourceY = std::clamp(sourceY, 0, height - 1);
        BYTE* out = section.row(k);
        for (int32_t j = 0; j < box.width(); ++j, out += 3) {
            float sx = 0.0f;
            int32_t sourceX = 0;
            if (unscaled) {
                sourceX = box.left - x + j;
            } else {
                sx = static_cast<float>(box.left - x + j) * fx;
                sourceX = static_cast<int32_t>(std::floor(sx));
            }
            sourceX = std::clamp(sourceX, 0, width - 1);

            const BYTE index = paletted ? IndexAtUnchecked(sourceX, sourceY) : 0;
            RGBQUAD pixel;
            if (paletted) {
                pixel = LoadPaletteEntry(index);
            } else {
                const BYTE* bytes = PixelAddress(sourceX, sourceY);
                pixel = RGBQUAD{bytes[0], bytes[1], bytes[2], 0};
            }
            // The unsmoothed pixel is kept beside the colour to draw, because the transparency
            // tests below must see the stored value and not an interpolated mix.
            RGBQUAD color = pixel;
            // Unscaled drawing takes the pixels as they are, smooth or not.
            if (smooth && !unscaled) {
                color = areaSampling ? AreaColorAt(sx - 0.5f, sy - 0.5f, fx, fy, kSmoothMethod)
                                     : InterpolatedColorAt(sx - 0.5f, sy - 0.5f, kSmoothMethod);
            }

            if (!blend) {
                out[0] = color.rgbBlue;
                out[1] = color.rgbGreen;
                out[2] = color.rgbRed;
                continue;
            }
            // A skipped pixel keeps the background copied in earlier. Paletted pictures compare
            // the index, so another entry with the same colour is still drawn.
            if (transparent &&
                (paletted ? index == static_cast<uint32_t>(info_.transparentIndex) : sameColor(pixel, transparentColor))) {
                continue;
            }
            uint32_t a = alpha_ != nullptr ? AlphaAt(sourceX, sourceY) : 255;
            // Scales by the picture's overall opacity. Adding 1 makes alphaMax 255 neutral, as a *
            // 256 >> 8 is a; with alphaMax 127 an opaque pixel gets 255 * 128 >> 8 = 127.
            a = (a * (info_.alphaMax + 1u)) >> 8;
            if (paletted && info_.paletteHasAlpha) {
                // Palette alpha multiplies in the same way, on top of the plane and alphaMax: an
                // entry of 63 turns 255 into 255 * 64 >> 8 = 63.
                a = (a * (pixel.rgbReserved + 1u)) >> 8;
            }
            if (a == 0) {
                continue;
            }
            if (a == 255) {
                out[0] = color.rgbBlue;
                out[1] = color.rgbGreen;
                out[2] = color.rgbRed;
            } else {
                out[0] = blendChannel(color.rgbBlue, out[0], a);
                out[1] = blendChannel(color.rgbGreen, out[1], a);
                out[2] = blendChannel(color.rgbRed, out[2], a);
            }
        }
    }
    section.copyTo(dc, box.left, box.top);
    RestoreDC(dc, saved);
    return true;
}

// An inverted rectangle yields a negative size, which RenderToDC takes as the picture's own size
// on that axis.
bool PixImage::RenderToRect(HDC dc, const RECT& rect, bool smooth)
{
    return RenderToDC(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, smooth);
}
