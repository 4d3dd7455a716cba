/*
 * Deleters that let unique_ptr hold OpenJPEG's handles, so an early return frees them through the
 * matching OpenJPEG call. unique_ptr skips its deleter for a null pointer, so a failed create call
 * needs no special handling.
 */
#pragma once

#include <openjpeg-2.5/openjpeg.h>

#include <memory>

// Owners of OpenJPEG's codec, stream and image objects.
struct JasOpenJpegCodecRelease {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct JasOpenJpegStreamRelease {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct JasOpenJpegImageRelease {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

using JasOpenJpegCodec = std::unique_ptr<opj_codec_t, JasOpenJpegCodecRelease>;
using JasOpenJpegStream = std::unique_ptr<opj_stream_t, JasOpenJpegStreamRelease>;
using JasOpenJpegImage = std::unique_ptr<opj_image_t, JasOpenJpegImageRelease>;
