/*
 * Declares the record that holds a layer's type tool data, with the functions that fill and free
 * it.
 */
#pragma once

#include <cstdint>

#include "image/psd/psd_reader.h"

struct psd_type_face {
    uint16_t mark;
    int32_t font_type;
    char font_name[256];
    char font_family[256];
    char font_style[256];
    uint16_t script;
    // Number of values in axes; both stay zero when the file gives no axes.
    int32_t axis_count;
    int32_t* axes;
};

struct psd_type_style {
    uint16_t mark, face_mark;
    int32_t size, tracking, kerning, leading, base_shift;
    bool auto_kern, rotate;
};

struct psd_type_line {
    int32_t character_count;
    uint16_t orientation, alignment, actual_char, style;
};

// Owns the three arrays and, through faces, each face's axes. Every count belongs to the pointer
// declared after it, which is null while the count is 0.
struct psd_type_tool {
    double transform[6];  // xx, xy, yx, yy, tx, ty
    uint16_t face_count;
    psd_type_face* faces;
    uint16_t style_count;
    psd_type_style* styles;
    uint16_t text_type;
    int32_t scaling_factor, character_count, horizontal_placement, vertical_placement, select_start, select_end;
    uint16_t line_count;
    psd_type_line* lines;
    psd_argb text_colour;
    bool anti_alias;
};

psd_status psd_read_type_tool(psd_reader* reader, psd_layer* layer);
void psd_type_tool_release(psd_type_tool* record);
