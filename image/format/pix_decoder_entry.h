#pragma once

#include <new>

#include "image/format/pix_format_registry.h"

class PixFile;
class PixImage;

// The dispatch's two hooks for a read-only format class with a
// `bool Decode(PixFile*)` member, so each decoder lists only its entry:
//   static const PixFormatEntry entry = pixDecoderEntry<PixImageTGA>("TGA", 7, 7);
template <class Format>
PixImage* pixCreateFormatObject()
{
    return new (std::nothrow) Format();
}

template <class Format>
bool pixDecodeAsFormat(PixImage& object, PixFile* stream)
{
    return static_cast<Format&>(object).Decode(stream);
}

template <class Format>
PixFormatEntry pixDecoderEntry(const char* name, uint32_t firstTypeId, uint32_t lastTypeId,
                               bool keepsFrameCountOnFailure = false)
{
    return PixFormatEntry{name,    firstTypeId, lastTypeId, &pixCreateFormatObject<Format>, &pixDecodeAsFormat<Format>,
                          nullptr, keepsFrameCountOnFailure};
}
