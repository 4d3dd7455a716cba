/*
 * Lets the PSD reader draw its bytes from a PixFile. Three static functions adapt the stream's
 * methods to the callbacks in ops_, and the constructor ties stream, callbacks and file length to
 * a zeroed record.
 */
#include "image/psd/psd_file_reader.h"

#include <cstdlib>

#include "image/stream/pix_file.h"

namespace {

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

}  // namespace

void PsdFileReader::Release::operator()(psd_reader* reader) const
{
    // The contents go first, while the record that points to them still exists; only then is its
    // own memory freed.
    psd_reader_release(reader);
    std::free(reader);
}

PsdFileReader::PsdFileReader(PixFile* stream)
    : ops_{&streamSize, &streamSeek, &streamRead},
      reader_(static_cast<psd_reader*>(std::calloc(1, sizeof(psd_reader))))
{
    if (reader_ != nullptr) {
        reader_->stream = stream;
        reader_->ops = &ops_;
        reader_->file_length = stream->TotalSize();
    }
}

void PsdFileReader::ForMergedPictureOnly()
{
    if (reader_ != nullptr) {
        reader_->merged_picture_only = true;
        reader_->merged_planes_kept = true;
    }
}
