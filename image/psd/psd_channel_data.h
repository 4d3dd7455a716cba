#pragma once

#include <cstddef>
#include <cstdint>

#include "image/psd/psd_reader.h"

// Stored compression codes of channel data.
constexpr uint16_t psd_compression_raw = 0;
constexpr uint16_t psd_compression_packbits = 1;
constexpr uint16_t psd_compression_zip = 2;
constexpr uint16_t psd_compression_zip_predicted = 3;

// Bytes of one decoded plane of width x height at the depth (rows of whole
// bytes at depth 1); 0 for an empty or negative size.
int64_t psd_plane_bytes(int32_t width, int32_t height, int32_t depth);

// Samples of one row for the prediction of ZIP data: whole bytes at depth 1.
int32_t psd_row_samples(int32_t width, int32_t depth);

// Run-length data: a table of `rows` 16-bit byte counts, then the packed
// rows. Reads stay within `stored`, writes within `out`; the output runs on
// from row to row.
void psd_unpack_bits(const uint8_t* stored, size_t stored_length, size_t rows, uint8_t* out, size_t out_length);
psd_status psd_inflate(const uint8_t* stored, size_t stored_length, uint8_t* out, size_t out_length);
psd_status psd_inflate_predicted(const uint8_t* stored, size_t stored_length, uint8_t* out, size_t out_length,
                                 int32_t row_width, int32_t depth);
// Decodes one stored block by its compression code into `out`.
psd_status psd_decode_channel(uint16_t compression, const uint8_t* stored, size_t stored_length, int32_t rows,
                              int32_t row_width, int32_t depth, uint8_t* out, size_t out_length);
// Grows the reader's decode buffer to at least `needed` bytes, doubling and
// never below `floor`; false when it cannot (its capacity is then 0).
bool psd_grow_decode_buffer(psd_reader* reader, int64_t needed, int64_t floor);
bool psd_grow_compressed_buffer(psd_reader* reader, int64_t needed, int64_t floor);

psd_status psd_read_layer_pixels(psd_reader* reader, psd_layer* layer);

// The image data section in its two steps (psd_read_image_data runs both):
// the merged data decoded into the decode buffer's planes, plane_size apart;
// then the merged picture made from them (unless merged_planes_kept), the
// extra channels copied out and, for a document without layers, the layer
// made from the picture.
psd_status psd_read_merged_data(psd_reader* reader);
psd_status psd_finish_image_data(psd_reader* reader);
