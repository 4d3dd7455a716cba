#pragma once

#include <windows.h>

#include <cstdint>

#include <tiffio.h>

// What the page's first extra sample is (EXTRASAMPLE_ASSOCALPHA,
// EXTRASAMPLE_UNASSALPHA, ...); EXTRASAMPLE_UNSPECIFIED when the page has
// none.
uint16_t tiffFirstExtraSample(TIFF* tiff);

// The straight level of a colour level multiplied by its alpha, to the
// nearest level. A transparent pixel has no colour left to recover: 0.
BYTE tiffStraightLevel(uint32_t level, uint32_t alpha);
