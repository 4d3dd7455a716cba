/*
 * Describes the effects of a layer as plain records, one struct for each kind, all gathered by
 * value in psd_effects. The layer reader calls psd_read_effects for an "lrFX" block and
 * psd_read_object_effects for an "lfx2" block. Layers keep the results among their entries as
 * psd_effects records, whichever block they came from, and psd_effects_release takes them back
 * when the layer is released. Arrays indexed by psd_effect_index stand beside the effect records.
 */
#pragma once

#include <cstdint>

#include "image/psd/psd_descriptor.h"
#include "image/psd/psd_reader.h"

struct psd_shadow {
    bool enabled;
    int32_t blend_mode;
    psd_argb colour, native_colour;
    uint8_t opacity;
    int32_t angle;
    bool use_global_light;
    int32_t distance, spread, size;
    // The contour lies inside the struct, so it is copied along with it and needs no freeing of
    // its own. The other contour arrays here are held the same way.
    uint8_t contour[psd_contour_size];
    bool anti_aliased;
    int32_t noise;
    bool layer_conceals;  // drop shadow only
};

struct psd_glow {
    bool enabled;
    int32_t blend_mode;
    uint8_t opacity;
    int32_t noise;
    int32_t fill_type;  // 0 colour, 1 gradient
    psd_argb colour, native_colour;
    psd_gradient gradient;
    int32_t technique;
    int32_t source;  // inner glow: 0 centre, 1 edge
    int32_t spread;  // the choke of an inner glow
    int32_t size;
    uint8_t contour[psd_contour_size];
    bool anti_aliased;
    int32_t range, jitter;
};

struct psd_bevel {
    bool enabled;
    int32_t style;      // 0 outer bevel, 1 inner bevel, 2 emboss, 3 pillow emboss, 4
                        // stroke emboss
    int32_t technique;  // 0 smooth, 1 chisel hard, 2 chisel soft
    int32_t depth;
    int32_t direction;  // 0 up, 1 down
    int32_t size, soften, angle;
    bool use_global_light;
    int32_t altitude;
    uint8_t gloss_contour[psd_contour_size];
    bool anti_aliased_gloss;
    int32_t highlight_mode;
    psd_argb highlight_colour, native_highlight_colour;
    uint8_t highlight_opacity;
    int32_t shadow_mode;
    psd_argb shadow_colour, native_shadow_colour;
    uint8_t shadow_opacity;
    bool use_shape;
    uint8_t shape_contour[psd_contour_size];
    bool shape_anti_aliased;
    int32_t range;
    bool use_texture;
    psd_pattern_ref pattern;
    int32_t scale, texture_depth;
    bool invert_texture, align;
    int32_t phase_x, phase_y;
};

struct psd_satin {
    bool enabled;
    int32_t blend_mode;
    psd_argb colour;
    uint8_t opacity;
    int32_t angle, distance, size;
    uint8_t contour[psd_contour_size];
    bool anti_aliased, invert;
};

struct psd_colour_overlay {
    bool enabled;
    int32_t blend_mode;
    psd_argb colour;
    uint8_t opacity;
    psd_argb native_colour;
};

struct psd_gradient_overlay {
    bool enabled;
    int32_t blend_mode;
    uint8_t opacity;
    psd_gradient gradient;
    bool reverse;
    int32_t gradient_type;
    bool align;
    int32_t angle, scale, offset_x, offset_y;
};

struct psd_pattern_overlay {
    bool enabled;
    int32_t blend_mode;
    uint8_t opacity;
    int32_t scale;
    bool align;
    psd_pattern_ref pattern;
    int32_t phase_x, phase_y;
};

struct psd_stroke {
    bool enabled;
    int32_t size;
    int32_t position;  // 0 outside, 1 inside, 2 centre
    int32_t blend_mode;
    uint8_t opacity;
    // The record has room for a colour, a gradient and a pattern at once; this value tells which
    // of them the stroke uses.
    int32_t fill_type;  // 0 colour, 1 gradient, 2 pattern
    psd_argb colour;
    psd_gradient gradient;
    bool reverse;
    int32_t gradient_type;
    bool align;
    int32_t angle, scale, offset_x, offset_y;
    psd_pattern_ref pattern;
    bool linked;
    int32_t phase_x, phase_y;
};

// Positions in the present flags.
enum psd_effect_index {
    // The positions count up from 0, so reordering them moves the flags of both arrays in
    // psd_effects. They do not follow the member order of that struct: the bevel is 9 here but
    // stands before the satin there.
    psd_effect_drop_shadow,
    psd_effect_inner_shadow,
    psd_effect_outer_glow,
    psd_effect_inner_glow,
    psd_effect_satin,
    psd_effect_colour_overlay,
    psd_effect_gradient_overlay,
    psd_effect_pattern_overlay,
    psd_effect_stroke,
    psd_effect_bevel,
    // Not an effect but the number of them, 10, which sizes the flag arrays. A new kind has to go
    // above it.
    psd_effect_kinds
};

struct psd_effects {
    uint16_t effect_count;
    bool visible;
    psd_shadow drop_shadow, inner_shadow;
    psd_glow outer_glow;
    psd_glow inner_glow;
    psd_bevel bevel;
    psd_satin satin;
    psd_colour_overlay colour_overlay;
    psd_gradient_overlay gradient_overlay;
    psd_pattern_overlay pattern_overlay;
    psd_stroke stroke;
    bool present[psd_effect_kinds];
    // Uses the same positions as present.
    bool present_again[psd_effect_kinds];
};

psd_status psd_read_effects(psd_reader* reader, psd_layer* layer);
psd_status psd_read_object_effects(psd_reader* reader, psd_layer* layer);
// Serves both kinds of effects entry, since each holds a psd_effects record.
void psd_effects_release(psd_effects* effects);

void psd_shadow_defaults(psd_shadow* shadow);
void psd_glow_defaults(psd_glow* glow);
void psd_bevel_defaults(psd_bevel* bevel);
void psd_satin_defaults(psd_satin* satin);
