#pragma once

#include "image/core/pix_image.h"

class PixFile;
struct PixFormatEntry;

// Camera raw files: DNG and the makers' raw layouts that the decoder under
// image/raw carries, decoded into a 24-bit picture.
class PixImageRAW : public PixImage {
public:
    PixImageRAW();

    // With escapeCode -1 on entry, identifies the file and returns width,
    // height and typeId 19 without pixels (and true).
    bool Decode(PixFile* stream);
};

const PixFormatEntry& pixFormatRaw();
