#pragma once

#include "image/raw/context/raw_context.h"

namespace raw {

// Compressed CRW data: Huffman-coded blocks of 64 differences, with an
// optional block holding two more low bits of every sample.
void canon_compressed_load_raw(raw_context* p);
// Builds the first tree of `table_set` at the pool's start and the second
// after it (`second_table`); sets above 2 use set 2.
void canon_crw_tables(raw_context* p, unsigned table_set);
// 1 = the file holds the low-bits block.
int canon_low_bits_probe(raw_context* p);

// PowerShot 600 data, whose loader derives its own white balance and matrix.
void canon_ps600_load_raw(raw_context* p);
void canon_ps600_fixed_white(raw_context* p);
// A pair of colour ratios checked against the daylight line: 0 = fits,
// 1 = corrected in place, 2 = reject.
int canon_ps600_colour_check(const raw_context* p, int ratio[2], int margin);
void canon_ps600_auto_white(raw_context* p);
void canon_ps600_matrix(raw_context* p);

}  // namespace raw
