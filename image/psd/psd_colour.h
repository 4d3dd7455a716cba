#pragma once

#include <cstdint>

#include "image/psd/psd_reader.h"

// Colour modes of the file header (and of pattern images).
constexpr int32_t psd_mode_bitmap = 0;
constexpr int32_t psd_mode_greyscale = 1;
constexpr int32_t psd_mode_indexed = 2;
constexpr int32_t psd_mode_rgb = 3;
constexpr int32_t psd_mode_cmyk = 4;
constexpr int32_t psd_mode_multichannel = 7;
constexpr int32_t psd_mode_duotone = 8;
constexpr int32_t psd_mode_lab = 9;

constexpr psd_argb psd_transparent_white = 0x00FFFFFFu;

constexpr psd_argb psd_make_argb(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue)
{
    return (alpha << 24) | ((red & 0xFF) << 16) | ((green & 0xFF) << 8) | (blue & 0xFF);
}

// The colour table an indexed picture looks up. in_use and transparent are
// -1 when the document says nothing about them.
struct psd_palette {
    const psd_argb* colours;
    int32_t count;
    int32_t in_use;
    int32_t transparent;
};

// Decoded planes of one picture: colour planes in the mode's order (null for
// one the data lacks, read as 0) and the transparency (null: opaque).
// Samples are bytes, or big-endian 16-bit values at depth 16; at depth 1 the
// first plane holds rows of whole bytes.
struct psd_planes {
    const uint8_t* colour[4];
    const uint8_t* alpha;
    int32_t width, height;
    int32_t depth;
    // RGB colours composited over white by their alpha, as Photoshop stores
    // the merged picture of a document with transparency: converted back.
    // Set for a merged picture that shows the matte (psd_white_matte.h).
    bool over_white;
};

// Colour planes of a mode (1 for bitmap, grey, duotone and indexed; 3 for RGB
// and Lab; 4 for CMYK; 3 for multichannel, whose fourth plane is optional).
int32_t psd_colour_planes(int32_t mode);
// Whether the mode's merged picture can carry a transparency plane.
bool psd_mode_has_transparency(int32_t mode);
// Decides, before the merged data is converted, which of its planes are
// colour, whether the next one is the marked transparency, and so where the
// alpha channels start (colour_channels, merged_has_transparency).
void psd_settle_merged_channels(psd_reader* reader);

// Whether the mode and depth pair has a converter.
bool psd_has_converter(int32_t mode, int32_t depth);
// Fills width x height values; a pair without a converter leaves them as
// they are and answers psd_status_unsupported_colour_mode.
psd_status psd_convert_planes(const psd_planes& planes, int32_t mode, const psd_palette& palette, psd_argb* out);
// The merged data's planes in the decode buffer (plane_size apart).
psd_planes psd_merged_planes(const psd_reader* reader);
// The merged picture from them.
psd_status psd_convert_merged(psd_reader* reader);
// The planes of a picture stored as consecutive planes, `colour_channels`
// of them colour (the one after the mode's colour planes, if present, being
// the transparency), `plane_count` planes in all.
psd_planes psd_consecutive_planes(int32_t mode, const uint8_t* base, int32_t plane_size, int32_t plane_count,
                                  int32_t colour_channels, int32_t width, int32_t height, int32_t depth);
// A layer's pixels from its channel slots in the decode buffer.
psd_status psd_convert_layer(psd_reader* reader, psd_layer* layer);
psd_palette psd_document_palette(const psd_reader* reader);

psd_argb psd_read_colour(psd_reader* reader);
// The four components of a colour structure whose space was read apart.
psd_argb psd_read_colour_components(psd_reader* reader, int32_t space);
psd_status psd_colour_to_argb(int32_t space, const int16_t components[4], psd_argb* out);
psd_argb psd_lab_to_argb(uint32_t alpha, double l, double a, double b);
psd_argb psd_xyz_to_argb(uint32_t alpha, double x, double y, double z);
psd_argb psd_hsb_to_argb(double hue, double saturation, double brightness);
psd_argb psd_cmyk_to_argb(double c, double m, double y, double k);
