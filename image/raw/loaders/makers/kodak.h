#pragma once

#include <cstdint>

#include "image/raw/context/raw_context.h"

namespace raw {

// The RADC code of the DC40, DC50 and QuickTake 150; tree 18 is a plain
// field of 5 or 6 bits.
void kodak_radc_compressed_load_raw(raw_context* p);
int radc_read_token(raw_context* p, int tree);
// The DC120's rows, each turned by its own offset.
void kodak_skewed_8bit_load_raw(raw_context* p);
// The two-tree chessboard code.
void kodak_262_load_raw(raw_context* p);
// One block of the 65000 code: 1 = plain 12-bit values, 0 = differences.
int kodak_65000_read_block(raw_context* p, int16_t* out, int count);
void kodak_65000_bayer_load_raw(raw_context* p);
void kodak_ycc_load_raw(raw_context* p);
void kodak_65000_rgb_load_raw(raw_context* p);
void kodak_plain_rgb_load_raw(raw_context* p);
void kodak_yrgb_load_raw(raw_context* p);
// The QuickTake 100's 8-bit steps over a padded work area.
void quicktake_load_raw(raw_context* p);

}  // namespace raw
