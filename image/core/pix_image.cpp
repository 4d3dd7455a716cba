/*
 * Manages the memory of a picture: it creates, copies, borrows and releases the packed DIB, the
 * alpha and selection planes and the kept frames. Create and AdoptColourBlock check sizes first
 * and then both go through InstallDib, which releases the old buffers and writes the new header.
 * CopyFromImage builds its result in a separate image and moves it in with TakeBuffersFrom. A
 * ghost shares another image's pointers, so the freeing functions refuse to act on it, and its
 * pointers are dropped through ForgetBorrowedBuffers instead.
 */
#include "image/core/pix_image.h"

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "image/core/pix_fresh_pages.h"

namespace {

// PIXIMAGE_MAX_MEMORY: the largest pixel area (in bytes, padding aside) that
// Create accepts. Computed in single precision over unsigned dimensions, so a
// negative width or height counts as a huge one and is refused.
constexpr float kMaxImageBytes = 268435456.0f;

constexpr char kZeroSizeMessage[] = "PixImage::Create : width and height must be greater than zero";
constexpr char kMaxMemoryMessage[] = "PIXIMAGE_MAX_MEMORY exceeded";
constexpr char kNoMemoryMessage[] = "PixImage::Create can't allocate memory";

constexpr float kDefaultJpegQuality = 90.0f;

constexpr char kBlockMismatchMessage[] = "PixImage::AdoptColourBlock : the rows do not fit the block";

// Maps a requested depth to one of the four that are stored: 0 becomes 1, 2 becomes 4, 5 becomes
// 8, and 16 or 32 become 24.
uint32_t effectiveDepth(uint32_t bitsPerPixel)
{
    if (bitsPerPixel <= 1) {
        return 1;
    }
    if (bitsPerPixel <= 4) {
        return 4;
    }
    if (bitsPerPixel <= 8) {
        return 8;
    }
    return 24;
}

}  // namespace

// The bitmap's pixel bytes (padding aside) and the 8-bit planes beside it.
bool PixImage::WithinMemoryLimit(int32_t width, int32_t height, uint32_t bitsPerPixel, uint32_t planes)
{
    const float pixels = static_cast<float>(static_cast<uint32_t>(width)) *
                         static_cast<float>(static_cast<uint32_t>(height));
    const float depth = static_cast<float>(effectiveDepth(bitsPerPixel));
    // 8192 x 8192 at 24 bits is 67108864 * 3 = 201326592 bytes and passes. One plane brings it to
    // exactly 268435456, which still passes; a second plane is refused.
    return pixels * (depth * 0.125f + static_cast<float>(planes)) <= kMaxImageBytes;
}

uint64_t PixImage::RowStrideFor(int32_t width, uint32_t bitsPerPixel)
{
    // Rounds the row's bits up to whole 32-bit words, then converts to bytes: 5 pixels of 24 bits
    // are 120 bits, (120 + 31) >> 5 is 4 words, so 16 bytes.
    return ((static_cast<uint64_t>(width) * bitsPerPixel + 31) >> 5) << 2;
}

namespace {

uint32_t paletteEntriesFor(uint32_t depth)
{
    // Expects a depth from effectiveDepth; the indexed ones get a full table of 2, 16 or 256
    // entries.
    return depth == 24 ? 0 : (1u << depth);
}

void releaseAligned(void* block)
{
    // Memory from _aligned_offset_malloc must go back through _aligned_free, not free, so Create
    // hands this function to its block.
    _aligned_free(block);
}

}  // namespace

PixImage::PixImage(uint32_t typeId)
{
    InitDefaults(typeId);
}

PixImage::PixImage(int32_t width, int32_t height, uint32_t bitsPerPixel, uint32_t typeId)
{
    InitDefaults(typeId);
    Create(width, height, bitsPerPixel, typeId);
}

PixImage::PixImage(const PixImage& source, bool copyPixels)
{
    InitDefaults(source.info_.typeId);
    // The result is dropped: after a failed copy HasDib is false and lastError holds the reason. A
    // ghost source makes this image a ghost as well.
    CopyFromImage(source, copyPixels, true, true);
}

