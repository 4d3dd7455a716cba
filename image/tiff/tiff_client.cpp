/*
 * Lets libtiff read a TIFF through a PixFile by giving it callbacks whose handle is the stream's
 * address. The callbacks that do any work cast the handle back, so the stream must outlive the
 * TIFF handle. The allocation limit and the warning handler travel in an options object that is
 * needed only while the handle is being opened.
 */
#include "image/tiff/tiff_client.h"

#include <cstdint>

#include "image/stream/pix_file.h"
#include "image/tiff/tiff_warning_log.h"
#include "utility/scoped_resource.h"

namespace {

PixFile* fileOf(thandle_t handle)
{
    return static_cast<PixFile*>(handle);
}

tmsize_t streamReadProc(thandle_t handle, void* buffer, tmsize_t size)
{
    if (size <= 0) {
        return 0;
    }
    return static_cast<tmsize_t>(fileOf(handle)->ReadBlock(buffer, 1, static_cast<size_t>(size)));
}

tmsize_t streamWriteProc(thandle_t handle, void* buffer, tmsize_t size)
{
    if (size <= 0) {
        return 0;
    }
    return static_cast<tmsize_t>(fileOf(handle)->WriteBlock(buffer, 1, static_cast<size_t>(size)));
}

toff_t tiffSeekProc(thandle_t handle, toff_t offset, int origin)
{
    const toff_t refused = static_cast<toff_t>(-1);
    if (offset == refused) {
        return refused;
    }
    // The stream's offsets are 32-bit: anything beyond lies outside the file.
    const int64_t signedOffset = static_cast<int64_t>(offset);
    // Read as signed, a backward offset comes out negative: 2^64 - 10 is -10. An offset of
    // 3000000000 is refused here, before the cast to 32 bits could wrap it.
    if (signedOffset > INT32_MAX || signedOffset < INT32_MIN ||
        !fileOf(handle)->SeekTo(static_cast<int32_t>(signedOffset), origin)) {
        return refused;
    }
    if (origin == PixFile::kFromStart) {
        return offset;
    }
    return static_cast<toff_t>(fileOf(handle)->Position());
}

int closeProc(thandle_t)
{
    return 0;
}

toff_t sizeProc(thandle_t handle)
{
    const int32_t size = fileOf(handle)->TotalSize();
    // A negative size would become a huge one in the unsigned toff_t, so it is reported as 0.
    return size > 0 ? static_cast<toff_t>(size) : 0;
}

int mapProc(thandle_t, void**, toff_t*)
{
    // Zero tells libtiff that the file cannot be mapped, so it reads through streamReadProc
    // instead.
    return 0;
}

void unmapProc(thandle_t, void*, toff_t)
{
}

struct TiffOpenOptionsTraits {
    using pointer = TIFFOpenOptions*;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer options) noexcept { TIFFOpenOptionsFree(options); }
};

}  // namespace

TIFF* openTiffOnStream(PixFile& stream, TiffWarningLog& warnings)
{
    utility::ScopedResource<TiffOpenOptionsTraits> options(TIFFOpenOptionsAlloc());
    if (!options) {
        return nullptr;
    }
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kTiffMostSingleAllocation);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), TiffWarningLog::Handle, &warnings);
    return TIFFClientOpenExt("TIFF IMAGE", "rb", static_cast<thandle_t>(&stream), streamReadProc, streamWriteProc,
                             tiffSeekProc, closeProc, sizeProc, mapProc, unmapProc, options.get());
}
