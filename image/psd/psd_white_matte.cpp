#include "image/psd/psd_white_matte.h"

#include <algorithm>
#include <cstddef>

namespace {

// A writer that rounds both the alpha and the composited colour from finer
// steps than it stores lands at most one 8-bit step below the white its
// stored alpha lets through; two steps leave room for that, and a picture
// with colours of its own shows far darker pixels at its soft edges.
constexpr uint32_t kRoundingSteps = 2;

// Sample i of a plane of Step bytes a sample (the high byte first).
template <size_t Step> uint32_t sampleAt(const uint8_t* plane, size_t i)
{
    if (Step == 2) {
        return (static_cast<uint32_t>(plane[2 * i]) << 8) | plane[2 * i + 1];
    }
    return plane[i];
}

// Complete RGB planes with transparency, Step bytes a sample. Composited
// over white, a colour at alpha a is never darker than the white's share,
// full - a. Opaque pixels were never blended and fully transparent ones keep
// whatever colour a writer leaves there (the matte's removal leaves it too):
// only translucent ones tell.
template <size_t Step> class MatteEvidence {
public:
    explicit MatteEvidence(const psd_planes& planes)
        : red_(planes.colour[0]), green_(planes.colour[1]), blue_(planes.colour[2]), alpha_(planes.alpha)
    {
    }

    // 1 where pixel i is translucent and darker than the matte allows.
    uint32_t Darker(size_t i) const
    {
        const uint32_t alpha = sampleAt<Step>(alpha_, i);
        const uint32_t least =
            std::min(sampleAt<Step>(red_, i), std::min(sampleAt<Step>(green_, i), sampleAt<Step>(blue_, i)));
        return static_cast<uint32_t>(alpha != 0) & static_cast<uint32_t>(least + kSlack + alpha < kFull);
    }

private:
    static constexpr uint32_t kFull = Step == 2 ? 65535u : 255u;
    static constexpr uint32_t kSlack = kRoundingSteps * (kFull / 255);
    const uint8_t* red_;
    const uint8_t* green_;
    const uint8_t* blue_;
    const uint8_t* alpha_;
};

// Pixels are weighed in blocks of a fixed count, without a branch per pixel,
// which the compiler turns into vector code; the first row that shows a
// darker pixel ends the search.
template <size_t Step> bool rowsShowWhiteMatte(const psd_planes& planes)
{
    constexpr size_t kBlock = 16;
    const MatteEvidence<Step> evidence(planes);
    const auto width = static_cast<size_t>(planes.width);
    for (size_t row = 0; row < static_cast<size_t>(planes.height); ++row) {
        const size_t end = (row + 1) * width;
        size_t i = row * width;
        uint32_t darker = 0;
        for (; i + kBlock <= end; i += kBlock) {
            for (size_t k = 0; k < kBlock; ++k) {
                darker |= evidence.Darker(i + k);
            }
        }
        for (; i < end; ++i) {
            darker |= evidence.Darker(i);
        }
        if (darker != 0) {
            return false;
        }
    }
    return true;
}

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
    if (planes.alpha == nullptr) {
        return true;
    }
    if (planes.colour[0] == nullptr || planes.colour[1] == nullptr || planes.colour[2] == nullptr) {
        return false;
    }
    return planes.depth == 16 ? rowsShowWhiteMatte<2>(planes) : rowsShowWhiteMatte<1>(planes);
}

void psd_settle_merged_matte(psd_reader* reader)
{
    reader->merged_over_white = false;
    // Grey, CMYK and Lab merged pictures with transparency keep their
    // stored colours, as the reference readers show them.
    if (!reader->merged_has_transparency || reader->colour_mode != psd_mode_rgb || reader->decode_buffer == nullptr ||
        !psd_has_converter(reader->colour_mode, reader->depth)) {
        return;
    }
    reader->merged_over_white = psd_planes_show_white_matte(psd_merged_planes(reader));
}
