#pragma once

#include <cstddef>
#include <cstdint>

// The Photoshop document reader: plain routines over one record, psd_reader,
// which a caller zero-fills, hands a stream, runs through psd_main_loop and
// frees with psd_reader_release. Every value is read big-endian through the
// record's buffered stream; a short read gives 0. Failures are negative
// status codes.

// Alpha in bits 24 to 31, red 16 to 23, green 8 to 15, blue 0 to 7.
using psd_argb = uint32_t;
using psd_status = int32_t;

constexpr psd_status psd_status_done = 0;
constexpr psd_status psd_status_malloc_failed = -4;
constexpr psd_status psd_status_short_data = -5;
constexpr psd_status psd_status_unknown_colour_space = -15;
constexpr psd_status psd_status_unsupported_depth = -18;
constexpr psd_status psd_status_unsupported_colour_mode = -19;
constexpr psd_status psd_status_unknown_compression = -20;
constexpr psd_status psd_status_blending_ranges_too_short = -56;
constexpr psd_status psd_status_invalid_deflate = -101;
constexpr psd_status psd_status_bad_signature = -200;
constexpr psd_status psd_status_bad_version = -201;
constexpr psd_status psd_status_bad_dimensions = -202;
constexpr psd_status psd_status_resource_signature = -400;
constexpr psd_status psd_status_layer_signature = -500;
constexpr psd_status psd_status_levels_version = -503;
constexpr psd_status psd_status_levels_extra_signature = -505;
constexpr psd_status psd_status_levels_length = -506;
constexpr psd_status psd_status_levels_extra_version = -507;
constexpr psd_status psd_status_curves_version = -508;
constexpr psd_status psd_status_curves_extra_signature = -509;
constexpr psd_status psd_status_curves_extra_version = -510;
constexpr psd_status psd_status_hue_saturation_version = -511;
constexpr psd_status psd_status_selective_colour_version = -512;
constexpr psd_status psd_status_channel_mixer_version = -513;
constexpr psd_status psd_status_photo_filter_version = -514;
constexpr psd_status psd_status_gradient_map_version = -515;
constexpr psd_status psd_status_effects_version = -516;
constexpr psd_status psd_status_effects_signature = -517;
constexpr psd_status psd_status_effects_key = -518;
constexpr psd_status psd_status_common_state_version = -519;
constexpr psd_status psd_status_shadow_version = -520;
constexpr psd_status psd_status_outer_glow_version = -521;
constexpr psd_status psd_status_inner_glow_version = -522;
constexpr psd_status psd_status_bevel_version = -523;
constexpr psd_status psd_status_solid_fill_version = -524;
constexpr psd_status psd_status_solid_colour_version = -525;
constexpr psd_status psd_status_gradient_fill_version = -526;
constexpr psd_status psd_status_additional_info_signature = -528;
constexpr psd_status psd_status_divider_signature = -529;
constexpr psd_status psd_status_pattern_fill_version = -530;
constexpr psd_status psd_status_pattern_version = -531;

// The caller's stream; every operation takes the caller's stream object first.
struct psd_stream_ops {
    int32_t (*size)(void* stream);
    // origin 1 seeks from the current position; answers 1 on success.
    int (*seek)(void* stream, int32_t offset, int origin);
    // Answers the number of elements read.
    size_t (*read)(void* stream, void* buffer, size_t element_size, size_t count);
};

constexpr int psd_max_layer_entries = 20;
// The format's limit on a document's width and height.
constexpr int32_t psd_max_dimension = 30000;
constexpr int psd_read_buffer_size = 4096;

struct psd_layer_channel {
    int16_t id;  // 0, 1, 2 ... colour, -1 transparency, -2 layer mask
    int32_t length;
    bool blend_restricted;
};

struct psd_layer {
    int32_t kind;
    int32_t top, left, bottom, right;
    int32_t width, height;
    int16_t channel_count;
    psd_layer_channel* layer_channels;
    int32_t blend_mode;
    uint8_t opacity;
    bool clipping;
    bool transparency_protected, visible, obsolete, pixels_irrelevant;
    int32_t mask_top, mask_left, mask_bottom, mask_right;
    int32_t mask_width, mask_height;
    uint8_t mask_default_colour;
    bool mask_relative, mask_disabled, mask_invert;
    uint8_t* mask_data;
    uint16_t grey_ranges[4];
    int32_t channel_range_count;
    uint16_t* source_black;
    uint16_t* source_white;
    uint16_t* dest_black;
    uint16_t* dest_white;
    char name[256];
    psd_argb* pixels;
    int32_t entry_count;
    int32_t entry_types[psd_max_layer_entries];
    void* entries[psd_max_layer_entries];
    bool adjustment;
    uint8_t fill_opacity;
    int32_t unicode_name_length;
    uint16_t* unicode_name;
    int32_t name_source, layer_id, layer_version;
    bool blend_clipped, blend_interior, knockout;
    bool lock_transparency, lock_composite, lock_position;
    psd_argb sheet_colour;
    int32_t reference_x, reference_y;
    bool transparency_shapes, mask_as_global, vector_mask_as_global;
    int32_t section_type;
    int32_t section_blend_mode;
    psd_layer* group;
};

struct psd_alpha_channel {
    char name[256];
    int32_t unicode_name_length;
    uint16_t* unicode_name;
    int32_t identifier;
    uint8_t* channel_data;
};

struct psd_pattern {
    int32_t image_mode;
    int16_t height, width;
    int32_t name_length;
    uint16_t* name;
    char identifier[256];
    int32_t vma_version;
    uint16_t rect_top, rect_left, rect_bottom, rect_right;
    int32_t decoded_channels;
    psd_argb* pixels;
};