PixImage::~PixImage()
{
    // On a ghost both calls return at once, so the owner's frames and buffers survive.
    FreeFrames();
    FreeBuffers();
}

void PixImage::InitDefaults(uint32_t typeId)
{
    // Called again on a live image it must not leak what the image owns.
    if (IsGhost()) {
        ForgetBorrowedBuffers();
    } else {
        FreeFrames();
        FreeBuffers();
    }
    header_ = BITMAPINFOHEADER{};
    // The whole block is zeroed, so a default other than zero has to be assigned after this line.
    info_ = ImageInfoBlock{};
    info_.typeId = typeId;
    info_.jpegQuality = kDefaultJpegQuality;
    info_.alphaMax = 255;
    info_.transparentIndex = -1;
    info_.paintEnabled = true;
    info_.jpegScale = 1;
    SetResolutionX(kDefaultDpi);
    SetResolutionY(kDefaultDpi);
    info_.littleEndianHost = true;
}

void PixImage::SetLastError(const char* text)
{
    if (text == info_.lastError) {
        return;
    }
    size_t length = text != nullptr ? std::strlen(text) : 0;
    if (length > kPixLastErrorSize - 1) {
        length = kPixLastErrorSize - 1;
    }
    // memmove rather than memcpy, because text may point into lastError itself. A null text has
    // length 0 and clears the message.
    if (length != 0) {
        std::memmove(info_.lastError, text, length);
    }
    info_.lastError[length] = '\0';
}

bool PixImage::FreeBuffers()
{
    if (IsGhost()) {
        return false;
    }
    // The planes come from malloc and go back with free, while the DIB is released by its block.
    // header_ keeps the old dimensions, so HasDib, not Width, tells whether pixels exist.
    std::free(selection_);
    std::free(alpha_);
    dibBlock_.reset();
    selection_ = nullptr;
    alpha_ = nullptr;
    dib_ = nullptr;
    info_.pixelData = nullptr;
    return true;
}

bool PixImage::FreeFrames()
{
    if (IsGhost()) {
        return false;
    }
    if (frames_ == nullptr) {
        return true;
    }
    for (int32_t i = 0; i < keptFrames_; ++i) {
        // The image owns its kept frames, so a frame passed to KeepFrame must not be deleted
        // elsewhere or kept twice.
        delete frames_[i];
    }
    std::free(frames_);
    frames_ = nullptr;
    keptFrames_ = 0;
    info_.frameCount = 0;
    return true;
}

void PixImage::ForgetBorrowedBuffers()
{
    // dibBlock_ needs no reset, since a ghost leaves it empty. Clearing ghostOwner below ends the
    // ghost state.
    dib_ = nullptr;
    selection_ = nullptr;
    alpha_ = nullptr;
    frames_ = nullptr;
    keptFrames_ = 0;
    info_.pixelData = nullptr;
    info_.ghostOwner = nullptr;
}

// Takes ownership of the frame only on success; after false it still belongs to the caller.
bool PixImage::KeepFrame(PixImage* frame)
{
    if (frame == nullptr || IsGhost()) {
        return false;
    }
    auto* grown = static_cast<PixImage**>(
        std::realloc(frames_, (static_cast<size_t>(keptFrames_) + 1) * sizeof(PixImage*)));
    // A failed realloc leaves the old list valid, so frames_ is replaced only after this test.
    if (grown == nullptr) {
        return false;
    }
    frames_ = grown;
    frames_[keptFrames_++] = frame;
    return true;
}

PixImage* PixImage::KeptFrame(int32_t index) const
{
    if (index < 0 || index >= keptFrames_) {
        return nullptr;
    }
    return frames_[index];
}

