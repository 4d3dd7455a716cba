// The LZW image data of a GIF frame: codes of growing width from a chain of
// data sub-blocks, read through a read-ahead buffer, decoded into lines that
// go to the picture in plain or interlaced order. Damaged data never runs
// outside the tables: the output stack is bounded and codes past the next
// free slot are counted as bad and replaced.
#include <cstring>
#include <memory>
#include <new>

#include "image/core/image_row_cursor.h"
#include "image/gif/pix_image_gif.h"
#include "image/stream/pix_file.h"

namespace {

constexpr int kMaxCodeSize = 12;
constexpr int kStackLimit = 4094;
constexpr char kImageSeparator = ',';

// Interlaced passes: first line and line step.
constexpr int32_t kPassStart[4] = {0, 4, 2, 1};
constexpr int32_t kPassStep[4] = {8, 8, 4, 2};

}  // namespace

void PixImageGIF::StartImageData(bool interlaced, int32_t height)
{
    interlaced_ = interlaced;
    imageHeight_ = height;
    lineStep_ = kPassStep[0];
    line_ = kPassStart[0];
    pass_ = 0;
    // Both past the end: the first byte refills the buffer, and nothing is
    // given back when no byte was read.
    readIndex_ = kReadAheadBytes - 1;
    fillCount_ = kReadAheadBytes - 1;
}

int PixImageGIF::NextByte(PixFile& stream)
{
    if (readIndex_ >= kReadAheadBytes - 1 && fillCount_ == kReadAheadBytes - 1) {
        fillCount_ = static_cast<int32_t>(stream.ReadBlock(readAhead_, 1, kReadAheadBytes - 1));
        readIndex_ = 0;
    }
    if (readIndex_ >= fillCount_) {
        return -1;
    }
    return readAhead_[readIndex_++];
}

void PixImageGIF::Reposition(PixFile& stream, int32_t dataStart, int32_t badCodes)
{
    if (badCodes > 0) {
        const int32_t next = FindNextImage(&stream, dataStart);
        if (next >= 0) {
            stream.SeekTo(next, PixFile::kFromStart);
        }
        return;
    }
    // Give back what the read-ahead holds beyond the image data.
    stream.SeekTo(readIndex_ - fillCount_, PixFile::kFromCurrent);
}

bool PixImageGIF::LoadSubBlock(PixFile& stream, int length)
{
    // Straight from the read-ahead buffer when it holds the whole sub-block;
    // NextByte would refill only past its end.
    if (readIndex_ + length <= fillCount_) {
        std::memcpy(block_, readAhead_ + readIndex_, static_cast<size_t>(length));
        readIndex_ += length;
        return true;
    }
    for (int i = 0; i < length; ++i) {
        const int value = NextByte(stream);
        if (value < 0) {
            return false;
        }
        block_[i] = static_cast<BYTE>(value);
    }
    return true;
}

int PixImageGIF::NextCode(PixFile& stream)
{
    while (bitCount_ < codeSize_) {
        if (blockBytesLeft_ <= 0) {
            const int length = NextByte(stream);
            if (length < 0) {
                return kLzwReadError;
            }
            // The end of the sub-block chain ends the image.
            if (length == 0) {
                return endCode_;
            }
            if (!LoadSubBlock(stream, length)) {
                return kLzwReadError;
            }
            blockBytesLeft_ = length;
            blockIndex_ = 0;
        }
        bitBuffer_ |= static_cast<uint32_t>(block_[blockIndex_++]) << bitCount_;
        --blockBytesLeft_;
        bitCount_ += 8;
    }
    const int code = static_cast<int>(bitBuffer_ & ((1u << codeSize_) - 1));
    bitBuffer_ >>= codeSize_;
    bitCount_ -= codeSize_;
    return code;
}

int PixImageGIF::StoreLine(ImageRowCursor& cursor, BYTE* line, int32_t length)
{
    const uint32_t depth = header_.biBitCount;
    if (depth == 1 || depth == 4) {
        // Packed in place: pixel x lands in byte x * depth / 8, never after x.
        for (int32_t x = 0; x < length; ++x) {
            const BYTE value = line[x];
            BYTE& target = line[x * static_cast<int32_t>(depth) / 8];
            if (depth == 1) {
                if (x % 8 == 0) {
                    target = 0;
                }
                if ((value & 1) != 0) {
                    target = static_cast<BYTE>(target | (0x80 >> (x % 8)));
                }
            } else if (x % 2 == 0) {
                target = static_cast<BYTE>((value & 0x0F) << 4);
            } else {
                target = static_cast<BYTE>(target | (value & 0x0F));
            }
        }
        length = (length * static_cast<int32_t>(depth) + 7) / 8;
    }
    const size_t bytes = static_cast<uint32_t>(length) < info_.rowStride ? static_cast<size_t>(length) : info_.rowStride;

    if (interlaced_) {
        if (pass_ < 4 && line_ < imageHeight_) {
            std::memcpy(RowAddress(imageHeight_ - line_ - 1), line, bytes);
        }
        line_ += lineStep_;
        while (pass_ < 4 && line_ >= imageHeight_) {
            ++pass_;
            if (pass_ < 4) {
                lineStep_ = kPassStep[pass_];
                line_ = kPassStart[pass_];
            }
        }
        return kLzwOk;
    }
    if (cursor.Row() < 0 || cursor.Row() >= header_.biHeight || cursor.RowPointer() == nullptr) {
        return kLzwReadError;
    }
    std::memcpy(cursor.RowPointer(), line, bytes);
    if (cursor.Row() == 0) {
        // Past the last row: any further line is refused.
        cursor.SeekRow(header_.biHeight);
        return kLzwOk;
    }
    cursor.SeekRow(cursor.Row() - 1);
    return kLzwOk;
}

