#pragma once

#include <cstddef>
#include <cstdint>

#include "image/raw/context/raw_context.h"

namespace raw {

// The block of as-shot white balance that newer Nikon cameras store
// encrypted with their serial number and shutter count.
constexpr size_t kNikonBalanceBlockSize = 324;

// Versions of the colour balance record whose block is encrypted and whose
// level positions are known.
bool nikon_balance_is_encrypted(unsigned version);

// With the stream on the shutter count (four bytes), decrypts `block` in
// place and takes the camera multipliers from it; other versions are left.
void decrypt_nikon_balance(raw_context* p, uint8_t block[kNikonBalanceBlockSize], unsigned serial, unsigned version);

}  // namespace raw
