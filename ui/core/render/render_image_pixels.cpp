/*
 * Works on decoded pixels between loading and painting: computes display sizes, resamples, rounds
 * corners, and builds and frees the bitmap record. Resizing and rounding expect straight alpha
 * with four bytes per pixel, red first. CreateImageRecord ends that stage by premultiplying into a
 * 32-bit DIB, so it has to come last. FreeImageRecord releases what the record holds.
 */
#include "ui/core/render/render_image_pixels.h"

#include <cmath>
#include <cstring>

#include "ui/core/render/ui_render.h"

namespace SkinUI {

namespace {

// Larger images are refused before any allocation.
constexpr int kMaxImageSide = 16384;

// Maps the centre of a target pixel back to the source, in whole numbers. Shrinking 4 pixels to 2
// picks 1 and 3; growing 2 to 3 picks 0, 1 and 1. The 64-bit product cannot overflow for the sides
// allowed here.
int NearestSource(int target, int targetLength, int sourceLength)
{
    const long long index = (2LL * target + 1) * sourceLength / (2LL * targetLength);
    return index >= sourceLength ? sourceLength - 1 : static_cast<int>(index);
}

}  // namespace

bool DisplayScaledSize(int width, int height, bool fromEnlargedSet, float factor, int* scaledWidth,
                       int* scaledHeight)
{
    float by = 0.0f;
    if (fromEnlargedSet) {
        // Enlarged images are twice the plain size, so 1.5 divided by 2 gives the 0.75 below. The
        // float comparison is exact because 1.5 has an exact binary form.
        if (factor != 1.5f) {
            return false;
        }
        by = 0.75f;
    } else {
        // Written as a negation so that a NaN factor is refused as well.
        if (!(factor > 1.0f)) {
            return false;
        }
        by = factor;
    }
    *scaledWidth = static_cast<int>(static_cast<float>(width) * by);
    *scaledHeight = static_cast<int>(static_cast<float>(height) * by);
    // Truncation can bring a side of one pixel down to 0 at three quarters; ResizeRgbaNearest
    // refuses that size and leaves its output alone.
    return true;
}

bool ResizeRgbaNearest(const RgbaImage& from, int width, int height, RgbaImage* to)
{
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide || from.width <= 0 ||
        from.height <= 0) {
        return false;
    }
    // Built apart from the output because the loader passes the same image as source and target. A
    // refused size likewise leaves the target untouched.
    RgbaImage result;
    result.width = width;
    result.height = height;
    result.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    BYTE* out = result.pixels.data();
    for (int y = 0; y < height; ++y) {
        const BYTE* row = from.pixels.data() + static_cast<size_t>(NearestSource(y, height, from.height)) *
                                                   static_cast<size_t>(from.width) * 4;
        for (int x = 0; x < width; ++x) {
            std::memcpy(out, row + static_cast<size_t>(NearestSource(x, width, from.width)) * 4, 4);
            out += 4;
        }
    }
    *to = std::move(result);
    return true;
}

UIImageRecord* CreateImageRecord(const RgbaImage& image, DWORD maskColor)
{
    if (image.width <= 0 || image.height <= 0 || image.width > kMaxImageSide || image.height > kMaxImageSide) {
        return nullptr;
    }
    DWORD* pixels = nullptr;
    // The negative height makes the DIB top-down, so its rows run in the same order as the decoded
    // ones and one index serves both.
    HBITMAP bitmap = CUIRender::CreateDib32(nullptr, image.width, -image.height, &pixels);
    if (bitmap == nullptr) {
        return nullptr;
    }
    bool hasAlpha = false;
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    for (size_t i = 0; i < count; ++i) {
        const BYTE* rgba = &image.pixels[i * 4];
        const DWORD alpha = rgba[3];
        DWORD red = rgba[0];
        DWORD green = rgba[1];
        DWORD blue = rgba[2];
        // Colours are premultiplied for blending: red 200 at alpha 128 becomes 100. Opaque pixels
        // skip the arithmetic.
        if (alpha != 0xFF) {
            red = red * alpha / 0xFF;
            green = green * alpha / 0xFF;
            blue = blue * alpha / 0xFF;
            hasAlpha = true;
        }
        DWORD pixel = (alpha << 24) | (red << 16) | (green << 8) | blue;
        // The comparison covers all four bytes, alpha included, so an opaque green pixel matches
        // only a mask of 0xFF00FF00. A mask of 0 changes nothing, as it matches only pixels that
        // are already 0.
        if (pixel == maskColor) {
            pixel = 0;
            hasAlpha = true;
        }
        pixels[i] = pixel;
    }
    auto* record = new UIImageRecord;
    record->bitmap = bitmap;
    record->pixels = reinterpret_cast<BYTE*>(pixels);
    record->width = image.width;
    record->height = image.height;
    record->hasAlpha = hasAlpha;
    return record;
}

// With deleteRecord false the record itself stays and its pointers are cleared, so a later call on
// it frees nothing twice.
void CUIRender::FreeImageRecord(UIImageRecord* record, bool deleteRecord)
{
    if (record == nullptr) {
        return;
    }
    if (record->bitmap != nullptr) {
        ::DeleteObject(record->bitmap);
        record->bitmap = nullptr;
    }
    // This pointer came with the bitmap from CreateDib32 and is dropped, not freed; keptPixels is
    // an array of its own and needs delete[].
    record->pixels = nullptr;
    delete[] record->keptPixels;
    record->keptPixels = nullptr;
    if (deleteRecord) {
        delete record;
    }
}

// Fades the alpha of pixels outside a quarter circle at each corner. Colours are not touched, so
// it has to run before premultiplication.
void CUIRender::RoundImageCorners(BYTE* rgba, int width, int height, int radius, int edgeWidth)
{
    if (rgba == nullptr || radius <= 0 || edgeWidth <= 0) {
        return;
    }
    // The extra 1 mirrors the centres exactly: with width 100 and radius 8 they lie at columns 8
    // and 91, each 8 pixels from its edge.
    const int centres[4][2] = {{radius, radius},
                               {width - radius - 1, radius},
                               {radius, height - radius - 1},
                               {width - radius - 1, height - radius - 1}};
    const double inner = static_cast<double>(radius) * radius;
    const double outer = static_cast<double>(radius + edgeWidth) * (radius + edgeWidth);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double weight = 1.0;
            for (int corner = 0; corner < 4; ++corner) {
                const int cx = centres[corner][0];
                const int cy = centres[corner][1];
                const bool left = corner == 0 || corner == 2;
                const bool top = corner < 2;
                // A corner has a say only over pixels in its own outer quadrant, so everything
                // between the corners keeps weight 1.
                if ((left ? x > cx : x < cx) || (top ? y > cy : y < cy)) {
                    continue;
                }
                const double dx = x - cx;
                const double dy = y - cy;
                const double distance = dx * dx + dy * dy;
                if (distance > outer) {
                    weight = 0.0;
                    break;
                }
                if (distance > inner) {
                    // Inside the edge band alpha falls off linearly. With radius 8 and edge 1, a
                    // pixel 6 across and 6 down from the centre is 8.49 away and keeps about 0.51
                    // of its alpha, so 255 becomes 131.
                    weight = 1.0 - (std::sqrt(distance) - radius) / edgeWidth;
                    break;
                }
            }
            BYTE& alpha = rgba[(static_cast<size_t>(y) * width + x) * 4 + 3];
            alpha = static_cast<BYTE>(alpha * weight);
        }
    }
}

}  // namespace SkinUI
