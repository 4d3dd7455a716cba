#pragma once

#include <cstdint>

#include "image/raw/context/raw_context.h"

namespace raw {

// The two words of the fixed key under which Canon's CIFF heaps keep some
// cameras' white balance and white sample. A heap starts with this key and
// clears it on meeting a white balance record stored in plain.
struct canon_wb_key {
    uint16_t word[2];
};
constexpr canon_wb_key kCanonWbKey = {{0x0410, 0x45F3}};

// Record 0x0032, with the stream on its data: the as-shot white balance of
// `length` bytes, chosen by the heap's white balance index (-1 when the heap
// gave none).
void read_canon_colour_record(raw_context* p, uint32_t length, int wb_index, canon_wb_key& key);

// Record 0x1030, with the stream on its data: the 8 x 8 white sample patch.
void read_canon_white_block(raw_context* p, const canon_wb_key& key);

}  // namespace raw
