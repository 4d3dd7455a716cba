#pragma once

#include <memory>

#include "image/psd/psd_reader.h"

class PixFile;

// A PSD reader record over one of the image library's streams: zero-filled,
// its file length taken from the stream, released and freed when it goes.
class PsdFileReader {
public:
    explicit PsdFileReader(PixFile* stream);
    // The record points at ops_: it stays where it was made.
    PsdFileReader(const PsdFileReader&) = delete;
    PsdFileReader& operator=(const PsdFileReader&) = delete;

    // Asks for the merged picture alone, as PixImagePSD shows it: layer
    // records are read and checked, layer pixels are not made, and the
    // merged data's planes are kept for psd_write_merged_picture.
    void ForMergedPictureOnly();

    // False when the record could not be allocated.
    bool Valid() const { return reader_ != nullptr; }
    psd_reader* get() const { return reader_.get(); }
    psd_reader* operator->() const { return reader_.get(); }

private:
    struct Release {
        void operator()(psd_reader* reader) const;
    };

    psd_stream_ops ops_;
    std::unique_ptr<psd_reader, Release> reader_;
};
