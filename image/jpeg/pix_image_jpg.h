#pragma once

#include <memory>

#include "image/core/pix_image.h"

class ExifReader;
struct PixFormatEntry;
struct JpegReadContext;

// Baseline and progressive JPEG over libjpeg, grey, colour and CMYK, with
// the EXIF summary of the file in exifInfo. The JPEG option word
// (codecOptions of format 3): 0x80 grey output, 0x100 colour quantisation to
// jpegQuality colours, 0x200 the dither mode below, 0x400 one-pass
// quantisation, 0x800 no fancy upsampling. jpegScale divides the size.
class PixImageJPG : public PixImage {
public:
    PixImageJPG();
    ~PixImageJPG() override;

    // With escapeCode -1 on entry, reads the header only: the scaled width
    // and height and typeId 3.
    bool Decode(PixFile* stream);
    // Fills exifInfo from the file's marker sections and leaves the stream
    // where it was; answers whether an EXIF block was read.
    bool ReadExif(PixFile* stream);

    // libjpeg's J_DITHER_MODE, used with option 0x200.
    int ditherMode = 0;

private:
    bool ReadPicture(JpegReadContext& context);
    void ApplyOptions(JpegReadContext& context);
    bool CreatePicture(JpegReadContext& context);
    void ReadResolution(JpegReadContext& context);
    bool ReadRows(JpegReadContext& context);

    std::unique_ptr<ExifReader> exifReader_;
};

const PixFormatEntry& pixFormatJpeg();
