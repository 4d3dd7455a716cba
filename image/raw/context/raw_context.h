#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

// The camera-raw decoder: plain routines over one record per decode. Every
// routine takes the record first; a fatal error (out of memory, a broken code
// table) throws raw::raw_fatal_error, which the frontend catches after the
// record's buffers have been released.
namespace raw {

struct raw_context;

// The stream operations, in the order of the stdio calls they stand for.
struct raw_stream_ops {
    size_t (*read)(void* stream, void* buffer, size_t item_size, size_t item_count);
    size_t (*write)(void* stream, const void* buffer, size_t item_size, size_t item_count);
    int (*seek)(void* stream, int32_t offset, int origin);
    int (*close)(void* stream);
    char* (*gets)(void* stream, char* buffer, int size);
    int (*eof)(void* stream);
    int32_t (*tell)(void* stream);
    int (*getc)(void* stream);
    int (*scanf)(void* stream, const char* format, void* output);
};

// The C standard-library stream table (the stream is a FILE*).
const raw_stream_ops& stdio_stream_ops();

struct decoder_node {
    decoder_node* child[2];
    int leaf;
};

constexpr int kDecodeNodeCount = 2048;
constexpr int kIfdInfoCount = 10;
// The tile width and height of data not stored in tiles.
constexpr unsigned kUntiledSize = 0x7FFFFFFF;
// The colour filter pattern until a tag or a camera's rule states one.
constexpr unsigned kNoPatternStated = UINT32_MAX;

// Where a directory lists several strips: the position of its StripOffsets
// values (0: the data is one run), their count, TIFF type and base, and the
// rows each strip holds.
struct strip_table {
    int32_t offsets_at;
    unsigned count, type;
    int32_t base;
    unsigned rows_per_strip;
};

// Where a directory lists the bytes each of its tiles stores (TileByteCounts):
// the position of the values, their count (0: not stated) and TIFF type.
struct tile_bytes_table {
    int32_t at;
    unsigned count, type;
};

// What a directory's own colour filter tags made of the pattern: stated by
// CFAPattern or CFAPlaneColor, the pattern and colour count after them, and
// whether CFALayout says the frame is staggered.
struct cfa_record {
    bool stated;
    unsigned pattern;
    int colours;
    bool staggered;
};

struct ifd_record {
    int width, height, bits, compression, photometric, offset, orientation, samples, bytes;
    strip_table strips;
    // NewSubFileType: bit 0 set for a reduced-resolution copy such as a preview.
    unsigned subfile_type;
    // TileWidth and TileLength, tiled when either is stated (the other then
    // stays the largest int).
    unsigned tile_width, tile_height;
    bool tiled;
    tile_bytes_table tile_bytes;
    cfa_record cfa;
};

struct phase_one_record {
    int format, key_offset, black_level, black_column_offset, split_column, reference_level;
    float sensor_temperature;
};

using raw_pixel = uint16_t[4];
using raw_routine = void (*)(raw_context*);

// The loaders a camera can be given; the table in loaders/loader_table.cpp
// maps each to its routine, and a loader without one is "missing".
enum class raw_loader_id : uint8_t {
    none,
    canon_ps600,
    canon_10bit,
    canon_compressed,
    jpeg_lossless,
    canon_small_raw,
    adobe_dng_ljpeg,
    adobe_dng_nc,
    pentax_huffman,
    nikon_huffman,
    nikon_interlaced,
    fuji,
    rollei_packed,
    phase_one,
    phase_one_c,
    hasselblad_huffman,
    leaf_hdr,
    sinar_4shot,
    imacon_rgb,
    packed_12bit,
    unpacked,
    nokia,
    panasonic_block,
    olympus_e300,
    olympus_adaptive,
    minolta_rd,
    casio_10bit,
    quicktake,
    kodak_radc_compressed,
    kodak_skewed_8bit,
    eight_bit,
    kodak_yrgb,
    kodak_262,
    kodak_65000_bayer,
    kodak_ycc,
    kodak_65000_rgb,
    kodak_plain_rgb,
    kodak_jpeg,
    sony,
    sony_arw1,
    sony_arw2,
    smal_single_segment,
    smal_multi_segment,
    count
};

// Thumbnail extraction is never run by the frontend; the parsers only record
// which writer a file's thumbnail would need.
enum class raw_thumb_writer : uint8_t { jpeg_thumb, ppm_thumb, layer_thumb, rollei_thumb };

struct raw_fatal_error {
    int code;
};

struct raw_context {
    // stream
    const raw_stream_ops* stream_ops;
    void* stream;
    // The stream's size, asked of it once per identification (a directory
    // walk needs it at every entry); negative when the stream cannot tell it.
    int64_t stream_bytes;
    bool stream_bytes_known;

    // options
    char* dark_frame_path;
    char* bad_pixel_path;
    int forced_black;
    int forced_quality;
    int forced_white;
    int rotate_fuji;
    float noise_threshold;
    float brightness;
    float user_multipliers[4];
    double aberration[4];
    double gamma_params[5];
    int median_passes;
    int highlight_mode;
    int shot_index;
    int output_space;
    int output_bits;
    int tiff_output;
    int half_size_output;
    int four_color_mode;
    int verbose;
    int document_level;
    int fixed_brightness;
    unsigned grey_box[4];
    int auto_white_balance;
    int camera_white_balance;
    int camera_matrix_mode;

