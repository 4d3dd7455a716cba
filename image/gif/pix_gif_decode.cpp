// Decoding a GIF: the screen, the frames up to the one asked for, each laid
// over a background that the previous frame's disposal method leaves.
#include <algorithm>
#include <cstring>
#include <new>

#include "image/core/image_row_cursor.h"
#include "image/core/pix_data_bound.h"
#include "image/format/pix_format_registry.h"
#include "image/gif/gif_records.h"
#include "image/gif/pix_image_gif.h"
#include "image/stream/pix_file.h"

namespace {

constexpr uint32_t kGifTypeId = 2;
constexpr int kExtensionIntroducer = '!';
constexpr int kImageSeparatorByte = ',';
constexpr int kTrailer = ';';
constexpr int kGraphicControlLabel = 0xF9;
constexpr int kCommentLabel = 0xFE;
constexpr int kApplicationLabel = 0xFF;
constexpr int kApplicationBlockBytes = 11;
constexpr BYTE kGlobalTableFlag = 0x80;
constexpr int kDisposeToBackground = 2;
constexpr int kDisposeToPrevious = 3;
// LZW's longest string is 4096 pixels, sent in one code of at most 12 bits.
constexpr uint64_t kMostPixelsPerLzwByte = 4096 * 8 / 12 + 1;

// The bytes between blocks: a byte counts only right after a 0 byte (the
// end of a sub-block chain) or when it is 0 itself, which keeps stray data
// from being read as a block.
class GifBlockScanner {
public:
    // Returns the next byte that can start a block, or -1 at the end of the data. After 00 07 2C
    // 00 2C the caller sees 00, 07, 00 and the last 2C; the first 2C is dropped because 07 came
    // before it.
    int Next(PixFile& stream)
    {
        for (;;) {
            const int value = stream.GetByte();
            if (value < 0) {
                return -1;
            }
            if (!previousZero_ && value != 0) {
                continue;
            }
            // After an introducer or separator the caller reads the block itself, up to its
            // closing 0, which the scanner does not see. The flag therefore stays set, so that the
            // byte after the block counts.
            if (value != kExtensionIntroducer && value != kImageSeparatorByte) {
                previousZero_ = value == 0;
            }
            return value;
        }
    }

private:
    bool previousZero_ = true;
};

// Steps over length-prefixed sub-blocks up to the 0 length that closes them. The end of the data
// or a failed seek closes the chain too, so the result is true in each case and the caller's next
// read finds out.
bool skipSubBlocks(PixFile& stream)
{
    for (;;) {
        const int length = stream.GetByte();
        if (length <= 0) {
            return true;
        }
        if (!stream.SeekTo(length, PixFile::kFromCurrent)) {
            return true;
        }
    }
}

}  // namespace

PixImageGIF::PixImageGIF() : PixImage(kGifTypeId)
{
    info_.disposalMethod = 0;
}

