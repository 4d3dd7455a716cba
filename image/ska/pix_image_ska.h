#pragma once

#include "image/core/pix_image.h"

struct PixFormatEntry;

// SKA: a 9-byte header (width, height, depth code 3, signature 00 00 00 01),
// 256 red-green-blue palette entries, then one index byte per pixel, rows
// top first without padding. Failures leave no message.
class PixImageSKA : public PixImage {
public:
    PixImageSKA();

    // With escapeCode -1 on entry, checks the header and returns width,
    // height and typeId 18 without pixels.
    bool Decode(PixFile* stream);
};

const PixFormatEntry& pixFormatSka();
