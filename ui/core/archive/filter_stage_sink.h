#pragma once

#include "ui/core/archive/byte_sink.h"

#include <lzma/7zTypes.h>
#include <lzma/Delta.h>

namespace SkinUI {

// Method ids of the filters a folder may put behind its decoder.
constexpr UInt32 kMethodDelta = 0x03;
constexpr UInt32 kMethodX86 = 0x03030103;
constexpr UInt32 kMethodPpc = 0x03030205;
constexpr UInt32 kMethodIa64 = 0x03030401;
constexpr UInt32 kMethodArm = 0x03030501;
constexpr UInt32 kMethodArmThumb = 0x03030701;
constexpr UInt32 kMethodSparc = 0x03030805;

bool IsBranchFilter(UInt32 methodId);

// Undoes a Delta or branch filter on a decoder's output before it reaches the
// next sink. A branch converter leaves an instruction cut by the end of a
// write unconverted; those bytes are not consumed and come back at the front
// of the next write. Only the write that ends the folder's stream passes such
// a tail on as it is, as the encoder left it.
class FilterStageSink : public ByteSink {
public:
    // deltaProperty: the filter's property byte (Delta only).
    FilterStageSink(ByteSink& next, UInt32 methodId, Byte deltaProperty, UInt64 streamSize);

    size_t Write(uint8_t* data, size_t size) override;

private:
    size_t convert(uint8_t* data, size_t size);

    ByteSink& next_;
    UInt32 methodId_;
    unsigned deltaDistance_;
    Byte deltaState_[DELTA_STATE_SIZE];
    UInt32 x86State_;
    UInt64 position_ = 0;
    UInt64 streamSize_;
    bool failed_ = false;
};

}  // namespace SkinUI