// Goes over the stream twice: CountFrames first, to check frameIndex, then the frames themselves
// up to the one wanted. Between frames this object holds the composited screen so far, which
// BuildBackground takes as the start for the next frame.
bool PixImageGIF::Decode(PixFile* stream)
{
    if (stream == nullptr) {
        return false;
    }
    GifDecodeState state;
    if (!readGifScreen(*stream, state.screen)) {
        return false;
    }
    // The size-only request is answered before CountFrames, so it reports a 0 x 0 screen as it
    // stands and sets no frame count.
    if (info_.escapeCode == -1) {
        header_.biWidth = state.screen.width;
        header_.biHeight = state.screen.height;
        info_.typeId = kGifTypeId;
        return true;
    }
    // The low three flag bits give the table size: 0 means 2 entries, 7 means 256. A missing
    // global table is the first of the two signs that DecodeFrame wants for a true-colour GIF.
    if ((state.screen.flags & kGlobalTableFlag) != 0) {
        state.global.Read(*stream, 2u << (state.screen.flags & 7));
    } else {
        ++state.trueColourSigns;
    }

    // This may fill in a 0 x 0 screen, so it must come before the size check below. The stream is
    // back just after the global table when it returns.
    info_.frameCount = CountFrames(stream, state.screen);
    if (info_.frameIndex < 0 || info_.frameIndex >= info_.frameCount) {
        return false;
    }
    // The screen is reserved (more than once: background, previous frame)
    // before any frame is read, so it may not be larger than the frames'
    // data could ever cover.
    const uint64_t screenPixels = static_cast<uint64_t>(state.screen.width) * static_cast<uint64_t>(state.screen.height);
    // The limit works out at 2731 pixels a byte, so a 65535 x 65535 screen would need about 1.57
    // million bytes of data behind it.
    if (!pixStoredDataCanYield(screenPixels, pixBytesAfterPosition(*stream), kMostPixelsPerLzwByte)) {
        return false;
    }
    // Counting read every extension; decoding starts from the file's state.
    control_ = GraphicControl{};
    ForgetTransparency();
    info_.frameDelay = 0;
    info_.disposalMethod = 0;

    GifBlockScanner scanner;
    while (!state.stop) {
        if (info_.escapeCode > 0) {
            return false;
        }
        const int value = scanner.Next(*stream);
        if (value < 0 || value == kTrailer) {
            break;
        }
        if (value == kExtensionIntroducer) {
            // A broken extension ends the loop but keeps the frames already composited, whereas a
            // false from DecodeFrame fails the whole decode.
            if (!ReadExtension(stream)) {
                break;
            }
        } else if (value == kImageSeparatorByte && !DecodeFrame(*stream, state)) {
            return false;
        }
    }

    if (state.trueColour && state.trueColourImage) {
        PixImage& picture = *state.trueColourImage;
        // A 24-bit picture has no palette for an index to point into, so the transparent colour
        // itself is stored. It is looked up before TakeBuffersFrom replaces this object's picture,
        // which still holds the last frame and its palette.
        if ((control_.flags & 1) != 0 && info_.transparentIndex >= 0) {
            RGBQUAD colour = LoadPaletteEntry(static_cast<uint32_t>(info_.transparentIndex));
            colour.rgbReserved = 0;
            picture.Info().transparentColor = colour;
            picture.Info().transparentIndex = 0;
        }
        TakeBuffersFrom(picture, true);
    }
    // Frames were counted but none could be read: not a picture.
    return state.decodedAny;
}

