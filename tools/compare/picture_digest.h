#pragma once

#include <cstdint>

class PixImage;

// A 64-bit FNV-1a hash of what a decode leaves for the app to show: the size
// and depth, each row's pixels as stored (bottom row first), the palette and
// the alpha plane. Row padding and the unused bits after a row's last pixel
// are left out: nothing sets them, so they differ from run to run.
uint64_t pictureDigest(const PixImage& image);
