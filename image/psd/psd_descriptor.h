#pragma once

#include <cstdint>

#include "image/psd/psd_reader.h"

struct psd_colour_stop {
    int32_t location;
    int32_t midpoint;
    psd_argb colour;
    int32_t stop_kind;  // 0 foreground, 1 background, 2 user
};

struct psd_transparency_stop {
    int32_t location;
    int32_t midpoint;
    uint16_t opacity;
};

struct psd_gradient {
    int32_t interpolation;
    int32_t name_length;
    uint16_t* name;
    uint16_t colour_stop_count;
    psd_colour_stop* colour_stops;
    uint16_t transparency_stop_count;
    psd_transparency_stop* transparency_stops;
};

struct psd_pattern_ref {
    int32_t name_length;
    uint16_t* name;
    char identifier[256];
};

constexpr int psd_contour_size = 256;
constexpr int psd_contour_max_points = 256;

// An identifier as stored: a 32-bit length, then that many bytes of text,
// or a 4-byte key when the length is 0. Text is kept (up to 255 bytes,
// zero-terminated) and key is 0 for text.
struct psd_identifier {
    uint32_t key;
    char text[256];
    bool is_text;
};

void psd_read_identifier(psd_reader* reader, psd_identifier* identifier);
// Skips an identifier.
void psd_skip_identifier(psd_reader* reader);
// Skips a Unicode string (a 32-bit unit count, then the units).
void psd_skip_unicode_string(psd_reader* reader);
// Reads a 32-bit count of UTF-16 units and the units into a new zero-filled
// array; false when it cannot be allocated (or the document lacks them).
bool psd_read_unicode_units(psd_reader* reader, int32_t* length, uint16_t** units);

// The version that leads every descriptor the reader understands.
constexpr int32_t kPsdDescriptorVersion = 16;

void psd_skip_value(uint32_t type, psd_reader* reader);
void psd_skip_descriptor(psd_reader* reader);
void psd_skip_list(psd_reader* reader);
void psd_skip_reference(psd_reader* reader);
psd_argb psd_read_colour_object(psd_reader* reader);
void psd_read_gradient(psd_gradient* gradient, psd_reader* reader);
void psd_gradient_release(psd_gradient* gradient);
int32_t psd_read_gradient_type(psd_reader* reader);
void psd_read_pattern_ref(psd_pattern_ref* pattern, psd_reader* reader);
void psd_pattern_ref_release(psd_pattern_ref* pattern);
void psd_read_point(int32_t* x, int32_t* y, psd_reader* reader);
int32_t psd_read_descriptor_blend(psd_reader* reader);
int32_t psd_read_technique(psd_reader* reader);
void psd_read_contour(uint8_t* table, psd_reader* reader);
void psd_build_contour_table(uint8_t* table, int32_t count, const uint8_t* inputs, const uint8_t* outputs,
                             const bool* corners);
void psd_identity_contour(uint8_t* table);

// Whether a loop over `count` items from the document may go on: the
// document still has bytes and the count is not spent.
inline bool psd_more_items(const psd_reader* reader, int64_t index, int64_t count)
{
    return index < count && !psd_exhausted(reader);
}
