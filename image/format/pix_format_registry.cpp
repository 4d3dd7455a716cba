#include "image/format/pix_format_registry.h"

#include "image/bmp/pix_image_bmp.h"
#include "image/core/pix_image.h"
#include "image/gif/pix_image_gif.h"
#include "image/ico/pix_image_ico.h"
#include "image/jpeg/pix_image_jpg.h"
#include "image/png/pix_image_png.h"
#include "image/tiff/pix_image_tif.h"

PixFormatRegistry::PixFormatRegistry(std::initializer_list<const PixFormatEntry*> entries) : entries_(entries)
{
}

const PixFormatRegistry& PixFormatRegistry::BuiltIn()
{
    // A new format: give its class a PixFormatEntry and list it here. PSD
    // and camera raw come later; until then their ids fail like unknown ones.
    static const PixFormatRegistry registry{&pixFormatBmp(), &pixFormatGif(), &pixFormatIco(), &pixFormatJpeg(), &pixFormatPng(),
                                            &pixFormatTiff()};
    return registry;
}

const PixFormatEntry* PixFormatRegistry::Find(uint32_t typeId) const
{
    if (PixImage::FormatIdToIndex(typeId) == 0) {
        return nullptr;
    }
    for (const PixFormatEntry* entry : entries_) {
        if (entry != nullptr && typeId >= entry->firstTypeId && typeId <= entry->lastTypeId) {
            return entry;
        }
    }
    return nullptr;
}
