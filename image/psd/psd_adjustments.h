#pragma once

#include <cstdint>

#include "image/psd/psd_descriptor.h"
#include "image/psd/psd_reader.h"

constexpr int psd_level_count = 29;
constexpr int psd_curve_max_points = 19;

struct psd_level_entry {
    uint16_t input_floor, input_ceiling, output_floor, output_ceiling;
    float gamma;
};

struct psd_levels {
    psd_level_entry levels[psd_level_count];
    uint16_t extra_count;
    psd_level_entry* extra_levels;
};

struct psd_curve {
    uint16_t channel;
    uint16_t point_count;
    uint16_t outputs[psd_curve_max_points];
    uint16_t inputs[psd_curve_max_points];
};

struct psd_curves {
    uint16_t curve_count;
    psd_curve* curves;
};

struct psd_brightness_contrast {
    uint16_t brightness, contrast, mean;
    uint8_t lab_only;
};

// Indexed by tone range: shadows, midtones, highlights.
struct psd_colour_balance {
    uint16_t cyan_red[3], magenta_green[3], yellow_blue[3];
    uint8_t preserve_luminosity;
};

struct psd_hue_saturation {
    uint8_t colorize;
    uint16_t colorization_hue, colorization_saturation, colorization_lightness;
    uint16_t master_hue, master_saturation, master_lightness;
    uint16_t ranges[6][4];    // begin ramp, begin sustain, end sustain, end ramp
    uint16_t settings[6][3];  // hue, saturation, lightness
};

struct psd_selective_colour {
    uint16_t method;
    uint16_t cyan[10], magenta[10], yellow[10], black[10];
};

struct psd_threshold {
    uint16_t level;
};

struct psd_posterize {
    uint16_t levels;
};

struct psd_channel_mixer {
    uint8_t monochrome;
    uint16_t values[5][4];  // values[j][g]: value j of output group g
};

struct psd_photo_filter {
    int32_t x, y, z;
    int32_t density;
    bool preserve_luminosity;
};

struct psd_gradient_map {
    bool reverse, dither;
    int32_t name_length;
    uint16_t* name;
    uint16_t colour_stop_count;
    psd_colour_stop* colour_stops;
    uint16_t transparency_stop_count;
    psd_transparency_stop* transparency_stops;
    uint16_t expansion_count, interpolation, length, mode;
    int32_t random_seed;
    uint16_t show_transparency, vector_colour;
    int32_t roughness;
    psd_argb min_colour, max_colour;
};

struct psd_solid_colour {
    uint32_t class_id;
    psd_argb colour;
};

struct psd_gradient_fill {
    uint32_t class_id;
    double angle;
    int32_t gradient_type;  // 0 linear, 1 radial, 2 angle, 3 reflected, 4 diamond
    int32_t scale;
    bool reverse, dither, align;
    psd_gradient gradient;
};

struct psd_pattern_fill {
    uint32_t class_id;
    psd_pattern_ref pattern;
    int32_t scale;
};

// Whether a key of additional layer information is an adjustment or fill.
bool psd_is_adjustment_key(uint32_t key);
// Reads an adjustment or fill block into a record appended to the layer;
// any other key is left for the caller to skip.
psd_status psd_read_adjustment(psd_reader* reader, psd_layer* layer, uint32_t key, int32_t length);
// Frees a record of the entry list by its type (the invert entry has none).
void psd_adjustment_release(int32_t type, void* record);
