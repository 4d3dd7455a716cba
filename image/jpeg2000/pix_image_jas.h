#pragma once

#include <cstdint>

#include "image/core/pix_image.h"

struct JasColourLayout;
struct JasComponent;
struct JasGreyLayout;
struct JasRaster;
struct PixFormatEntry;

// The JPEG 2000 family: JP2 files (type 11) and code streams (12) through
// OpenJPEG, PGX (13), PNM P1-P6 (14) and Sun raster (15) read here. Three
// colour components of one precision, and a fourth that is opacity, make a
// 24-bit colour picture with an alpha plane (samples above 8 bits shifted
// down, subsampled chroma spread over the picture); a grey component and
// one named opacity make a grey picture with an alpha plane; any other
// layout is shown one component at a time as a grey picture, the component
// chosen by frameIndex, with frameCount set to the number of components.
class PixImageJAS : public PixImage {
public:
    PixImageJAS();

    // With escapeCode -1 on entry, reads the header only: width, height and
    // the type id, "output dimensions returned" in lastError, true.
    bool Decode(PixFile* stream);

private:
    static constexpr char kCannotLoad[] = "error: cannot load image data";
    static constexpr char kWrongFrame[] = "wrong frame!";

    bool Fail(const char* message);
    // A PNM of byte samples goes straight into the bitmap; any other takes
    // the component path.
    bool DecodePnm(PixFile& stream, uint32_t typeId);
    bool Store(JasRaster& raster, uint32_t typeId);
    // The bitmap built inside component 0's own plane, its rows from
    // rowsOffset on, which the image then owns.
    bool StoreColourInPlane(JasRaster& raster, const JasColourLayout& layout, size_t rowsOffset, uint32_t typeId);
    bool StoreColour(const JasRaster& raster, const JasColourLayout& layout, uint32_t typeId);
    // The alpha plane from an opacity component spread over the grid's.
    bool StoreOpacity(const JasComponent& opacity, const JasComponent& grid);
    bool StoreComponent(const JasRaster& raster, uint32_t typeId);
    bool StoreGreyWithOpacity(const JasGreyLayout& layout, uint32_t typeId);
    // A component as a grey picture of its precision (at most 8 bits), its
    // samples shifted down by `shift`, room kept for `alphaPlanes`.
    bool StoreGrey(const JasComponent& component, uint32_t shift, uint32_t typeId, uint32_t alphaPlanes);
    // Sets frameCount to the number of components; false when frameIndex
    // names none of them.
    bool SelectFrame(int32_t componentCount);
};

const PixFormatEntry& pixFormatJas();
