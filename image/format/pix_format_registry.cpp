/*
 * Holds pointers to the format entries and finds the one that serves a type id by scanning them in
 * list order.
 */
#include "image/format/pix_format_registry.h"

#include "image/bmp/pix_image_bmp.h"
#include "image/core/pix_image.h"
#include "image/gif/pix_image_gif.h"
#include "image/ico/pix_image_ico.h"
#include "image/jpeg/pix_image_jpg.h"
#include "image/jpeg2000/pix_image_jas.h"
#include "image/metafile/pix_image_wmf.h"
#include "image/mng/pix_image_mng.h"
#include "image/pcx/pix_image_pcx.h"
#include "image/png/pix_image_png.h"
#include "image/psd/pix_image_psd.h"
#include "image/raw/pix_image_raw.h"
#include "image/ska/pix_image_ska.h"
#include "image/tga/pix_image_tga.h"
#include "image/tiff/pix_image_tif.h"
#include "image/wbmp/pix_image_wbmp.h"

// Copies only the pointers, so each entry must outlive the registry.
PixFormatRegistry::PixFormatRegistry(std::initializer_list<const PixFormatEntry*> entries) : entries_(entries)
{
}

// Built on the first call, then shared. List order does not decide how type 0 is tried: that
// follows kPixTrialOrder, which needs a new format's first id too.
const PixFormatRegistry& PixFormatRegistry::BuiltIn()
{
    // A new format: give its class a PixFormatEntry and list it here.
    static const PixFormatRegistry registry{&pixFormatBmp(),  &pixFormatGif(),  &pixFormatIco(), &pixFormatJpeg(),
                                            &pixFormatPng(),  &pixFormatTiff(), &pixFormatMng(), &pixFormatTga(),
                                            &pixFormatPcx(),  &pixFormatWbmp(), &pixFormatWmf(), &pixFormatJas(),
                                            &pixFormatSka(),  &pixFormatRaw(),  &pixFormatPsd()};
    return registry;
}

const PixFormatEntry* PixFormatRegistry::Find(uint32_t typeId) const
{
    // Refuses an id without an index even if an entry's range covers it.
    if (PixImage::FormatIdToIndex(typeId) == 0) {
        return nullptr;
    }
    for (const PixFormatEntry* entry : entries_) {
        // Both ends are inclusive: a range of 11 to 15 serves id 13. Where ranges overlap, the
        // earlier entry wins.
        if (entry != nullptr && typeId >= entry->firstTypeId && typeId <= entry->lastTypeId) {
            return entry;
        }
    }
    return nullptr;
}
