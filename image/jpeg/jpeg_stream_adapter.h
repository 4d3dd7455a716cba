#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

class PixFile;

// libjpeg's source and destination managers over a PixFile. The managers
// come first so that libjpeg's pointer to either leads back here.
struct JpegStreamAdapter {
    static constexpr size_t kBufferBytes = 4096;

    jpeg_source_mgr source;
    jpeg_destination_mgr destination;
    PixFile* stream;
    JOCTET* buffer;
    bool startOfFile;

    // Plain data on purpose: it lives across libjpeg's long jumps, so it
    // is opened and closed by hand on every way out.
    bool Open(PixFile* file);
    void Close();
    void AttachSource(j_decompress_ptr decompressor);
    void AttachDestination(j_compress_ptr compressor);
};
