#pragma once

#include <cstdint>

#include "image/raw/bits/lossless_jpeg.h"
#include "image/raw/context/raw_context.h"

namespace raw {

// Whether a loader's loop over `samples` values could be fed by the stream
// at all; a geometry that asks for more is damaged data (reported), and the
// loader stops before it spins over nothing.
inline bool more_samples_than_stream(raw_context* p, uint64_t samples)
{
    if (samples <= most_samples_in(stream_size(p))) {
        return false;
    }
    report_corrupt_data(p);
    return true;
}

inline int limit_to(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

}  // namespace raw
