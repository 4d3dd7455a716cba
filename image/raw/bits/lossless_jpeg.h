#pragma once

#include <cstdint>

#include "image/raw/context/raw_context.h"

namespace raw {

struct ljpeg_header {
    int bits, rows, columns, components, sraw_extra, predictor, restart_interval;
    int row_start_predictor[6];
    const decoder_node* tables[6];
    uint16_t* row_buffer;
};

// Reads the headers of a lossless JPEG stream standing at its SOI marker.
// 1 = ready (row_buffer allocated unless header_only), 0 = not such a stream.
int sorix_ljpeg_start(raw_context* p, ljpeg_header* jh, int header_only);
int ljpeg_read_difference(raw_context* p, const decoder_node* root);
// Decodes rows 0, 1, 2 ... in order; answers the row's samples.
uint16_t* ljpeg_decode_row(raw_context* p, int row, ljpeg_header* jh);
// Decodes only the row's first `columns` pixels (at most the frame's): the
// last row a reader needs. No row can be decoded after it.
uint16_t* ljpeg_decode_row_start(raw_context* p, int row, ljpeg_header* jh, int columns);
void ljpeg_free(ljpeg_header* jh);
// The bytes of the row buffer sorix_ljpeg_start allocates: two rows of the
// frame's declared width.
uint64_t ljpeg_row_buffer_bytes(const ljpeg_header* jh);

// The most samples a loader reads from a stream of `file_size` bytes: even
// the densest code of the formats gives at most 128 samples per byte.
uint64_t most_samples_in(int64_t file_size);
int64_t stream_size(raw_context* p);

}  // namespace raw
