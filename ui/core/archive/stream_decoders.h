#pragma once

#include "ui/core/archive/byte_sink.h"

#include <lzma/7zTypes.h>

namespace SkinUI {

// The streaming decoders of one packed stream. Each reads at most packSize
// bytes from the look stream's current position, writes exactly unpackSize
// bytes to the sink through one 256 KiB chunk, and answers an archive-library
// result code.

SRes StreamCopy(ILookInStreamPtr look, UInt64 packSize, UInt64 unpackSize, ByteSink& sink);

SRes StreamDecodeLzma(ILookInStreamPtr look, const Byte* props, unsigned propsSize,
                      UInt64 packSize, UInt64 unpackSize, ByteSink& sink, ISzAllocPtr alloc);

SRes StreamDecodeLzma2(ILookInStreamPtr look, Byte prop, UInt64 packSize, UInt64 unpackSize,
                       ByteSink& sink, ISzAllocPtr alloc);

constexpr UInt32 kMethodCopy = 0x00;
constexpr UInt32 kMethodLzma2 = 0x21;
constexpr UInt32 kMethodLzma = 0x030101;

// The dictionary the streaming decoder of the method would allocate for the
// coder's properties and the folder's sizes; 0 for Copy and for properties it
// refuses.
UInt64 StreamDictionarySize(UInt32 methodId, const Byte* props, unsigned propsSize, UInt64 packSize,
                            UInt64 unpackSize);

}  // namespace SkinUI
