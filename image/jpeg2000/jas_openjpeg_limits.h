#pragma once

#include <openjpeg-2.5/opj_decode_limits.h>

#include <cstdint>

#include "image/jpeg2000/jas_decode_allowance.h"

// Arms OpenJPEG's decode limits on the calling thread for its lifetime:
// OpenJPEG's allocations are counted against the allowance's bytes, and each
// tile's work (jasTileWork) against its work, summed over the tiles, before
// the tile's packets are read. One at a time on a thread.
class JasOpenJpegLimits {
public:
    explicit JasOpenJpegLimits(const JasDecodeAllowance& allowance)
    {
        allow(allowance);
        limits_.check_tile = &JasOpenJpegLimits::admitTile;
        limits_.user = this;
        opj_arm_decode_limits(&limits_);
    }
    ~JasOpenJpegLimits() { opj_disarm_decode_limits(); }
    JasOpenJpegLimits(const JasOpenJpegLimits&) = delete;
    JasOpenJpegLimits& operator=(const JasOpenJpegLimits&) = delete;

    // Replaces the allowance, once the picture OpenJPEG read is known.
    void allow(const JasDecodeAllowance& allowance)
    {
        allowance_ = allowance;
        limits_.most_bytes = allowance.mostBytes;
    }

    bool memoryRefused() const { return limits_.refused != 0; }
    bool workRefused() const { return workRefused_; }
    uint64_t peakBytes() const { return limits_.peak_bytes; }
    uint64_t work() const { return work_; }
    const JasDecodeAllowance& allowance() const { return allowance_; }

private:
    static OPJ_BOOL admitTile(const opj_tile_shape_t* shape, void* user)
    {
        auto* self = static_cast<JasOpenJpegLimits*>(user);
        const uint64_t tileWork = jasTileWork(*shape);
        const uint64_t most = self->allowance_.mostWork;
        if (self->work_ > most || tileWork > most - self->work_) {
            self->workRefused_ = true;
            return OPJ_FALSE;
        }
        self->work_ += tileWork;
        return OPJ_TRUE;
    }

    opj_decode_limits_t limits_{};
    JasDecodeAllowance allowance_;
    uint64_t work_ = 0;
    bool workRefused_ = false;
};
