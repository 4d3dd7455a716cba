#pragma once

#include "image/core/pix_image.h"

class PixFile;
struct PixFormatEntry;

// Photoshop documents: the merged picture as a 24-bit image, with its
// transparency plane, when the document marks one, as the alpha plane.
// Layers, masks, effects and saved selections are read but do not change
// the picture.
class PixImagePSD : public PixImage {
public:
    PixImagePSD();

    // Reads from the stream's current position. With escapeCode -1 on entry,
    // checks the file header and returns width, height and typeId 20
    // without pixels.
    bool Decode(PixFile* stream);
};

const PixFormatEntry& pixFormatPsd();
