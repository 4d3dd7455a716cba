/*
 * Feeds an in-memory document to the C PSD reader through three static callbacks. The constructor
 * hands over the object itself as the stream pointer, which the callbacks cast back, so position
 * and call counts stay per object.
 */
#include "psd_reader_run.h"

#include <algorithm>
#include <cstring>

namespace image_test {

PsdReaderRun::PsdReaderRun(std::string bytes) : bytes_(std::move(bytes))
{
    ops_ = psd_stream_ops{&Size, &Seek, &Read};
    reader_.stream = this;
    reader_.ops = &ops_;
    reader_.file_length = static_cast<int32_t>(bytes_.size());
}

PsdReaderRun::~PsdReaderRun()
{
    psd_reader_release(&reader_);
}

psd_status PsdReaderRun::Run()
{
    return psd_main_loop(&reader_);
}

int32_t PsdReaderRun::Size(void* self)
{
    return static_cast<int32_t>(static_cast<PsdReaderRun*>(self)->bytes_.size());
}

int PsdReaderRun::Seek(void* self, int32_t offset, int origin)
{
    auto* run = static_cast<PsdReaderRun*>(self);
    ++run->seekCalls_;
    const int64_t base = origin == 1 ? static_cast<int64_t>(run->position_) : 0;
    const int64_t target = base + offset;
    // The end itself is a valid target. Outside 0..size the position is parked at the end, so a
    // read after a failed seek yields nothing.
    if (target < 0 || target > static_cast<int64_t>(run->bytes_.size())) {
        run->position_ = run->bytes_.size();
        return 0;
    }
    run->position_ = static_cast<size_t>(target);
    return 1;
}

size_t PsdReaderRun::Read(void* self, void* buffer, size_t elementSize, size_t count)
{
    auto* run = static_cast<PsdReaderRun*>(self);
    ++run->readCalls_;
    const size_t wanted = elementSize * count;
    const size_t given = std::min(wanted, run->bytes_.size() - run->position_);
    std::memcpy(buffer, run->bytes_.data() + run->position_, given);
    run->position_ += given;
    // Only whole elements are reported, though the position also moves past a partial one: 10
    // bytes left with elements of 4 gives 2.
    return elementSize == 0 ? 0 : given / elementSize;
}

}  // namespace image_test
