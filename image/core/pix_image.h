#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "image/core/exif_summary.h"
#include "image/core/pix_pixel_block.h"

class PixFile;
class PixImage;

// One option word per format index (index 0 included); see FormatIdToIndex.
constexpr int kPixFormatIndexCount = 20;
constexpr size_t kPixLastErrorSize = 256;
// What a decoder leaves in lastError when its progress callback stopped it,
// and after a header-only read.
constexpr char kPixCancelled[] = "Cancelled";
constexpr char kPixDimensionsReturned[] = "output dimensions returned";

// The answer of the last FindNearestPaletteIndex, valid only for the palette
// it was computed on: every palette writer clears `valid`.
struct NearestColorCache {
    RGBQUAD color;
    BYTE index;
    bool valid;
};

// Settings and state that travel with a picture. Plain data on purpose: it is
// always copied, zeroed or moved as one unit.
struct ImageInfoBlock {
    uint32_t rowStride;
    BYTE* pixelData;
    const PixImage* ghostOwner;
    uint32_t typeId;
    char lastError[kPixLastErrorSize];
    int32_t progress;
    // 0 normally; nonzero asks a long loop or a decoder to stop; -1 asks a
    // decoder for width, height and type only.
    int32_t escapeCode;
    int32_t transparentIndex;
    RGBQUAD transparentColor;
    float jpegQuality;
    BYTE jpegScale;
    int32_t frameIndex;
    int32_t frameCount;
    uint32_t frameDelay;
    int32_t xDpi;
    int32_t yDpi;
    // Pixel columns and bottom-up rows: top is greater than bottom.
    RECT selectionBox;
    BYTE alphaMax;
    bool paletteHasAlpha;
    bool paintEnabled;
    int32_t offsetX;
    int32_t offsetY;
    uint32_t codecOptions[kPixFormatIndexCount];
    NearestColorCache nearestCache;
    BYTE disposalMethod;
    bool decodeAllFrames;
    bool littleEndianHost;
    ExifSummary exifInfo;
};

// The in-memory bitmap: one packed DIB on the C heap (BITMAPINFOHEADER,
// palette, rows bottom-up padded to 4 bytes) that can go to GDI unchanged,
// the information block, and optional 8-bit alpha and selection planes.
//
// A ghost (ghostOwner set) borrows another image's buffers and owns nothing;
// it lives only as long as the operation that made it.
//
// Failures answer false / null / 0 and leave a text in lastError; nothing
// here throws or logs.
class PixImage {
public:
    explicit PixImage(uint32_t typeId = 0);
    PixImage(int32_t width, int32_t height, uint32_t bitsPerPixel, uint32_t typeId);
    PixImage(const PixImage& source, bool copyPixels);
    virtual ~PixImage();

    PixImage(const PixImage&) = delete;
    PixImage& operator=(const PixImage&) = delete;

    // ---- life cycle ----
    void InitDefaults(uint32_t typeId);
    bool FreeBuffers();
    bool FreeFrames();
    // Builds the new DIB before touching the current one, so a refusal or a
    // failed allocation leaves the image as it was (only lastError changes).
    // PIXIMAGE_MAX_MEMORY covers the whole picture: a decoder that will add
    // planes (an alpha plane, say) counts them here, before anything is
    // allocated; the planes themselves are checked again when they come.
    // The new pixel bytes are unspecified, their pages already taken.
    BYTE* Create(int32_t width, int32_t height, uint32_t bitsPerPixel, uint32_t typeId, uint32_t plannedPlanes = 0);
    // Makes a 24-bit picture of a block whose rows a decoder has already
    // written, bottom row first, at dibOffset + the header's size: the
    // header goes in front of them. The image owns the block from here on,
    // freed by the block's own release. False (the block freed, the image as
    // it was) when the picture passes PIXIMAGE_MAX_MEMORY, its rows do not
    // fit in blockBytes or do not start on kPixelRowAlignment.
    bool AdoptColourBlock(PixPixelBlock block, size_t blockBytes, size_t dibOffset, int32_t width, int32_t height,
                          uint32_t typeId);
    bool CopyFromImage(const PixImage& source, bool copyPixels, bool copySelection, bool copyAlpha);
    void AdoptInfoBlock(const PixImage& source);
    bool TakeBuffersFrom(PixImage& source, bool takeFrames);
    void BecomeGhostOf(const PixImage* source);