// Reads one frame and lays it over the screen. False means the whole decode has failed; a normal
// end, or data that stops short, is reported as true with state.stop set.
bool PixImageGIF::DecodeFrame(PixFile& stream, GifDecodeState& state)
{
    GifFrameDescriptor descriptor;
    if (!readGifDescriptor(stream, descriptor)) {
        state.stop = true;
        return true;
    }
    // CountFrames leaves out the same frames, and frameNumber does not advance here, so frameIndex
    // means the same frame in both passes.
    if (!descriptor.FitsIn(state.screen)) {
        return true;
    }
    // Only the first frame is tested, and both sides must differ: on a 100 x 100 screen a 50 x 20
    // frame is a sign, a 100 x 20 frame is not. Together with a missing global table and more than
    // one frame this selects true colour.
    if (state.frameNumber == 0 && descriptor.width != state.screen.width &&
        descriptor.height != state.screen.height) {
        ++state.trueColourSigns;
    }
    state.trueColour = state.trueColourSigns >= 2 && info_.frameCount > 1;
    state.previousNeeded = info_.decodeAllFrames || state.trueColour || state.frameNumber != info_.frameIndex;

    GifColourTable local;
    if (descriptor.HasLocalTable()) {
        local.Read(stream, descriptor.LocalTableSize());
    }
    const GifColourTable& table = descriptor.HasLocalTable() ? local : state.global;
    const uint32_t depth = gifDepthFor(table.size);
    // The background must be built before Create, because Create gives this object a bitmap of the
    // frame's size in place of the composited screen that the background is copied from.
    if (!BuildBackground(state, depth)) {
        return false;
    }
    if (Create(descriptor.width, descriptor.height, depth, kGifTypeId) == nullptr) {
        return false;
    }
    if (descriptor.HasLocalTable() || (state.screen.flags & kGlobalTableFlag) != 0) {
        BYTE red[256];
        BYTE green[256];
        BYTE blue[256];
        // Entries past the end of the table stay white. They matter when a transparent index is
        // set, since the full 256 entries are then passed on and the index may lie beyond the
        // table.
        std::memset(red, 255, sizeof(red));
        std::memset(green, 255, sizeof(green));
        std::memset(blue, 255, sizeof(blue));
        for (uint32_t i = 0; i < table.size; ++i) {
            red[i] = table.rgb[3 * i];
            green[i] = table.rgb[3 * i + 1];
            blue[i] = table.rgb[3 * i + 2];
        }
        SetPaletteFromPlanes(info_.transparentIndex >= 0 ? 256 : table.size, red, green, blue);
    }

    StartImageData(descriptor.Interlaced(), descriptor.height);
    // Reposition needs the place where the LZW data begins, so it is noted before DecodeLzw moves
    // the stream.
    const int32_t dataStart = stream.Position();
    ImageRowCursor cursor(*this);
    // Rows are stored bottom-up, so the frame's top line is the highest row.
    cursor.SeekRow(descriptor.height - 1);
    int32_t badCodes = 0;
    DecodeLzw(&stream, &cursor, descriptor.width, badCodes);
    if (info_.escapeCode != 0) {
        return false;
    }

    if (state.trueColour) {
        PlaceTrueColour(state, descriptor);
    } else {
        PixImageGIF& background = *state.background;
        // The overlay copies palette indices, so the background needs enough bits for them: index
        // 200 of an 8-bit frame does not fit a 4-bit screen.
        if (depth > background.BitCount()) {
            background.RaiseBitDepth(depth);
        }
        background.OverlayFrame(*this, descriptor);
        // The composite keeps the first frame's transparent index, not this frame's. An index
        // outside the palette becomes 0, such as 20 with 16 entries, while -1 passes through as no
        // transparency.
        background.info_.transparentIndex =
            state.firstTransparentIndex < static_cast<int32_t>(background.PaletteSize()) ? state.firstTransparentIndex
                                                                                          : 0;
        // The pixels were copied as indices, so the frame's colours have to follow them; the
        // smaller palette sets the limit.
        const uint32_t shared = std::min(PaletteSize(), background.PaletteSize());
        for (uint32_t i = 0; i < shared; ++i) {
            background.StorePaletteQuad(i, LoadPaletteEntry(i));
        }
        // From here on this object is the composited screen again, at screen size.
        TakeBuffersFrom(background, false);
        state.background.reset();
    }
    Reposition(stream, dataStart, badCodes);

    // Stored only now, because BuildBackground above still needed the value of the frame before.
    // Flags of 0x09 give disposal 2, with bit 0 marking transparency.
    state.previousDisposal = static_cast<BYTE>((control_.flags >> 2) & 7);
    info_.disposalMethod = state.previousDisposal;
    if (info_.decodeAllFrames && !state.trueColour) {
        if (state.frameNumber == 0) {
            FreeFrames();
        }
        // Running out of memory here only loses the kept copy, and decoding goes on. KeepFrame
        // takes ownership when it returns true; otherwise the copy is deleted here.
        PixImage* copy = new (std::nothrow) PixImage(*this, true);
        if (copy != nullptr) {
            copy->Info().decodeAllFrames = false;
            if (!KeepFrame(copy)) {
                delete copy;
            }
        }
    }
    // Disposal 0 and 1 leave the frame on the screen, so this becomes the picture to return to.
    // After disposal 2 or 3 the older copy stays, which lets several frames in a row with disposal
    // 3 go back to the same picture.
    if (state.previousDisposal <= 1 && state.previousNeeded) {
        state.previous.reset(new (std::nothrow) PixImage(*this, true));
    }
    state.decodedAny = true;
    if (state.frameNumber == info_.frameIndex && !info_.decodeAllFrames) {
        state.stop = true;
    } else {
        ++state.frameNumber;
    }
    return true;
}

// Makes the canvas for the coming frame in state.background, according to the disposal of the
// frame before: a blank screen for the first frame, a refilled one after disposal 2, the saved
// copy after disposal 3, and otherwise the current composite.
bool PixImageGIF::BuildBackground(GifDecodeState& state, uint32_t depth)
{
    std::unique_ptr<PixImageGIF> background(new (std::nothrow) PixImageGIF());
    if (!background) {
        return false;
    }
    bool built = false;
    if (state.frameNumber == 0 || !HasDib()) {
        background->AdoptInfoBlock(*this);
        built = background->Create(state.screen.width, state.screen.height, depth, kGifTypeId) != nullptr;
        if (built) {
            background->FillWithIndex(control_.transparentIndex);
            state.firstTransparentIndex = info_.transparentIndex;
            if (state.previousNeeded) {
                // Saving the blank screen gives a first frame with disposal 3 something to go back
                // to.
                state.previous.reset(new (std::nothrow) PixImage(*background, true));
            }
        }
    } else if (state.previousDisposal == kDisposeToBackground) {
        built = background->CopyFromImage(*this, false, false, false);
        if (built) {
            background->FillWithIndex(static_cast<BYTE>(state.firstTransparentIndex));
        }
    } else if (state.previousDisposal == kDisposeToPrevious && state.previous && state.previous->HasDib()) {
        // Without a saved copy this case falls through to the last branch, which keeps the current
        // screen. Here the canvas gets the copy's size and depth, so the pixel blocks match and
        // can be copied whole.
        const PixImage& previous = *state.previous;
        background->AdoptInfoBlock(*this);
        built = background->Create(previous.Width(), previous.Height(), previous.BitCount(), kGifTypeId) != nullptr;
        if (built) {
            const size_t paletteBytes = 4u * std::min(previous.PaletteSize(), background->PaletteSize());
            if (paletteBytes != 0) {
                std::memcpy(background->PaletteAddress(), previous.PaletteAddress(), paletteBytes);
            }
            std::memcpy(background->info_.pixelData, previous.Info().pixelData, background->header_.biSizeImage);
        }
    } else {
        built = background->CopyFromImage(*this, true, true, true);
    }
    if (!built) {
        // The text is taken over now because the background object is destroyed on return.
        SetLastError(background->LastError());
        return false;
    }
    state.background = std::move(background);
    return true;
}

