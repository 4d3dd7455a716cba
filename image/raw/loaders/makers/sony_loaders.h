#pragma once

#include <cstdint>

#include "image/raw/context/raw_context.h"

namespace raw {

// The key stream that scrambles Sony's 16-bit samples and private block.
// One per decode; `position` grows without bound and is used modulo 128.
struct sony_descrambler {
    uint32_t pad[128];
    uint32_t position;
};

// XORs `count` 32-bit words (in file byte order) with the key stream;
// `start` seeds the stream from `key` first.
void sony_descramble(sony_descrambler* d, uint32_t* data, int count, int start, uint32_t key);

// Scrambled 16-bit samples.
void sony_load_raw(raw_context* p);
// Column-wise variable-length differences.
void sony_arw1_load_raw(raw_context* p);
// Blocks of 16 samples in 8 bits each, or plain 12-bit pairs.
void sony_arw2_load_raw(raw_context* p);

}  // namespace raw
