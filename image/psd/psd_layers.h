#pragma once

#include <cstdint>

#include "image/psd/psd_reader.h"

// Layer kinds.
constexpr int32_t psd_layer_normal = 0;
constexpr int32_t psd_layer_group_end = 1;
constexpr int32_t psd_layer_group = 2;
constexpr int32_t psd_layer_solid_colour = 3;
constexpr int32_t psd_layer_gradient_fill = 4;
constexpr int32_t psd_layer_levels = 6;
constexpr int32_t psd_layer_curves = 7;
constexpr int32_t psd_layer_brightness_contrast = 8;
constexpr int32_t psd_layer_colour_balance = 9;
constexpr int32_t psd_layer_hue_saturation = 10;
constexpr int32_t psd_layer_selective_colour = 11;
constexpr int32_t psd_layer_threshold = 12;
constexpr int32_t psd_layer_invert = 13;
constexpr int32_t psd_layer_posterize = 14;
constexpr int32_t psd_layer_channel_mixer = 15;
constexpr int32_t psd_layer_gradient_map = 16;
constexpr int32_t psd_layer_photo_filter = 17;
constexpr int32_t psd_layer_pattern_fill = 19;

// Types of the records in a layer's entry list.
constexpr int32_t psd_entry_levels = 1;
constexpr int32_t psd_entry_curves = 2;
constexpr int32_t psd_entry_brightness_contrast = 3;
constexpr int32_t psd_entry_colour_balance = 4;
constexpr int32_t psd_entry_hue_saturation = 5;
constexpr int32_t psd_entry_selective_colour = 6;
constexpr int32_t psd_entry_threshold = 7;
constexpr int32_t psd_entry_invert = 8;
constexpr int32_t psd_entry_posterize = 9;
constexpr int32_t psd_entry_channel_mixer = 10;
constexpr int32_t psd_entry_gradient_map = 11;
constexpr int32_t psd_entry_photo_filter = 12;
constexpr int32_t psd_entry_type_tool = 13;
constexpr int32_t psd_entry_effects = 15;
constexpr int32_t psd_entry_object_effects = 16;
constexpr int32_t psd_entry_solid_colour = 17;
constexpr int32_t psd_entry_gradient_fill = 18;
constexpr int32_t psd_entry_pattern_fill = 19;

// Blend modes.
constexpr int32_t psd_blend_normal = 0;
constexpr int32_t psd_blend_multiply = 3;
constexpr int32_t psd_blend_screen = 7;
constexpr int32_t psd_blend_pass_through = 23;

// One layer-information block of the layer and mask section that ends at
// `section_end` (in consumed bytes): an odd length counts a pad byte only
// when that byte lies inside the section.
psd_status psd_read_layer_info(psd_reader* reader, int64_t section_end);
psd_status psd_read_global_mask(psd_reader* reader);
int32_t psd_read_blend_key(psd_reader* reader);
void psd_layer_release(psd_layer* layer);

// Appends a zero-filled record of `size` bytes to the layer's entry list and
// answers it; null when it cannot be allocated or the list is full.
void* psd_layer_add_entry(psd_layer* layer, int32_t type, size_t size);