void PixImageGIF::OverlayFrame(const PixImage& frame, const GifFrameDescriptor& descriptor)
{
    const int32_t screenWidth = header_.biWidth;
    const int32_t screenHeight = header_.biHeight;
    // The descriptor counts from the top, the rows from the bottom. On a screen 100 high, a frame
    // with top 10 and height 20 covers rows 70 to 89, and its own row 0 lands on row 70.
    const int32_t firstRow = std::max(0, screenHeight - descriptor.top - descriptor.height);
    const int32_t endRow = std::min(screenHeight, screenHeight - descriptor.top);
    const int32_t endColumn = std::min(screenWidth, descriptor.left + descriptor.width);
    const int32_t transparent = frame.Info().transparentIndex;
    if (BitCount() == 8 && frame.BitCount() == 8 && frame.PaletteSize() != 0 && HasDib() && frame.HasDib()) {
        OverlayByteRows(frame, descriptor.left, firstRow, endRow, endColumn, transparent);
        return;
    }
    for (int32_t row = firstRow; row < endRow; ++row) {
        for (int32_t column = descriptor.left; column < endColumn; ++column) {
            const BYTE index = frame.IndexAt(column - descriptor.left, row - firstRow);
            if (transparent < 0 || index != transparent) {
                StorePixelIndex(column, row, index);
            }
        }
    }
}

void PixImageGIF::OverlayByteRows(const PixImage& frame, int32_t left, int32_t firstRow, int32_t endRow,
                                  int32_t endColumn, int32_t transparent)
{
    // A negative difference would turn into a huge size_t, so it is cut to 0 first.
    const size_t count = endColumn > left ? static_cast<size_t>(endColumn - left) : 0;
    for (int32_t row = firstRow; row < endRow; ++row) {
        const BYTE* from = frame.RowAddress(row - firstRow);
        BYTE* to = RowAddress(row) + left;
        if (transparent < 0) {
            std::memcpy(to, from, count);
            continue;
        }
        for (size_t x = 0; x < count; ++x) {
            if (from[x] != transparent) {
                to[x] = from[x];
            }
        }
    }
}

// Merges a frame into the 24-bit picture by colour instead of index, so that frames with different
// palettes can stand side by side.
void PixImageGIF::PlaceTrueColour(GifDecodeState& state, const GifFrameDescriptor& descriptor)
{
    // DecodeFrame stops at frameIndex, so moving it to the last frame makes the decode go through
    // the whole file.
    info_.frameIndex = info_.frameCount - 1;
    if (!state.trueColourImage) {
        state.trueColourImage.reset(new (std::nothrow) PixImage(kGifTypeId));
        if (!state.trueColourImage) {
            return;
        }
        state.trueColourImage->AdoptInfoBlock(*this);
        if (state.trueColourImage->Create(state.screen.width, state.screen.height, 24, kGifTypeId) == nullptr) {
            // Without the picture the frame is simply not placed, and the next frame tries to
            // create it again.
            state.trueColourImage.reset();
            return;
        }
        std::memset(state.trueColourImage->Info().pixelData, 0, state.trueColourImage->Header().biSizeImage);
    }
    PixImage& picture = *state.trueColourImage;
    for (int32_t y = 0; y < descriptor.height; ++y) {
        const int32_t screenRow = state.screen.height - 1 - (descriptor.top + y);
        for (int32_t x = 0; x < descriptor.width; ++x) {
            picture.StorePixelQuad(descriptor.left + x, screenRow, ColorAtUnchecked(x, descriptor.height - 1 - y),
                                   false);
        }
    }
}