int PixImageGIF::DecodeLzw(PixFile* stream, ImageRowCursor* cursor, int32_t lineWidth, int32_t& badCodes)
{
    badCodes = 0;
    if (stream == nullptr || lineWidth <= 0) {
        return kLzwBadWidth;
    }
    const int minimumSize = NextByte(*stream);
    if (minimumSize < 0) {
        return kLzwReadError;
    }
    if (minimumSize < 2 || minimumSize > 9) {
        return kLzwBadCodeSize;
    }
    codeSize_ = minimumSize + 1;
    topSlot_ = 1 << codeSize_;
    clearCode_ = 1 << minimumSize;
    endCode_ = clearCode_ + 1;
    firstFree_ = endCode_ + 1;
    slot_ = firstFree_;
    blockBytesLeft_ = 0;
    bitBuffer_ = 0;
    bitCount_ = 0;
    if (cursor == nullptr) {
        SkipCodes(*stream, minimumSize, badCodes);
        return kLzwOk;
    }
    std::memset(stack_, 0, sizeof(stack_));
    std::memset(suffix_, 0, sizeof(suffix_));
    std::memset(prefix_, 0, sizeof(prefix_));

    std::unique_ptr<BYTE[]> line(new (std::nothrow) BYTE[static_cast<size_t>(lineWidth) + 1]);
    if (!line) {
        return kLzwNoMemory;
    }
    int32_t filled = 0;
    int result = kLzwOk;
    // Pops `count` pixels off the stack into the line, storing each line as
    // it fills; false once a line could not be stored.
    const auto emitStack = [&](int count) {
        while (count > 0) {
            const int take = count < lineWidth - filled ? count : lineWidth - filled;
            for (int i = 0; i < take; ++i) {
                line[filled++] = stack_[--count];
            }
            if (filled == lineWidth) {
                result = StoreLine(*cursor, line.get(), filled);
                filled = 0;
                if (result < 0) {
                    return false;
                }
            }
        }
        return true;
    };

    int oldCode = 0;
    int firstCharacter = 0;
    for (;;) {
        int code = NextCode(*stream);
        if (code == endCode_ || code < 0) {
            break;
        }
        if (code == clearCode_) {
            code = RestartCodes(*stream, minimumSize);
            if (code == endCode_ || code < 0) {
                break;
            }
            if (code >= slot_) {
                code = 0;
            }
            oldCode = firstCharacter = code;
            stack_[0] = static_cast<BYTE>(code);
            if (!emitStack(1)) {
                break;
            }
            continue;
        }

        const int thisCode = code;
        int sp = 0;
        if (code >= slot_ && sp < kStackLimit) {
            if (code > slot_) {
                ++badCodes;
            }
            code = oldCode;
            stack_[sp++] = static_cast<BYTE>(firstCharacter);
        }
        while (code >= firstFree_ && sp < kStackLimit) {
            stack_[sp++] = suffix_[code];
            code = prefix_[code];
        }
        stack_[sp++] = static_cast<BYTE>(code);
        if (slot_ < topSlot_) {
            firstCharacter = code;
            suffix_[slot_] = static_cast<BYTE>(code);
            prefix_[slot_++] = static_cast<uint16_t>(oldCode);
            oldCode = thisCode;
        }
        if (slot_ >= topSlot_ && codeSize_ < kMaxCodeSize) {
            topSlot_ <<= 1;
            ++codeSize_;
        }
        if (!emitStack(sp)) {
            break;
        }
    }
    if (result >= 0 && filled > 0) {
        result = StoreLine(*cursor, line.get(), filled);
    }
    return result < 0 ? result : kLzwOk;
}

int PixImageGIF::RestartCodes(PixFile& stream, int minimumSize)
{
    codeSize_ = minimumSize + 1;
    slot_ = firstFree_;
    topSlot_ = 1 << codeSize_;
    int code = 0;
    do {
        code = NextCode(stream);
    } while (code == clearCode_);
    return code;
}

void PixImageGIF::SkipCodes(PixFile& stream, int minimumSize, int32_t& badCodes)
{
    // Only the table's growth matters here: it sets the code width and tells
    // the bad codes; the strings themselves are never built.
    for (;;) {
        int code = NextCode(stream);
        if (code == endCode_ || code < 0) {
            return;
        }
        if (code == clearCode_) {
            code = RestartCodes(stream, minimumSize);
            if (code == endCode_ || code < 0) {
                return;
            }
            continue;
        }
        if (code > slot_) {
            ++badCodes;
        }
        if (slot_ < topSlot_) {
            ++slot_;
        }
        if (slot_ >= topSlot_ && codeSize_ < kMaxCodeSize) {
            topSlot_ <<= 1;
            ++codeSize_;
        }
    }
}

int32_t PixImageGIF::FindNextImage(PixFile* stream, int32_t position)
{
    if (stream == nullptr || !stream->SeekTo(position, PixFile::kFromStart)) {
        return -1;
    }
    bool first = true;
    int previous = -1;
    for (;;) {
        const int value = stream->GetByte();
        if (value < 0) {
            return -1;
        }
        if (value == kImageSeparator && (first || previous == 0)) {
            stream->SeekTo(-1, PixFile::kFromCurrent);
            return stream->Position();
        }
        first = false;
        previous = value;
    }
}
