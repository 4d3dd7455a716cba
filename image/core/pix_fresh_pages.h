#pragma once

#include <cstddef>

// Takes every page of a newly allocated block, lowest address first, with one
// store per page. Under Wine on a virtual machine the first touch of a page is
// a large part of a decode and far cheaper in ascending order, while decoders
// fill bottom-up bitmaps from their top row, the highest address, down. The
// stores leave the contents unspecified: the block is still to be written.
void pixTakeFreshPages(void* block, size_t bytes);