BYTE* PixImage::Create(int32_t width, int32_t height, uint32_t bitsPerPixel, uint32_t typeId, uint32_t plannedPlanes)
{
    if (IsGhost()) {
        return nullptr;
    }
    if (width == 0 || height == 0) {
        SetLastError(kZeroSizeMessage);
        return nullptr;
    }
    const uint32_t depth = effectiveDepth(bitsPerPixel);
    // The sign tests are still needed: a width of -2147483648 with height 1 at 1 bit comes to
    // exactly 268435456 bytes, which the limit accepts.
    if (!WithinMemoryLimit(width, height, depth, plannedPlanes) || width < 0 || height < 0) {
        SetLastError(kMaxMemoryMessage);
        return nullptr;
    }

    // The limit above ignores row padding: a 1-pixel-wide picture may still
    // need more than 32 bits can describe, which no allocation could serve.
    const uint32_t paletteEntries = paletteEntriesFor(depth);
    const uint64_t stride = RowStrideFor(width, depth);  // width > 0 here
    const uint64_t imageBytes = stride * static_cast<uint64_t>(height);
    const size_t pixelOffset = sizeof(BITMAPINFOHEADER) + 4u * paletteEntries;
    const uint64_t totalBytes = pixelOffset + imageBytes;
    PixPixelBlock block(nullptr, PixBlockRelease{releaseAligned});
    // 1 x 2147483647 at 1 bit passes the limit, yet its 4-byte rows come to 8589934588 bytes, more
    // than the 32-bit biSizeImage can hold. The block then stays null and the test below reports
    // it.
    if (imageBytes <= UINT32_MAX && totalBytes <= SIZE_MAX) {
        // The alignment applies to the byte at pixelOffset, not to the start of the block: at 24
        // bits the rows begin on the boundary and the header 40 bytes before it.
        block.reset(static_cast<BYTE*>(
            _aligned_offset_malloc(static_cast<size_t>(totalBytes), kPixelRowAlignment, pixelOffset)));
    }
    if (block == nullptr) {
        SetLastError(kNoMemoryMessage);
        return nullptr;
    }
    // Has to come before InstallDib, because its zero stores would damage the header written
    // there.
    pixTakeFreshPages(block.get(), static_cast<size_t>(totalBytes));
    BYTE* const dib = block.get();
    InstallDib(std::move(block), dib, width, height, depth, static_cast<uint32_t>(stride), typeId);
    return dib_;
}

bool PixImage::AdoptColourBlock(PixPixelBlock block, size_t blockBytes, size_t dibOffset, int32_t width,
                                int32_t height, uint32_t typeId)
{
    if (IsGhost() || block == nullptr) {
        return false;
    }
    if (width <= 0 || height <= 0) {
        SetLastError(kZeroSizeMessage);
        return false;
    }
    if (!WithinMemoryLimit(width, height, 24, 0)) {
        SetLastError(kMaxMemoryMessage);
        return false;
    }
    const uint64_t stride = RowStrideFor(width, 24);
    const uint64_t dibBytes = sizeof(BITMAPINFOHEADER) + stride * static_cast<uint64_t>(height);
    // Testing the offset first keeps the unsigned subtraction from wrapping.
    if (dibOffset > blockBytes || dibBytes > blockBytes - dibOffset) {
        SetLastError(kBlockMismatchMessage);
        return false;
    }
    BYTE* const dib = block.get() + dibOffset;
    // The rows, not the header, must be aligned: in a block that starts on a 64-byte boundary, a
    // dibOffset of 24 puts them at 24 + 40 = 64.
    if (reinterpret_cast<uintptr_t>(dib + sizeof(BITMAPINFOHEADER)) % kPixelRowAlignment != 0) {
        SetLastError(kBlockMismatchMessage);
        return false;
    }
    InstallDib(std::move(block), dib, width, height, 24, static_cast<uint32_t>(stride), typeId);
    return true;
}