struct psd_reader {
    // stream
    void* stream;
    const psd_stream_ops* ops;
    uint8_t* read_buffer;
    int32_t buffer_fill;
    int32_t buffer_pos;
    int32_t file_length;
    int32_t consumed;
    int32_t state;
    // file header
    int32_t width, height;
    uint16_t channels;
    uint16_t depth;
    int32_t colour_mode;
    // colour-mode data
    int32_t colour_map_count;
    psd_argb* colour_map;
    // image resources
    char caption[256];
    bool has_resolution;
    float h_res, v_res;
    uint16_t h_res_unit, width_unit, v_res_unit, height_unit;
    bool has_display_info;
    psd_argb display_colour;
    uint16_t display_opacity;
    uint8_t display_kind;
    bool has_alpha_channels;
    int16_t alpha_channel_count;
    int16_t colour_channels;
    psd_alpha_channel* alpha_channels;
    uint16_t target_layer;
    bool has_layer_groups;
    int32_t layer_group_count;
    uint16_t* layer_group_ids;
    bool has_thumbnail;
    int32_t thumbnail_format, thumbnail_width, thumbnail_height, thumbnail_width_bytes, thumbnail_total_size,
        thumbnail_compressed_size;
    uint16_t thumbnail_bits_per_pixel, thumbnail_planes;
    uint8_t* thumbnail_data;
    bool has_version_info;
    int32_t version, file_version;
    bool has_real_merged_data;
    int32_t writer_name_length, reader_name_length;
    uint16_t* writer_name;
    uint16_t* reader_name;
    uint8_t rights_marked;
    int32_t global_angle;
    uint8_t effects_visible;
    int32_t global_altitude;
    // Without resource 1046 every colour-map entry is in use; without 1047
    // no index is transparent.
    bool has_indexed_colour_count;
    int16_t indexed_colour_count;
    bool has_transparent_index;
    int16_t transparent_index;
    // layers
    // A layer information block stored its count negated: the plane after
    // the merged picture's colour planes is its transparency.
    bool merged_transparency_marked;
    int16_t layer_count;
    psd_layer* layers;
    psd_argb global_mask_colour;
    uint16_t global_mask_opacity;
    uint8_t global_mask_kind;
    int32_t pattern_capacity, pattern_count;
    psd_pattern* patterns;
    // The caller uses only the merged picture: layer records are still read
    // and checked, but layer pixels are neither decoded (where decoding
    // cannot fail) nor converted, and layer pixels stay null.
    bool merged_picture_only;
    // The caller writes its picture straight from the merged data's decoded
    // planes: they stay in decode_buffer (plane_size apart) after the image
    // data section, and merged is not made.
    bool merged_planes_kept;
    // image data
    // The merged data has the marked transparency plane; merged carries it
    // as alpha.
    bool merged_has_transparency;
    // Its RGB colours show they were composited over white (as Photoshop
    // and GIMP store them, and Krita does not): merged has them restored.
    bool merged_over_white;
    psd_argb* merged;
    uint8_t* decode_buffer;
    int32_t decode_capacity;
    uint8_t* compressed_buffer;
    int32_t compressed_capacity;
    int32_t plane_size, slot_stride;
    // The stream delivered less than was asked for at least once: loops
    // driven by counts from the file stop there instead of spinning on zeros.
    bool stream_ended;
    // The end (in consumed bytes) of the additional-information block being
    // read, 0 outside one: loops over counts in a block stop there.
    int32_t block_end;
    // How deep the descriptor walk is nested, so a file cannot exhaust the
    // stack with descriptors inside descriptors.
    int32_t descriptor_depth;
};

// ---- main loop and release ----
psd_status psd_main_loop(psd_reader* reader);
int psd_reader_release(psd_reader* reader);
psd_status psd_read_file_header(psd_reader* reader);
psd_status psd_read_colour_mode_data(psd_reader* reader);

// ---- buffered big-endian stream ----
int32_t psd_read_bytes(psd_reader* reader, void* destination, int32_t count);
int32_t psd_skip_bytes(psd_reader* reader, int32_t count);
uint8_t psd_read_u8(psd_reader* reader);
uint8_t psd_read_flag(psd_reader* reader);
uint16_t psd_read_u16(psd_reader* reader);
int32_t psd_read_i32(psd_reader* reader);
double psd_read_f64(psd_reader* reader);
// Skips from the current position to `start + length`; nothing when the
// reader has gone past it.
void psd_skip_to(psd_reader* reader, int32_t start, int32_t length);
// True once the document, or the block being read, has nothing more to give.
bool psd_exhausted(const psd_reader* reader);
// Bytes of the document not consumed yet (0 past the end).
int64_t psd_bytes_left(const psd_reader* reader);
// Zero-filled memory for count elements, refused (null) above the image
// library's memory limit, so a size the file merely claims is never taken.
void* psd_calloc(size_t count, size_t element_size);
// Whether the document has at least count x element_size bytes left.
bool psd_file_holds(const psd_reader* reader, int64_t count, size_t element_size);
// As psd_calloc, for data about to be read from the document: also refused
// when the document has fewer bytes left than that.
void* psd_calloc_from_file(const psd_reader* reader, int64_t count, size_t element_size);
// A four-character key as one big-endian value, e.g. psd_key("8BIM").
constexpr uint32_t psd_key(const char (&text)[5])
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3]));
}
uint32_t psd_read_key(psd_reader* reader);
// A double truncated toward zero, saturating at the ends of the range.
int32_t psd_truncate_double(double value);

// ---- sections of the other readers ----
psd_status psd_read_image_resources(psd_reader* reader);
psd_status psd_read_layer_and_mask(psd_reader* reader);
psd_status psd_read_image_data(psd_reader* reader);
