#pragma once

#include "image/raw/context/raw_context.h"

namespace raw {

// Builds the file's own code tree (13 codes, then their lengths) at the
// start of the node pool, from where the stream stands.
void pentax_read_tree(raw_context* p);
// Differences coded with that tree, from two-by-two predictors.
void pentax_huffman_load_raw(raw_context* p);

}  // namespace raw
