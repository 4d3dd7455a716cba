#pragma once

#include "image/raw/context/raw_context.h"

namespace raw {

// Huffman-coded differences from two-by-two predictors, through the
// linearisation curve of the maker data; lossy files change their code
// tree at a split row.
void nikon_huffman_load_raw(raw_context* p);

}  // namespace raw
