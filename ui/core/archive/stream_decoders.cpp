/*
 * Turns one packed stream, stored, LZMA or LZMA2, into bytes for a ByteSink. The Stream functions
 * check sizes and properties first, then repeat one round: look at input in place, fill a
 * DecodeChunk, drain it and skip the input that was used. The two compressed formats share
 * decodeStream and differ only in a small adapter type. Their dictionaries are cut down to what
 * the folder can need before memory is allocated, and StreamDictionarySize applies the same cut,
 * so its answer matches what the decoders are set up with.
 */
#include "ui/core/archive/stream_decoders.h"

#include "ui/core/archive/budgeted_allocator.h"
#include "ui/core/archive/decode_chunk.h"

#include <lzma/Lzma2Dec.h>
#include <lzma/LzmaDec.h>

#include <algorithm>
#include <cstring>

namespace SkinUI {
namespace {

// As much input per look as one chunk of output takes at the least.
constexpr size_t kLookRequest = DecodeChunk::kSize;

// Floor of dictionaryLimit, equal to the size LZMA2 property 0 stands for (2 << 11 = 4096).
constexpr UInt32 kSmallestDictionary = 1u << 12;
constexpr Byte kLargestLzma2Prop = 40;

// Looks at up to min(kLookRequest, owed) bytes; none when nothing is owed, so
// a decoder is never offered the bytes of the next packed stream.
SRes lookAt(ILookInStreamPtr look, UInt64 owed, const Byte** data, size_t* size)
{
    // Gives the decoder a real address to read from even when the size is 0.
    static const Byte kNothing = 0;
    *data = &kNothing;
    *size = static_cast<size_t>(std::min<UInt64>(kLookRequest, owed));
    if (*size == 0) {
        return SZ_OK;
    }
    const void* bytes = nullptr;
    const SRes result = ILookInStream_Look(look, &bytes, size);
    // A look that succeeds with no bytes leaves data at kNothing and size 0; the callers detect
    // the end of input from that.
    if (result == SZ_OK && *size != 0) {
        *data = static_cast<const Byte*>(bytes);
    }
    return result;
}

// Even properties give 2 << n and odd ones 3 << n: 0 is 4096, 1 is 6144, 24 is 16 MiB. Property 40
// would shift to 2 << 31, which does not fit in 32 bits, so it has its own value.
UInt32 lzma2DictionarySize(Byte prop)
{
    return prop == kLargestLzma2Prop ? 0xFFFFFFFFu : (2u | (prop & 1u)) << (prop / 2 + 11);
}

UInt32 lzmaDictionarySize(const Byte* props)
{
    // Bytes 1 to 4 of the properties, little-endian.
    UInt32 dictionary = 0;
    for (int i = 4; i >= 1; --i) {
        dictionary = (dictionary << 8) | props[i];
    }
    return dictionary;
}

// The dictionary never needs to exceed what the folder unpacks, nor what its
// packed bytes can unpack to: a stream that declares a larger one (or lies
// about its sizes) gets one of that size.
UInt64 dictionaryLimit(UInt64 packSize, UInt64 unpackSize)
{
    return std::max<UInt64>(std::min(unpackSize, LargestUnpackFrom(packSize)), kSmallestDictionary);
}

// The cast loses nothing: limit is used only when it is below a 32-bit value.
UInt32 dictionaryFor(UInt32 declared, UInt64 limit)
{
    return limit < declared ? static_cast<UInt32>(limit) : declared;
}

// The smallest property whose dictionary covers the limit, since LZMA2 can express only fixed
// steps. With a limit of 5000, property 0 (4096) is too small and property 1 (6144) is taken. The
// declared property is never exceeded.
Byte lzma2PropFor(Byte declared, UInt64 limit)
{
    for (Byte prop = 0; prop < declared; ++prop) {
        if (lzma2DictionarySize(prop) >= limit) {
            return prop;
        }
    }
    return declared;
}

// Adapter that lets decodeStream drive the LZMA decoder. LZMA_FINISH_ANY because a call's output
// space often ends in the middle of the stream.
struct LzmaDecoder {
    using State = CLzmaDec;
    static SRes decode(State* p, Byte* dest, SizeT* destLen, const Byte* src, SizeT* srcLen,
                       ELzmaStatus* status)
    {
        return LzmaDec_DecodeToBuf(p, dest, destLen, src, srcLen, LZMA_FINISH_ANY, status);
    }
    static void release(State* p, ISzAllocPtr alloc) { LzmaDec_Free(p, alloc); }
};

struct Lzma2Decoder {
    using State = CLzma2Dec;
    static SRes decode(State* p, Byte* dest, SizeT* destLen, const Byte* src, SizeT* srcLen,
                       ELzmaStatus* status)
    {
        return Lzma2Dec_DecodeToBuf(p, dest, destLen, src, srcLen, LZMA_FINISH_ANY, status);
    }
    static void release(State* p, ISzAllocPtr alloc) { Lzma2Dec_Free(p, alloc); }
};

// Frees an allocated decoder state when the decode ends.
template <typename Decoder>
class DecoderRelease {
public:
    // Create it only after the allocation succeeded and keep it in the same scope as the state,
    // which it points to without owning.
    DecoderRelease(typename Decoder::State* state, ISzAllocPtr alloc) : state_(state), alloc_(alloc) {}
    ~DecoderRelease() { Decoder::release(state_, alloc_); }
    DecoderRelease(const DecoderRelease&) = delete;
    DecoderRelease& operator=(const DecoderRelease&) = delete;

private:
    typename Decoder::State* state_;
    ISzAllocPtr alloc_;
};

// The loop shared by LZMA and LZMA2: decode what the look stream offers into
// the chunk's free part, never more than the folder still owes, and hand the
// chunk to the sink.
template <typename Decoder>
SRes decodeStream(typename Decoder::State* state, ILookInStreamPtr look, UInt64 packSize,
                  UInt64 unpackSize, ByteSink& sink)
{
    DecodeChunk chunk(sink);
    if (!chunk.valid()) {
        return SZ_ERROR_MEM;
    }
    UInt64 packOwed = packSize;
    UInt64 unpackOwed = unpackSize;
    const Byte* input = nullptr;
    size_t inputSize = 0;
    SRes result = lookAt(look, packOwed, &input, &inputSize);
    if (result != SZ_OK) {
        return result;
    }
    for (;;) {
        // Both sizes go in as capacities and come back as the amounts really written and read.
        SizeT produced = static_cast<SizeT>(std::min<UInt64>(chunk.freeSize(), unpackOwed));
        SizeT consumed = inputSize;
        ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
        result = Decoder::decode(state, chunk.freeSpace(), &produced, input, &consumed, &status);
        packOwed -= consumed;
        unpackOwed -= produced;
        chunk.added(produced);
        if (result != SZ_OK) {
            return result;
        }
        // An end mark is accepted only when the whole size was produced: a folder of 1000 bytes
        // whose stream ends at 900 is a data error.
        if (status == LZMA_STATUS_FINISHED_WITH_MARK) {
            return unpackOwed != 0 ? SZ_ERROR_DATA : chunk.Flush();
        }
        // No end mark is required. This return comes before the skip, so the look stream stays
        // where the last look began; a caller must seek before reading another packed stream.
        if (unpackOwed == 0) {
            return chunk.Flush();
        }
        result = chunk.Drain();
        if (result != SZ_OK) {
            return result;
        }
        // Neither input taken nor output made: a cut or damaged stream that
        // would otherwise stall here.
        if (consumed == 0 && produced == 0) {
            return SZ_ERROR_DATA;
        }
        // Skipped only now because input points into the look stream's own bytes, which the
        // decoder has just read.
        if (consumed != 0) {
            result = ILookInStream_Skip(look, consumed);
            if (result != SZ_OK) {
                return result;
            }
        }
        result = lookAt(look, packOwed, &input, &inputSize);
        if (result != SZ_OK) {
            return result;
        }
    }
}

}  // namespace

// Stored data has one output byte per input byte, so differing sizes are refused before anything
// is read.
SRes StreamCopy(ILookInStreamPtr look, UInt64 packSize, UInt64 unpackSize, ByteSink& sink)
{
    if (packSize != unpackSize) {
        return SZ_ERROR_DATA;
    }
    DecodeChunk chunk(sink);
    if (!chunk.valid()) {
        return SZ_ERROR_MEM;
    }
    UInt64 remaining = unpackSize;
    while (remaining != 0) {
        const Byte* input = nullptr;
        size_t size = 0;
        // Bounded by the chunk's free space, so the copy below cannot overrun it.
        SRes result = lookAt(look, std::min<UInt64>(remaining, chunk.freeSize()), &input, &size);
        if (result != SZ_OK) {
            return result;
        }
        // Without this check an exhausted input would keep the loop running with remaining
        // unchanged.
        if (size == 0) {
            return SZ_ERROR_INPUT_EOF;
        }
        std::memcpy(chunk.freeSpace(), input, size);
        chunk.added(size);
        remaining -= size;
        result = ILookInStream_Skip(look, size);
        if (result == SZ_OK) {
            result = chunk.Drain();
        }
        if (result != SZ_OK) {
            return result;
        }
    }
    return chunk.Flush();
}

SRes StreamDecodeLzma(ILookInStreamPtr look, const Byte* props, unsigned propsSize,
                      UInt64 packSize, UInt64 unpackSize, ByteSink& sink, ISzAllocPtr alloc)
{
    if (propsSize != LZMA_PROPS_SIZE) {
        return SZ_ERROR_UNSUPPORTED;
    }
    // A private copy, because the dictionary bytes are rewritten and props is read-only.
    Byte ownProps[LZMA_PROPS_SIZE];
    std::memcpy(ownProps, props, LZMA_PROPS_SIZE);
    UInt32 dictionary = dictionaryFor(lzmaDictionarySize(ownProps), dictionaryLimit(packSize, unpackSize));
    // Writes the reduced size back, lowest byte first. A declared 64 MiB cut to 1 MiB (0x00100000)
    // becomes 00 00 10 00. Byte 0 keeps its declared value.
    for (int i = 1; i <= 4; ++i, dictionary >>= 8) {
        ownProps[i] = static_cast<Byte>(dictionary);
    }

    CLzmaDec decoder;
    LzmaDec_CONSTRUCT(&decoder);
    SRes result = LzmaDec_Allocate(&decoder, ownProps, LZMA_PROPS_SIZE, alloc);
    if (result != SZ_OK) {
        return result;
    }
    DecoderRelease<LzmaDecoder> release(&decoder, alloc);
    LzmaDec_Init(&decoder);
    return decodeStream<LzmaDecoder>(&decoder, look, packSize, unpackSize, sink);
}

SRes StreamDecodeLzma2(ILookInStreamPtr look, Byte prop, UInt64 packSize, UInt64 unpackSize,
                       ByteSink& sink, ISzAllocPtr alloc)
{
    // Checked before lzma2PropFor, whose size formula holds only up to this property.
    if (prop > kLargestLzma2Prop) {
        return SZ_ERROR_UNSUPPORTED;
    }
    CLzma2Dec decoder;
    Lzma2Dec_CONSTRUCT(&decoder);
    SRes result = Lzma2Dec_Allocate(&decoder, lzma2PropFor(prop, dictionaryLimit(packSize, unpackSize)), alloc);
    if (result != SZ_OK) {
        return result;
    }
    DecoderRelease<Lzma2Decoder> release(&decoder, alloc);
    Lzma2Dec_Init(&decoder);
    return decodeStream<Lzma2Decoder>(&decoder, look, packSize, unpackSize, sink);
}

// Must keep using the same helpers as the two decoders above; otherwise a caller would plan for a
// different dictionary than the one they set up.
UInt64 StreamDictionarySize(UInt32 methodId, const Byte* props, unsigned propsSize, UInt64 packSize,
                            UInt64 unpackSize)
{
    if (methodId == kMethodLzma && propsSize == LZMA_PROPS_SIZE) {
        return dictionaryFor(lzmaDictionarySize(props), dictionaryLimit(packSize, unpackSize));
    }
    if (methodId == kMethodLzma2 && propsSize == 1 && props[0] <= kLargestLzma2Prop) {
        return lzma2DictionarySize(lzma2PropFor(props[0], dictionaryLimit(packSize, unpackSize)));
    }
    return 0;
}

}  // namespace SkinUI
