#include "ui/core/archive/filter_stage_sink.h"

#include <lzma/Bra.h>

namespace SkinUI {

bool IsBranchFilter(UInt32 methodId)
{
    switch (methodId) {
    case kMethodX86:
    case kMethodPpc:
    case kMethodIa64:
    case kMethodArm:
    case kMethodArmThumb:
    case kMethodSparc:
        return true;
    default:
        return false;
    }
}

FilterStageSink::FilterStageSink(ByteSink& next, UInt32 methodId, Byte deltaProperty,
                                 UInt64 streamSize)
    : next_(next),
      methodId_(methodId),
      deltaDistance_(static_cast<unsigned>(deltaProperty) + 1),
      x86State_(Z7_BRANCH_CONV_ST_X86_STATE_INIT_VAL),
      streamSize_(streamSize)
{
    Delta_Init(deltaState_);
}

size_t FilterStageSink::convert(uint8_t* data, size_t size)
{
    // Branch converters take the stream position of the first byte; 7z
    // archives start it at 0 and it wraps at 32 bits like the program counter.
    const UInt32 pc = static_cast<UInt32>(position_);
    Byte* end = data;
    switch (methodId_) {
    case kMethodDelta:
        Delta_Decode(deltaState_, deltaDistance_, data, size);
        return size;
    case kMethodX86: end = z7_BranchConvSt_X86_Dec(data, size, pc, &x86State_); break;
    case kMethodPpc: end = z7_BranchConv_PPC_Dec(data, size, pc); break;
    case kMethodIa64: end = z7_BranchConv_IA64_Dec(data, size, pc); break;
    case kMethodArm: end = z7_BranchConv_ARM_Dec(data, size, pc); break;
    case kMethodArmThumb: end = z7_BranchConv_ARMT_Dec(data, size, pc); break;
    case kMethodSparc: end = z7_BranchConv_SPARC_Dec(data, size, pc); break;
    default: return 0;
    }
    return static_cast<size_t>(end - data);
}

size_t FilterStageSink::Write(uint8_t* data, size_t size)
{
    if (failed_ || size == 0) {
        return 0;
    }
    size_t converted = convert(data, size);
    position_ += converted;
    if (position_ + (size - converted) >= streamSize_) {
        converted = size;  // the stream's last bytes: nothing more will follow them
        position_ = streamSize_;
    }
    if (converted == 0) {
        return 0;
    }
    const size_t consumed = next_.Write(data, converted);
    if (consumed < converted) {
        // Those bytes are converted already and must not be offered again.
        failed_ = true;
    }
    return consumed;
}

}  // namespace SkinUI