void PixImage::InstallDib(PixPixelBlock block, BYTE* dib, int32_t width, int32_t height, uint32_t depth,
                          uint32_t stride, uint32_t typeId)
{
    const uint32_t paletteEntries = paletteEntriesFor(depth);
    // The callers have finished every check that can fail, so the old picture can go. Its planes
    // go too, as they were sized for the old dimensions.
    FreeBuffers();
    header_.biSize = sizeof(BITMAPINFOHEADER);
    header_.biWidth = width;
    header_.biHeight = height;
    header_.biPlanes = 1;
    header_.biBitCount = static_cast<WORD>(depth);
    header_.biCompression = BI_RGB;
    header_.biClrUsed = paletteEntries;
    header_.biSizeImage = stride * static_cast<uint32_t>(height);
    info_.typeId = typeId;
    info_.rowStride = stride;

    dibBlock_ = std::move(block);
    dib_ = dib;
    // The DIB holds its own copy of the header; a later change to header_ does not reach it by
    // itself.
    std::memcpy(dib_, &header_, sizeof(header_));
    // At 24 bits the length is 0, so rows already written by a decoder are left alone.
    std::memset(dib_ + sizeof(header_), 0, 4u * paletteEntries);
    ClearNearestCache();
    SetSelectionBoxEmpty();
    info_.pixelData = dib_ + sizeof(header_) + 4u * paletteEntries;
}

bool PixImage::CopyFromImage(const PixImage& source, bool copyPixels, bool copySelection, bool copyAlpha)
{
    if (source.IsGhost()) {
        // Nothing is copied from a ghost: this image borrows the same buffers, with the ghost as
        // its owner, and the three flags have no effect.
        BecomeGhostOf(&source);
        return true;
    }

    // Built aside and moved in, so a failure leaves this image as it was.
    PixImage copy(source.info_.typeId);
    copy.header_ = source.header_;
    copy.info_ = source.info_;
    copy.info_.pixelData = nullptr;
    if (copy.Create(source.header_.biWidth, source.header_.biHeight, source.header_.biBitCount,
                    source.info_.typeId) == nullptr) {
        SetLastError(copy.info_.lastError);
        return false;
    }

    if (copyPixels && source.dib_ != nullptr) {
        // Size and depth match, so one copy covers header, palette and rows. The length uses the
        // copy's biClrUsed, which Create has set to the full table, because the rows start after
        // all of its entries.
        const size_t dibBytes = sizeof(BITMAPINFOHEADER) + 4u * copy.header_.biClrUsed + copy.header_.biSizeImage;
        std::memcpy(copy.dib_, source.dib_, dibBytes);
    } else if (source.PaletteAddress() != nullptr && copy.PaletteAddress() != nullptr) {
        size_t paletteBytes = 4u * copy.header_.biClrUsed;
        if (paletteBytes > 1024) {
            paletteBytes = 1024;
        }
        std::memcpy(copy.PaletteAddress(), source.PaletteAddress(), paletteBytes);
        copy.ClearNearestCache();
    }

    // A plane that cannot be allocated is left out rather than failing the copy.
    const size_t planeBytes = copy.PlaneSize();
    // The selection is tried before the alpha plane, so it gets the space when the limit leaves
    // room for only one.
    if (copySelection && source.selection_ != nullptr && planeBytes != 0 && copy.RoomForAnotherPlane()) {
        copy.selection_ = static_cast<BYTE*>(std::malloc(planeBytes));
        if (copy.selection_ != nullptr) {
            std::memcpy(copy.selection_, source.selection_, planeBytes);
            copy.info_.selectionBox = source.info_.selectionBox;
        }
    }
    if (copyAlpha && source.alpha_ != nullptr && planeBytes != 0 && copy.RoomForAnotherPlane()) {
        copy.alpha_ = static_cast<BYTE*>(std::malloc(planeBytes));
        if (copy.alpha_ != nullptr) {
            std::memcpy(copy.alpha_, source.alpha_, planeBytes);
        }
    }

    // TakeBuffersFrom refuses a ghost, so the borrowed pointers are dropped first.
    if (IsGhost()) {
        ForgetBorrowedBuffers();
    }
    return TakeBuffersFrom(copy, false);
}

