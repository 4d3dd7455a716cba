#pragma once

#include <cstdint>

class PixFile;
class PixFormatRegistry;
class PixImage;

// The order in which a picture of unknown type (0) is tried: BMP, JPEG, ICO,
// GIF, PNG, TIFF, MNG, TGA, PCX, WBMP, WMF, JPEG 2000, SKA, camera raw, PSD.
constexpr uint32_t kPixTrialOrder[] = {1, 3, 5, 2, 4, 6, 17, 7, 8, 9, 10, 11, 18, 19, 20};

// The dispatch over a given set of formats. PixImage::Decode, Encode,
// DecodeFromFile and EncodeToFile run these over PixFormatRegistry::BuiltIn().
bool pixDecodeWith(const PixFormatRegistry& formats, PixImage& target, PixFile* stream, uint32_t typeId);
bool pixEncodeWith(const PixFormatRegistry& formats, PixImage& source, PixFile* stream, uint32_t typeId);
bool pixDecodeFileWith(const PixFormatRegistry& formats, PixImage& target, const wchar_t* path, uint32_t typeId);
bool pixEncodeFileWith(const PixFormatRegistry& formats, PixImage& source, const wchar_t* path, uint32_t typeId);
