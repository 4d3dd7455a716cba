#pragma once

#include <openjpeg-2.5/opj_decode_limits.h>

#include <algorithm>
#include <cstdint>

#include "image/jpeg2000/jas_decode_allowance.h"

// Arms OpenJPEG's decode limits on the calling thread for its lifetime:
// OpenJPEG's allocations are counted against the allowance's bytes, and each
// tile's work (jasTileWork) against its work, summed over the tiles, and its
// packets against its own bytes, as the tile's coding parameters plan it,
// before OpenJPEG sets it up, and its structures (jasTileStructureBytes)
// beside the picture's need against the ceiling (kJasMostOpenJpegBytes); a
// tile admitted raises the bytes by its structures and by the segments its
// last packet header can read past its end, never past the ceiling, and the
// bytes growing its code-blocks' segments may move by jasTileSegmentMoveBytes.
// Once set up, a tile whose work or structures pass what its plan admitted
// is refused. One at a time on a thread.
class JasOpenJpegLimits {
public:
    explicit JasOpenJpegLimits(const JasDecodeAllowance& allowance)
    {
        allow(allowance);
        limits_.plan_tile = &JasOpenJpegLimits::admitPlannedTile;
        limits_.check_tile = &JasOpenJpegLimits::admitSetUpTile;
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
        const uint64_t tileBytes = saturatingSum(structureBytes_, jasStoredSegmentBytes(0, tilesAdmitted_));
        limits_.most_bytes = std::min(saturatingSum(allowance.mostBytes, tileBytes * kJasMemoryHeadroom),
                                      kJasMostOpenJpegBytes);
    }

    bool memoryRefused() const { return limits_.refused != 0; }
    bool workRefused() const { return workRefused_; }
    // What the picture needs with the largest tile's structures planned, admitted or not.
    uint64_t neededBytes() const { return saturatingSum(allowance_.needBytes, plannedStructureBytes_); }
    // Whether a tile was refused before its set-up for passing the ceiling.
    bool ceilingRefused() const { return ceilingRefused_; }
    bool segmentsRefused() const { return limits_.moves_refused != 0; }
    uint64_t peakBytes() const { return limits_.peak_bytes; }
    uint64_t work() const { return work_; }
    uint64_t movedBytes() const { return limits_.moved_bytes; }
    uint64_t mostMovedBytes() const { return limits_.most_moved_bytes; }
    // The most bytes OpenJPEG may hold now: the allowance's and the structures of the tiles admitted.
    uint64_t mostBytes() const { return limits_.most_bytes; }
    const JasDecodeAllowance& allowance() const { return allowance_; }

private:
    static uint64_t saturatingSum(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

    static OPJ_BOOL admitPlannedTile(const opj_tile_shape_t* shape, void* user)
    {
        auto* self = static_cast<JasOpenJpegLimits*>(user);
        const uint64_t tileWork = jasTileWork(*shape);
        if (self->work_ > self->allowance_.mostWork || tileWork > self->allowance_.mostWork - self->work_ ||
            !jasTilePacketsFit(*shape)) {
            self->workRefused_ = true;
            return OPJ_FALSE;
        }
        // Structures below the largest tile's already allowed are set up in its.
        const uint64_t structureBytes = std::max(self->structureBytes_, jasTileStructureBytes(*shape));
        self->plannedStructureBytes_ = std::max(self->plannedStructureBytes_, structureBytes);
        if (jasPastMemoryCeiling(self->allowance_, structureBytes)) {
            self->ceilingRefused_ = true;
            return OPJ_FALSE;
        }
        self->work_ += tileWork;
        self->limits_.most_moved_bytes =
            saturatingSum(self->limits_.most_moved_bytes, jasTileSegmentMoveBytes(*shape));
        self->planned_ = *shape;
        self->structureBytes_ = structureBytes;
        ++self->tilesAdmitted_;
        self->allow(self->allowance_);
        return OPJ_TRUE;
    }

    static OPJ_BOOL admitSetUpTile(const opj_tile_shape_t* shape, void* user)
    {
        auto* self = static_cast<JasOpenJpegLimits*>(user);
        if (jasTileWork(*shape) > jasTileWork(self->planned_) ||
            jasTileStructureBytes(*shape) > jasTileStructureBytes(self->planned_)) {
            self->workRefused_ = true;
            return OPJ_FALSE;
        }
        return OPJ_TRUE;
    }

    opj_decode_limits_t limits_{};
    JasDecodeAllowance allowance_;
    opj_tile_shape_t planned_{};
    uint64_t structureBytes_ = 0;
    uint64_t plannedStructureBytes_ = 0;
    uint64_t tilesAdmitted_ = 0;
    uint64_t work_ = 0;
    bool workRefused_ = false;
    bool ceilingRefused_ = false;
};
