#pragma once

#include <cstdint>

#include "image/raw/context/raw_context.h"

namespace raw {

// The bit reader of the Panasonic blocks: 16 KiB of the stream at a time,
// read backwards, starting `loader_flags` bytes into the buffer. Each decode
// owns its reader.
struct panasonic_bit_reader {
    uint8_t buffer[0x4002];
    int position;
};

// n = 0 resets the reader and answers 0; otherwise the next n (<= 16) bits.
unsigned panasonic_read_bits(raw_context* p, panasonic_bit_reader* reader, int n);
// Blocks of 14 samples coded as 8-bit steps at a shared scale.
void panasonic_block_load_raw(raw_context* p);

}  // namespace raw
