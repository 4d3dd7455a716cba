#pragma once

#include <windows.h>

#include <cstdint>

#include "image/core/pix_image.h"

class ImageRowCursor;
struct PixFormatEntry;
struct GifScreen;
struct GifFrameDescriptor;
struct GifDecodeState;

// GIF87a and GIF89a with our own LZW decoder: the frame chosen by
// frameIndex composited on the logical screen by the frames' disposal
// methods, every frame as a kept copy with decodeAllFrames, and true-colour
// GIFs (many partial frames, no global palette) merged into one 24-bit
// picture. Failures answer false without a text.
class PixImageGIF : public PixImage {
public:
    // LZW results.
    static constexpr int kLzwOk = 0;
    static constexpr int kLzwReadError = -1;
    static constexpr int kLzwBadWidth = -5;
    static constexpr int kLzwNoMemory = -10;
    static constexpr int kLzwBadCodeSize = -20;

    PixImageGIF();

    // With escapeCode -1 on entry, reads the screen size only (typeId 2).
    bool Decode(PixFile* stream);
    // True to go on decoding.
    bool ReadExtension(PixFile* stream);
    // Counts the frames inside the screen; the stream ends where it was. A
    // 0 x 0 screen takes the first frame's size.
    int32_t CountFrames(PixFile* stream, GifScreen& screen);
    // With a null cursor the data is only consumed.
    int DecodeLzw(PixFile* stream, ImageRowCursor* cursor, int32_t lineWidth, int32_t& badCodes);
    // The position of the next image separator at or after `position`, or -1.
    int32_t FindNextImage(PixFile* stream, int32_t position);
    // Lays `frame` over this image (the screen) at the descriptor's place,
    // leaving pixels of the frame's transparent index out.
    void OverlayFrame(const PixImage& frame, const GifFrameDescriptor& descriptor);

    const char* Comment() const { return comment_; }
    uint16_t LoopCount() const { return loopCount_; }

private:
    struct GraphicControl {
        BYTE flags;
        uint16_t delay;
        BYTE transparentIndex;
    };

    bool DecodeFrame(PixFile& stream, GifDecodeState& state);
    bool BuildBackground(GifDecodeState& state, uint32_t depth);
    void PlaceTrueColour(GifDecodeState& state, const GifFrameDescriptor& descriptor);
    // OverlayFrame between two 8-bit pictures, a row at a time.
    void OverlayByteRows(const PixImage& frame, int32_t left, int32_t firstRow, int32_t endRow, int32_t endColumn,
                         int32_t transparent);
    void StartImageData(bool interlaced, int32_t height);
    void Reposition(PixFile& stream, int32_t dataStart, int32_t badCodes);
    int NextByte(PixFile& stream);
    // The next `length` bytes into the sub-block buffer.
    bool LoadSubBlock(PixFile& stream, int length);
    int NextCode(PixFile& stream);
    // After a clear code: the table emptied, the first code that is not another clear code.
    int RestartCodes(PixFile& stream, int minimumSize);
    // DecodeLzw without a cursor: consumes the codes, counting bad ones.
    void SkipCodes(PixFile& stream, int minimumSize, int32_t& badCodes);
    int StoreLine(ImageRowCursor& cursor, BYTE* line, int32_t length);

    GraphicControl control_{};

    static constexpr int32_t kReadAheadBytes = 16384;
    BYTE readAhead_[kReadAheadBytes];
    int32_t readIndex_ = 0;
    int32_t fillCount_ = 0;

    bool interlaced_ = false;
    int32_t line_ = 0;
    int32_t lineStep_ = 8;
    int32_t imageHeight_ = 0;
    int32_t pass_ = 0;

    static constexpr int kMaxCodes = 4096;
    int codeSize_ = 0;
    int clearCode_ = 0;
    int endCode_ = 0;
    int firstFree_ = 0;
    int topSlot_ = 0;
    int slot_ = 0;
    int blockBytesLeft_ = 0;
    // Bits of the sub-block taken but not yet used, lowest first.
    uint32_t bitBuffer_ = 0;
    int bitCount_ = 0;
    BYTE block_[257];
    int blockIndex_ = 0;
    BYTE stack_[kMaxCodes];
    BYTE suffix_[kMaxCodes];
    uint16_t prefix_[kMaxCodes];

    char comment_[256] = {};
    uint16_t loopCount_ = 0;
};

const PixFormatEntry& pixFormatGif();