void PixImage::AdoptInfoBlock(const PixImage& source)
{
    // With a DIB present, overwriting pixelData and rowStride would cut the image off from its own
    // rows.
    if (dib_ != nullptr) {
        return;
    }
    // The settings travel; the buffer pointers describe the source's own
    // buffers and must not.
    const PixImage* ownGhostOwner = info_.ghostOwner;
    info_ = source.info_;
    info_.pixelData = nullptr;
    info_.rowStride = 0;
    info_.ghostOwner = ownGhostOwner;
}

bool PixImage::TakeBuffersFrom(PixImage& source, bool takeFrames)
{
    if (&source == this) {
        return true;
    }
    if (IsGhost()) {
        return false;
    }
    // Frames go first: freeing them resets frameCount, which must come from
    // the source.
    if (takeFrames) {
        FreeFrames();
    }
    FreeBuffers();

    header_ = source.header_;
    // pixelData stays correct although it is copied as a plain pointer, because moving dibBlock_
    // hands over the block without relocating it.
    info_ = source.info_;
    dibBlock_ = std::move(source.dibBlock_);
    dib_ = source.dib_;
    selection_ = source.selection_;
    alpha_ = source.alpha_;
    // Emptying the source keeps its destructor from freeing planes that now belong here. Its
    // settings end up zeroed, without the values InitDefaults would give.
    source.header_ = BITMAPINFOHEADER{};
    source.info_ = ImageInfoBlock{};
    source.dib_ = nullptr;
    source.selection_ = nullptr;
    source.alpha_ = nullptr;

    if (takeFrames) {
        frames_ = source.frames_;
        keptFrames_ = source.keptFrames_;
        source.frames_ = nullptr;
        source.keptFrames_ = 0;
    }
    return true;
}

void PixImage::BecomeGhostOf(const PixImage* source)
{
    if (source == nullptr || source == this) {
        return;
    }
    if (IsGhost()) {
        ForgetBorrowedBuffers();
    } else {
        FreeFrames();
        FreeBuffers();
    }
    // The pointers are a snapshot: if the source later frees or replaces its buffers, this ghost
    // still holds the old addresses.
    header_ = source->header_;
    info_ = source->info_;
    dib_ = source->dib_;
    selection_ = source->selection_;
    alpha_ = source->alpha_;
    frames_ = source->frames_;
    keptFrames_ = source->keptFrames_;
    // Must follow the copy of info_, which overwrites this field.
    info_.ghostOwner = source;
}

size_t PixImage::PlaneSize() const
{
    if (header_.biWidth <= 0 || header_.biHeight <= 0) {
        return 0;
    }
    // One byte per pixel without row padding: a 5 x 3 picture needs 15 bytes, while its 8-bit
    // bitmap rows take 8 bytes each.
    const uint64_t bytes = static_cast<uint64_t>(header_.biWidth) * static_cast<uint64_t>(header_.biHeight);
    return bytes <= SIZE_MAX ? static_cast<size_t>(bytes) : 0;
}

bool PixImage::RoomForAnotherPlane()
{
    // Counts the planes already present plus the new one: with alpha but no selection that is 2.
    // Nothing is reserved, so the answer holds only until another plane is added.
    const uint32_t planes = (alpha_ != nullptr ? 1u : 0u) + (selection_ != nullptr ? 1u : 0u) + 1u;
    if (WithinMemoryLimit(header_.biWidth, header_.biHeight, header_.biBitCount, planes)) {
        return true;
    }
    SetLastError(kMaxMemoryMessage);
    return false;
}

void PixImage::SetSelectionBoxEmpty()
{
    // The edges are crossed so that the box holds nothing: for 100 x 50, left is 100, right 0, top
    // 0 and bottom 50.
    info_.selectionBox.left = header_.biWidth;
    info_.selectionBox.right = 0;
    info_.selectionBox.top = 0;
    info_.selectionBox.bottom = header_.biHeight;
}

void PixImage::ForgetTransparency()
{
    // -1 stands for no transparent index, since 0 is a valid palette entry.
    info_.transparentIndex = -1;
    info_.transparentColor = RGBQUAD{};
    info_.paletteHasAlpha = false;
}