    // decoder tables
    decoder_node decode_nodes[kDecodeNodeCount];
    decoder_node* second_table;
    decoder_node* next_free_node;
    ifd_record ifd_info[kIfdInfoCount];
    phase_one_record phase_one;
    // The bit reader and the tree builder keep their state here, so separate
    // decodes never share it.
    uint32_t bit_buffer;
    int bit_count;
    int bit_reset;
    int tree_leaf;
    // The 64-bit reader of the Phase One and Hasselblad codes.
    uint64_t phase_one_bit_buffer;
    int phase_one_bit_count;
    // Bounds on the structures a file can make the parsers revisit: nested
    // parses (a Minolta block leading back to its TIFF), directories read, and
    // entries read over all directories, notes and heaps.
    int parse_depth;
    int directories_read;
    int entries_read;
    // The budget of entries_read, in proportion to the file's size; 0 until
    // the first entry is taken.
    int most_entries;

    // identification
    short byte_order;
    const char* file_name;
    char* maker_data;
    char color_desc[5];
    char description[512];
    char make[64], model[64], model_extra[64], artist[64];
    float flash_fired, exposure_value, iso_sensitivity, exposure_time, f_number, focal_length;
    int64_t capture_time;
    unsigned shot_number;
    unsigned kodak_bits_code;
    unsigned cfa_pattern;
    unsigned exif_cfa_pattern;
    unsigned camera_id;
    int32_t strip_start, raw_data_start, thumb_start, maker_data_start, icc_profile_start;
    unsigned thumb_size, maker_data_size, icc_profile_size;
    unsigned thumb_format;
    unsigned* output_profile;
    unsigned fuji_row_layout;
    unsigned ifd_count;
    unsigned samples_per_pixel, bits_per_sample, compression;
    unsigned black_level, white_level;
    unsigned merge_greens;
    unsigned keep_raw_color;
    unsigned apply_gamma;
    unsigned zeros_are_bad;
    unsigned ff_stuffing;
    unsigned raw_count;
    unsigned dng_version;
    unsigned foveon_sensor;
    unsigned corrupt_reported;
    unsigned tile_width, tile_height;
    // The raw data is stored in tiles of that size: its directory states one.
    bool tiled;
    tile_bytes_table raw_tile_bytes;
    strip_table raw_strips;
    unsigned gps_data[32];
    unsigned loader_flags;
    uint16_t raw_height, raw_width, height, width, top_margin, left_margin;
    uint16_t shrink;
    uint16_t image_height, image_width;
    uint16_t fuji_width;
    uint16_t thumb_width, thumb_height;
    int orientation_flags;
    int ifd_orientation;
    int color_count;
    int demosaic_method;
    double pixel_aspect_ratio;
    raw_pixel* pixels;

    // working tables
    uint16_t white_patch[8][8];
    uint16_t tone_curve[0x4001];
    uint16_t slice_widths[3];
    uint16_t sraw_multipliers[4];
    float camera_multipliers[4];
    float channel_multipliers[4];
    float camera_matrix[3][4];
    float camera_to_rgb[3][4];
    int histogram[4][0x2000];

    // routines and error return
    raw_thumb_writer thumb_writer;
    raw_loader_id raw_loader;
    raw_loader_id thumb_loader;
    char* error_text;
    size_t error_text_size;
};

// Clears the record, installs the stdio stream table and the option defaults.
void init_raw_context(raw_context* p);
// Frees maker_data, output_profile and pixels when set (without clearing them).
void free_raw_context(raw_context* p);

// Never returns: names the routine that could not allocate and throws.
[[noreturn]] void report_out_of_memory(raw_context* p, const char* routine);
// A fatal error with its own text ("%s: decoder table overflow\n").
[[noreturn]] void report_fatal(raw_context* p, int code, const char* what);
// Ends the decode with a text of its own (a file refused before loading).
[[noreturn]] void report_refusal(raw_context* p, const char* text);
// Reports damaged or short data once per decode on the standard error stream.
void report_corrupt_data(raw_context* p);

// calloc that reports out of memory with the routine's name.
void* raw_calloc(raw_context* p, size_t count, size_t size, const char* routine);

// Stream shorthands.
inline size_t raw_read(raw_context* p, void* buffer, size_t size, size_t count)
{
    return p->stream_ops->read(p->stream, buffer, size, count);
}
inline int raw_seek(raw_context* p, int32_t offset, int origin)
{
    return p->stream_ops->seek(p->stream, offset, origin);
}
inline int32_t raw_tell(raw_context* p)
{
    return p->stream_ops->tell(p->stream);
}
inline int raw_getc(raw_context* p)
{
    return p->stream_ops->getc(p->stream);
}
inline int raw_eof(raw_context* p)
{
    return p->stream_ops->eof(p->stream);
}
inline char* raw_gets(raw_context* p, char* buffer, int size)
{
    return p->stream_ops->gets(p->stream, buffer, size);
}
inline int raw_scanf(raw_context* p, const char* format, void* output)
{
    return p->stream_ops->scanf(p->stream, format, output);
}

}  // namespace raw