    // ---- state ----
    int32_t Width() const { return header_.biWidth; }
    int32_t Height() const { return header_.biHeight; }
    uint32_t BitCount() const { return header_.biBitCount; }
    uint32_t PaletteSize() const { return header_.biClrUsed; }
    const BITMAPINFOHEADER& Header() const { return header_; }
    // Settings (escapeCode, frameIndex, transparency, ...) are set here; the
    // buffer pointers inside are maintained by the image itself.
    ImageInfoBlock& Info() { return info_; }
    const ImageInfoBlock& Info() const { return info_; }
    BYTE* Dib() const { return dib_; }
    bool HasDib() const { return dib_ != nullptr; }
    bool IsGhost() const { return info_.ghostOwner != nullptr; }
    uint32_t TypeId() const { return info_.typeId; }
    const char* LastError() const { return info_.lastError; }
    // Keeps at most kPixLastErrorSize - 1 characters.
    void SetLastError(const char* text);
    BYTE* AlphaPlane() const { return alpha_; }
    BYTE* SelectionPlane() const { return selection_; }

    // Frames kept by the multi-frame decoders. The kept list is separate from
    // frameCount, which counts what the last decode found.
    bool KeepFrame(PixImage* frame);
    int32_t KeptFrameCount() const { return keptFrames_; }
    PixImage* KeptFrame(int32_t index) const;

    // ---- DIB access and header ----
    BYTE* RowAddress(int32_t row) const;
    BYTE* PixelAddress(int32_t x, int32_t y) const;
    void FillWithIndex(BYTE value);
    void SetResolutionX(int32_t dpi);
    void SetResolutionY(int32_t dpi);
    // PIXIMAGE_MAX_MEMORY: whether a bitmap of that size and depth, with
    // that many 8-bit planes beside it, may be created.
    static bool WithinMemoryLimit(int32_t width, int32_t height, uint32_t bitsPerPixel, uint32_t planes);
    // Bytes of one bitmap row, padded to 4 bytes (width > 0).
    static uint64_t RowStrideFor(int32_t width, uint32_t bitsPerPixel);
    // Bitmap rows start on a cache line: libjpeg-turbo's SIMD colour
    // conversion, for one, stores aligned rows without reading them first.
    static constexpr size_t kPixelRowAlignment = 64;
    static uint32_t FormatIdToIndex(uint32_t typeId);
    uint32_t ReadCodecOption(uint32_t typeId) const;
    bool WriteCodecOption(uint32_t value);
    bool SetTypeId(uint32_t typeId);
    uint16_t FromLittleEndian16(uint16_t value) const;
    void HeaderFromLittleEndian(BITMAPINFOHEADER& header) const;
    // Fills the 24-bit rows from 16-bit (rows padded to 4 bytes) or 32-bit
    // bit-field pixels; the source may be the pixel data itself.
    void ExpandBitfields(const BYTE* source, uint32_t redMask, uint32_t greenMask, uint32_t blueMask, uint32_t bits);

    // ---- palette ----
    RGBQUAD* PaletteAddress() const;
    RGBQUAD LoadPaletteEntry(uint32_t index) const;
    void StorePaletteEntry(uint32_t index, BYTE red, BYTE green, BYTE blue);
    void StorePaletteQuad(uint32_t index, RGBQUAD quad);
    void SetPaletteFromQuads(const RGBQUAD* entries, uint32_t count);
    void SetPaletteFromTriples(const BYTE* triples, uint32_t count);
    void SetPaletteFromPlanes(uint32_t count, const BYTE* red, const BYTE* green, const BYTE* blue);
    void FillGreyPalette();
    bool HasGreyPalette() const;
    void SetPaletteUsedCount(uint32_t count);
    bool PaletteCarriesAlpha() const;
    void ExchangeIndices(BYTE a, BYTE b);
    void SwapRedBlueAll();
    void SwapRedBlue(BYTE* buffer, size_t length) const;
    BYTE FindNearestPaletteIndex(RGBQUAD color);
    RGBQUAD GetTransparentColor() const;
    // Inverts the palette, or the pixels (indices of a grey palette), inside
    // the selection when there is one.
    bool InvertColors();

    // ---- pixels (x from the left, y bottom-up) ----
    BYTE IndexAtUnchecked(int32_t x, int32_t y) const;
    BYTE IndexAt(int32_t x, int32_t y) const;
    void StorePixelIndex(int32_t x, int32_t y, BYTE index);
    void PutPixelIndex(int32_t x, int32_t y, BYTE index);
    RGBQUAD ColorAtUnchecked(int32_t x, int32_t y) const;
    RGBQUAD ColorAt(int32_t x, int32_t y, bool withAlpha) const;
    void PutPixelColor(int32_t x, int32_t y, COLORREF color);
    void StorePixelQuad(int32_t x, int32_t y, RGBQUAD quad, bool setAlpha);
    void PutPixelQuad(int32_t x, int32_t y, RGBQUAD quad, bool setAlpha);
    bool IsInside(int32_t x, int32_t y) const;

