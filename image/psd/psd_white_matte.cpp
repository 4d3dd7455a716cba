#include "image/psd/psd_white_matte.h"

#include <algorithm>

namespace {

// A writer that rounds both the alpha and the composited colour from finer
// steps than it stores lands at most one 8-bit step below the white its
// stored alpha lets through; two steps leave room for that, and a picture
// with colours of its own shows far darker pixels at its soft edges.
constexpr uint32_t kRoundingSteps = 2;

}  // namespace

uint32_t psd_remove_white_matte(uint32_t colour, uint32_t alpha, uint32_t full)
{
    if (alpha == 0 || alpha >= full) {
        return colour;
    }
    const int64_t lifted = static_cast<int64_t>(colour) + alpha - full;
    if (lifted <= 0) {
        return 0;
    }
    const uint64_t straight = (static_cast<uint64_t>(lifted) * full + alpha / 2) / alpha;
    return static_cast<uint32_t>(std::min<uint64_t>(straight, full));
}

bool psd_planes_show_white_matte(const psd_planes& planes)
{
    const uint32_t full = planes.depth == 16 ? 65535u : 255u;
    const uint32_t slack = kRoundingSteps * (full / 255);
    const size_t count = static_cast<size_t>(planes.width) * static_cast<size_t>(planes.height);
    for (size_t i = 0; i < count; ++i) {
        // Opaque pixels were never blended, and fully transparent ones keep
        // whatever colour a writer leaves there (the matte's removal leaves
        // it too): only translucent ones tell.
        const uint32_t alpha = psd_full_sample(planes.alpha, i, planes.depth);
        if (alpha == 0 || alpha >= full) {
            continue;
        }
        const uint32_t matte = full - alpha;
        for (int k = 0; k < 3; ++k) {
            if (psd_full_sample(planes.colour[k], i, planes.depth) + slack < matte) {
                return false;
            }
        }
    }
    return true;
}

void psd_settle_merged_matte(psd_reader* reader)
{
    reader->merged_over_white = false;
    if (!reader->merged_has_transparency || reader->colour_mode != psd_mode_rgb || reader->decode_buffer == nullptr ||
        !psd_has_converter(reader->colour_mode, reader->depth)) {
        return;
    }
    reader->merged_over_white = psd_planes_show_white_matte(psd_merged_planes(reader));
}
