// The alpha plane: width x height bytes, bottom-up rows, 0 transparent and
// 255 opaque. A ghost reads and writes the owner's plane but never allocates
// or frees one, since it owns nothing.
#include "image/core/pix_image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "image/core/pix_fresh_pages.h"

// Afterwards a plane exists exactly when this returns true. An existing plane keeps its contents,
// while a new one starts fully opaque, so adding it does not change how the picture looks.
bool PixImage::EnsureAlphaPlane()
{
    if (alpha_ != nullptr) {
        return true;
    }
    const size_t bytes = PlaneSize();
    if (bytes == 0 || IsGhost() || !RoomForAnotherPlane()) {
        return false;
    }
    alpha_ = static_cast<BYTE*>(std::malloc(bytes));
    if (alpha_ == nullptr) {
        return false;
    }
    std::memset(alpha_, 255, bytes);
    return true;
}

// Like EnsureAlphaPlane, but without the fill with 255, for a caller that writes the whole plane
// itself. An existing plane is kept and reported as success.
bool PixImage::ReserveAlphaPlane()
{
    const size_t bytes = PlaneSize();
    if (alpha_ != nullptr || bytes == 0) {
        return alpha_ != nullptr;
    }
    if (IsGhost() || !RoomForAnotherPlane()) {
        return false;
    }
    alpha_ = static_cast<BYTE*>(std::malloc(bytes));
    if (alpha_ == nullptr) {
        return false;
    }
    pixTakeFreshPages(alpha_, bytes);
    return true;
}

// A ghost keeps its pointer, because the owner still uses that memory. For an owner without a
// plane this is harmless, as free accepts null.
void PixImage::DropAlphaPlane()
{
    if (IsGhost()) {
        return;
    }
    std::free(alpha_);
    alpha_ = nullptr;
}

void PixImage::InvertAlphaPlane()
{
    if (alpha_ == nullptr) {
        return;
    }
    const size_t bytes = PlaneSize();
    for (size_t i = 0; i < bytes; ++i) {
        alpha_[i] = static_cast<BYTE>(255 - alpha_[i]);
    }
}

// Both pictures must have the same size, since the bytes are copied as one block without any row
// mapping.
bool PixImage::CopyAlphaPlane(const PixImage& source)
{
    if (source.alpha_ == nullptr || source.Width() != Width() || source.Height() != Height()) {
        return false;
    }
    // A ghost and its owner share one plane. memcpy must not be given overlapping ranges, so only
    // alphaMax is copied here.
    if (source.alpha_ == alpha_) {
        info_.alphaMax = source.info_.alphaMax;
        return true;
    }
    if (!EnsureAlphaPlane()) {
        return false;
    }
    std::memcpy(alpha_, source.alpha_, PlaneSize());
    info_.alphaMax = source.info_.alphaMax;
    return true;
}

BYTE* PixImage::AlphaAddress(int32_t x, int32_t y) const
{
    if (alpha_ == nullptr || !IsInside(x, y)) {
        return nullptr;
    }
    // Rows are packed without padding, unlike pixel rows with their rowStride: at width 5, (3, 2)
    // is byte 2 * 5 + 3 = 13.
    return alpha_ + static_cast<size_t>(y) * static_cast<size_t>(header_.biWidth) + static_cast<size_t>(x);
}

void PixImage::PutAlpha(int32_t x, int32_t y, BYTE value)
{
    if (BYTE* alpha = AlphaAddress(x, y)) {
        *alpha = value;
    }
}

// Returns 0, meaning transparent, both outside the picture and when there is no plane; callers
// that treat a missing plane as opaque must test alpha_ first.
BYTE PixImage::AlphaAt(int32_t x, int32_t y) const
{
    const BYTE* alpha = AlphaAddress(x, y);
    return alpha != nullptr ? *alpha : 0;
}

bool PixImage::FlipAlphaPlane()
{
    if (alpha_ == nullptr || PlaneSize() == 0) {
        return false;
    }
    const size_t width = static_cast<size_t>(header_.biWidth);
    BYTE* spare = static_cast<BYTE*>(std::malloc(width));
    if (spare == nullptr) {
        return false;
    }
    // Swaps rows in place from both ends inwards, so the pointer stays the same. With 5 rows, 0
    // and 4 then 1 and 3 change places and row 2 stays.
    for (int32_t low = 0, high = header_.biHeight - 1; low < high; ++low, --high) {
        BYTE* lowRow = alpha_ + static_cast<size_t>(low) * width;
        BYTE* highRow = alpha_ + static_cast<size_t>(high) * width;
        std::memcpy(spare, lowRow, width);
        std::memcpy(lowRow, highRow, width);
        std::memcpy(highRow, spare, width);
    }
    std::free(spare);
    return true;
}

bool PixImage::MirrorAlphaPlane()
{
    // Replacing the plane would free a borrowed one.
    if (alpha_ == nullptr || IsGhost()) {
        return false;
    }
    const size_t bytes = PlaneSize();
    BYTE* mirrored = bytes != 0 ? static_cast<BYTE*>(std::malloc(bytes)) : nullptr;
    if (mirrored == nullptr) {
        return false;
    }
    const size_t width = static_cast<size_t>(header_.biWidth);
    for (size_t row = 0; row < bytes; row += width) {
        std::reverse_copy(alpha_ + row, alpha_ + row + width, mirrored + row);
    }
    // The old plane is released only once the mirrored one is complete, so a failed allocation
    // leaves the picture unchanged.
    std::free(alpha_);
    alpha_ = mirrored;
    return true;
}