    // ---- alpha and selection planes ----
    bool EnsureAlphaPlane();
    void DropAlphaPlane();
    void InvertAlphaPlane();
    bool CopyAlphaPlane(const PixImage& source);
    void PutAlpha(int32_t x, int32_t y, BYTE value);
    BYTE AlphaAt(int32_t x, int32_t y) const;
    BYTE* AlphaAddress(int32_t x, int32_t y) const;
    bool FlipAlphaPlane();
    bool MirrorAlphaPlane();
    bool CreateSelectionPlane();
    bool DropSelectionPlane();
    bool CopySelectionPlane(const PixImage& source);

    // ---- drawing and transformations ----
    // A width or height below 0 draws at the picture's own size; the device
    // context's clip box limits the work.
    bool RenderToDC(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, bool smooth);
    bool RenderToRect(HDC dc, const RECT& rect, bool smooth);
    // With an output image these leave this image unchanged and replace the
    // output's content; without one they replace this image's content.
    bool ResizeTo(int32_t newWidth, int32_t newHeight, PixImage* output);
    // top and bottom count rows from the top of the picture.
    bool CropRect(int32_t left, int32_t top, int32_t right, int32_t bottom, PixImage* output);
    bool RaiseBitDepth(uint32_t bits);
    bool FlipVertical();
    bool MirrorHorizontal();
    bool TurnLeft();
    bool TurnRight();

    // ---- interpolation (x in columns, y in bottom-up rows, integers at pixel centres) ----
    // Methods are the kPixInterpolate* numbers of image/core/pix_interpolation.h.
    void ClampToEdge(int32_t& x, int32_t& y) const;
    RGBQUAD EdgeColorAt(int32_t x, int32_t y) const;
    RGBQUAD InterpolatedColorAt(float x, float y, int method) const;
    RGBQUAD AreaColorAt(float x, float y, float width, float height, int method) const;
    static float WeightCubicSpline(float d);
    static float WeightCubicSharp(float d);
    static float WeightCubic(float d, float a);
    static float WeightWindowedSinc(float d, float radius);
    static float WeightSmoothStep(float d);
    static float WeightHannSinc(float d);
    static float WeightSmoothStep92(float d);
    static float WeightSinc(float d);
    static float WeightQuadraticSpline(float d);
    static float WeightMitchellNetravali(float d);
    static float WeightCatmullRom(float d);
    static double BesselJ1(double x);

    // ---- format dispatch ----
    [[nodiscard]] bool Decode(PixFile* stream, uint32_t typeId);
    [[nodiscard]] bool Encode(PixFile* stream, uint32_t typeId);
    [[nodiscard]] bool DecodeFileHandle(FILE* handle, uint32_t typeId);
    [[nodiscard]] bool DecodeFromFile(const wchar_t* path, uint32_t typeId);
    [[nodiscard]] bool EncodeToFile(const wchar_t* path, uint32_t typeId);

protected:
    // Bytes of one alpha or selection plane; 0 for an empty or unrepresentable size.
    size_t PlaneSize() const;
    // Whether one more alpha or selection plane keeps the bitmap and its
    // planes within PIXIMAGE_MAX_MEMORY; when not, says so in lastError.
    bool RoomForAnotherPlane();
    // An alpha plane left unfilled, for a decoder that writes every byte of
    // it (EnsureAlphaPlane's opaque fill is a pass over cold memory); true
    // when one is there already.
    bool ReserveAlphaPlane();
    void ClearNearestCache() { info_.nearestCache.valid = false; }
    void SetSelectionBoxEmpty();
    // A decoder writes into the target's information block: what described
    // the target's previous picture must not stick to the new one.
    void ForgetTransparency();

    // The DIB (header, palette, rows) lies in dibBlock_, which a ghost
    // leaves empty: it borrows dib_ only.
    BYTE* dib_ = nullptr;
    BITMAPINFOHEADER header_{};
    ImageInfoBlock info_{};
    BYTE* selection_ = nullptr;
    BYTE* alpha_ = nullptr;
    PixImage** frames_ = nullptr;

private:
    // A ghost's borrowed pointers are dropped without freeing anything.
    void ForgetBorrowedBuffers();
    // The resolution of a new picture, and of one given none.
    static constexpr int32_t kDefaultDpi = 96;
    void StoreResolution(int32_t dpi, int32_t& dpiField, LONG BITMAPINFOHEADER::*pelsField);
    // Replaces the current buffers with a DIB at `dib` inside `block`,
    // writing its header there.
    void InstallDib(PixPixelBlock block, BYTE* dib, int32_t width, int32_t height, uint32_t depth, uint32_t stride,
                    uint32_t typeId);

    PixPixelBlock dibBlock_;

    int32_t keptFrames_ = 0;
};
