#pragma once

#include <cstdint>

#include "image/raw/context/raw_context.h"

namespace raw {

// The makers' own containers; each fills the context with what it holds and
// stops quietly at a wrong signature or an over-long count.
void parse_ciff_heap(raw_context* p, int32_t offset, int32_t length);
void parse_rollei_header(raw_context* p);
void parse_sinar_ia(raw_context* p);
void parse_phase_one_header(raw_context* p, int32_t base);
void parse_fuji_header(raw_context* p, int32_t offset);
int parse_jpeg_markers(raw_context* p);
void parse_riff_chunk(raw_context* p);
void parse_smal_header(raw_context* p, int32_t file_size);
void parse_cine_header(raw_context* p);
void read_foveon_string(raw_context* p, int32_t offset, char* out);
void parse_foveon_header(raw_context* p);
void parse_minolta_header(raw_context* p, int32_t base);
void parse_external_jpeg(raw_context* p);
void parse_leaf_mos(raw_context* p, int32_t offset);
void romm_to_camera_matrix(raw_context* p, const float romm[3][3]);
short guess_byte_order(raw_context* p, int words);

}  // namespace raw
