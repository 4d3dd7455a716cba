#pragma once

#include <cstdint>

#include "image/raw/context/raw_context.h"

namespace raw {

// Colour of a position of the visible area in the 8 x 2 pattern.
inline unsigned cfa_colour(const raw_context* p, int row, int col)
{
    return p->cfa_pattern >> ((((row << 1) & 14) + (col & 1)) << 1) & 3;
}
// The same, with pattern 1 selecting the fixed 16 x 16 table.
unsigned cfa_colour_at(const raw_context* p, int row, int col);

// The entry holding (row, col) of the visible area.
inline raw_pixel& pixel_entry(raw_context* p, int row, int col)
{
    return p->pixels[(row >> p->shrink) * p->image_width + (col >> p->shrink)];
}

inline bool inside_image(const raw_context* p, int row, int col)
{
    return static_cast<unsigned>(row) < p->height && static_cast<unsigned>(col) < p->width;
}

// Stores a sample at a visible position in its colour's channel; positions
// outside the image are dropped. Answers whether it was stored.
inline bool store_sample(raw_context* p, int row, int col, unsigned value)
{
    if (!inside_image(p, row, col)) {
        return false;
    }
    pixel_entry(p, row, col)[cfa_colour_at(p, row, col)] = static_cast<uint16_t>(value);
    return true;
}

inline uint16_t stored_sample(raw_context* p, int row, int col)
{
    return pixel_entry(p, row, col)[cfa_colour_at(p, row, col)];
}

}  // namespace raw