// Expects the stream just after the '!' and stores what it finds in this object's fields.
// CountFrames calls it too, which is why Decode resets those fields before the real pass.
bool PixImageGIF::ReadExtension(PixFile* stream)
{
    const int label = stream != nullptr ? stream->GetByte() : -1;
    if (label < 0) {
        return false;
    }
    if (label == kGraphicControlLabel) {
        const int size = stream->GetByte();
        BYTE record[4];
        const size_t read = stream->ReadBlock(record, 1, sizeof(record));
        // Four bytes are read whatever the size byte says, so a block of another size is refused.
        // A record of 09 0A 00 03 means transparency on, disposal 2, delay 10 and transparent
        // index 3.
        if (size < 0 || read != static_cast<size_t>(size)) {
            return false;
        }
        control_.flags = record[0];
        control_.delay = static_cast<uint16_t>(record[1] | (record[2] << 8));
        control_.transparentIndex = record[3];
        info_.transparentIndex = (control_.flags & 1) != 0 ? control_.transparentIndex : -1;
        info_.frameDelay = control_.delay;
        info_.disposalMethod = static_cast<BYTE>((control_.flags >> 2) & 7);
    } else if (label == kCommentLabel) {
        const int size = stream->GetByte();
        if (size < 0) {
            return false;
        }
        const size_t read = stream->ReadBlock(comment_, 1, static_cast<size_t>(size));
        // The size is a single byte, at most 255, so the terminator fits in the 256-byte buffer.
        // Only the first sub-block of a comment is kept.
        comment_[read] = '\0';
    } else if (label == kApplicationLabel) {
        BYTE identifier[kApplicationBlockBytes];
        if (stream->GetByte() != kApplicationBlockBytes ||
            stream->ReadBlock(identifier, 1, sizeof(identifier)) != sizeof(identifier)) {
            return false;
        }
        const int size = stream->GetByte();
        if (size < 0) {
            return true;
        }
        BYTE data[256];
        const size_t read = stream->ReadBlock(data, 1, static_cast<size_t>(size));
        // The count follows a leading byte, low byte first: 01 05 00 gives a loop count of 5.
        if (read > 2) {
            loopCount_ = static_cast<uint16_t>(data[1] | (data[2] << 8));
        }
    }
    // Unknown labels come straight here as well. Reading up to the closing 0 leaves the stream
    // where the block scanner expects it.
    return skipSubBlocks(*stream);
}

// A dry run of Decode's loop that steps over the frames without storing pixels, using the same LZW
// fields as the real pass.
int32_t PixImageGIF::CountFrames(PixFile* stream, GifScreen& screen)
{
    if (stream == nullptr) {
        return 0;
    }
    const int32_t start = stream->Position();
    int32_t count = 0;
    GifBlockScanner scanner;
    for (;;) {
        const int value = scanner.Next(*stream);
        if (value < 0 || value == kTrailer) {
            break;
        }
        if (value == kExtensionIntroducer) {
            ReadExtension(stream);
            continue;
        }
        if (value != kImageSeparatorByte) {
            continue;
        }
        GifFrameDescriptor descriptor;
        if (!readGifDescriptor(*stream, descriptor)) {
            break;
        }
        if (screen.width == 0 && screen.height == 0) {
            screen.width = descriptor.width;
            screen.height = descriptor.height;
        }
        if (!descriptor.FitsIn(screen)) {
            continue;
        }
        // Counted before its data is read, so a frame with damaged codes still has a number.
        ++count;
        if (descriptor.HasLocalTable()) {
            GifColourTable local;
            // Read only to move the stream past the table to the LZW data.
            local.Read(*stream, descriptor.LocalTableSize());
        }
        StartImageData(descriptor.Interlaced(), descriptor.height);
        const int32_t dataStart = stream->Position();
        int32_t badCodes = 0;
        DecodeLzw(stream, nullptr, descriptor.width, badCodes);
        Reposition(*stream, dataStart, badCodes);
    }
    stream->SeekTo(start, PixFile::kFromStart);
    return count;
}

namespace {

PixImage* createGif()
{
    return new (std::nothrow) PixImageGIF();
}

bool decodeGif(PixImage& object, PixFile* stream)
{
    // The cast holds only for an object that createGif made.
    return static_cast<PixImageGIF&>(object).Decode(stream);
}

}  // namespace

const PixFormatEntry& pixFormatGif()
{
    // The null stands where a format that can be written names its encoder; GIF is only read.
    static const PixFormatEntry entry{"GIF", kGifTypeId, kGifTypeId, createGif, decodeGif, nullptr, true};
    return entry;
}
