#include "image/psd/pix_image_psd.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "image/format/pix_decoder_entry.h"
#include "image/psd/psd_reader.h"
#include "image/stream/pix_file.h"

namespace {

constexpr uint32_t kPsdTypeId = 20;
constexpr char kMallocFailed[] = "PixImagePSD: psd_status_malloc_failed";
constexpr char kMainLoopFailed[] = "PixImagePSD: psd_main_loop failed";

int32_t streamSize(void* stream)
{
    return static_cast<PixFile*>(stream)->TotalSize();
}

int streamSeek(void* stream, int32_t offset, int origin)
{
    return static_cast<PixFile*>(stream)->SeekTo(offset, origin) ? 1 : 0;
}

size_t streamRead(void* stream, void* buffer, size_t elementSize, size_t count)
{
    return static_cast<PixFile*>(stream)->ReadBlock(buffer, elementSize, count);
}

struct ReaderRelease {
    void operator()(psd_reader* reader) const
    {
        psd_reader_release(reader);
        std::free(reader);
    }
};
using ReaderPtr = std::unique_ptr<psd_reader, ReaderRelease>;

}  // namespace

PixImagePSD::PixImagePSD() : PixImage(kPsdTypeId) {}

bool PixImagePSD::Decode(PixFile* stream)
{
    if (stream == nullptr) {
        return false;
    }
    ReaderPtr reader(static_cast<psd_reader*>(std::calloc(1, sizeof(psd_reader))));
    if (reader == nullptr) {
        SetLastError(kMallocFailed);
        return false;
    }
    const psd_stream_ops ops{&streamSize, &streamSeek, &streamRead};
    reader->stream = stream;
    reader->ops = &ops;
    reader->file_length = stream->TotalSize();
    reader->merged_picture_only = true;

    if (info_.escapeCode == -1) {
        if (reader->file_length <= 0 || psd_read_file_header(reader.get()) != psd_status_done) {
            SetLastError(kMainLoopFailed);
            return false;
        }
        header_.biWidth = reader->width;
        header_.biHeight = reader->height;
        info_.typeId = kPsdTypeId;
        return true;
    }

    if (psd_main_loop(reader.get()) != psd_status_done) {
        SetLastError(kMainLoopFailed);
        return false;
    }
    // A document of some size but without channels has no merged picture:
    // nothing would fill the new image's pixels.
    if (reader->merged == nullptr && reader->width > 0 && reader->height > 0) {
        SetLastError(kMainLoopFailed);
        return false;
    }
    // Only the merged picture's own transparency plane is the image's alpha;
    // saved selections and spot channels are not.
    const bool transparent = reader->merged_has_transparency;
    ForgetTransparency();
    if (Create(reader->width, reader->height, 24, kPsdTypeId, transparent ? 1 : 0) == nullptr) {
        return false;
    }
    const bool withAlpha = transparent && ReserveAlphaPlane();
    const psd_argb* merged = reader->merged;
    const int32_t width = reader->width;
    const int32_t height = reader->height;
    const int32_t columns = std::min(width, Width());
    for (int32_t r = 0; r < height; ++r, merged += width) {
        const int32_t y = height - 1 - r;
        BYTE* row = RowAddress(y);
        if (row != nullptr) {
            for (int32_t x = 0; x < columns; ++x) {
                const psd_argb value = merged[x];
                row[3 * x] = static_cast<BYTE>(value);
                row[3 * x + 1] = static_cast<BYTE>(value >> 8);
                row[3 * x + 2] = static_cast<BYTE>(value >> 16);
            }
        }
        BYTE* alphaRow = withAlpha ? AlphaAddress(0, y) : nullptr;
        if (alphaRow != nullptr) {
            for (int32_t x = 0; x < width; ++x) {
                alphaRow[x] = static_cast<BYTE>(merged[x] >> 24);
            }
        }
    }
    return true;
}

const PixFormatEntry& pixFormatPsd()
{
    static const PixFormatEntry entry = pixDecoderEntry<PixImagePSD>("PSD", kPsdTypeId, kPsdTypeId);
    return entry;
}
