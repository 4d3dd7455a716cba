#include "image/psd/pix_image_psd.h"

#include "image/format/pix_decoder_entry.h"
#include "image/psd/psd_file_reader.h"
#include "image/psd/psd_merged_picture.h"

namespace {

constexpr uint32_t kPsdTypeId = 20;
constexpr char kMallocFailed[] = "PixImagePSD: psd_status_malloc_failed";
constexpr char kMainLoopFailed[] = "PixImagePSD: psd_main_loop failed";

}  // namespace

PixImagePSD::PixImagePSD() : PixImage(kPsdTypeId) {}

bool PixImagePSD::Decode(PixFile* stream)
{
    if (stream == nullptr) {
        return false;
    }
    PsdFileReader reader(stream);
    if (!reader.Valid()) {
        SetLastError(kMallocFailed);
        return false;
    }
    reader.ForMergedPictureOnly();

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
    if (!psd_has_merged_picture(*reader.get()) && reader->width > 0 && reader->height > 0) {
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
    psd_write_merged_picture(*reader.get(), *this, withAlpha);
    return true;
}

const PixFormatEntry& pixFormatPsd()
{
    static const PixFormatEntry entry = pixDecoderEntry<PixImagePSD>("PSD", kPsdTypeId, kPsdTypeId);
    return entry;
}
