#pragma once

#include "ui/core/archive/byte_sink.h"
#include "ui/core/archive/stream_decoders.h"

#include <lzma/7z.h>

namespace SkinUI {

class FileSplitSink;

// SZ_OK for the coder chains that can be decoded as a stream: Copy, LZMA or
// LZMA2 alone, or followed by Delta or one branch filter. Every other chain
// (BCJ2's four coders among them) gives SZ_ERROR_UNSUPPORTED.
SRes CheckStreamableFolder(const CSzFolder& folder);

// Decodes a streamable folder's coders from its first packed stream into the
// sink, with a filter stage in front of the sink when the folder has a filter.
// coderData: the folder's coder description (property offsets are relative to
// it); packPositions: the positions of the folder's first packed stream and
// of the one after it.
SRes StreamFolderCoders(const CSzFolder& folder, const Byte* coderData, const UInt64* packPositions,
                        ILookInStreamPtr look, UInt64 dataStart, ByteSink& sink, UInt64 unpackSize,
                        ISzAllocPtr alloc);

// Streams one folder into the sink and checks the folder's CRC when the
// archive has one. SZ_ERROR_UNSUPPORTED, before anything reached the sink,
// when the folder cannot be streamed.
SRes StreamDecodeFolder(const CSzArEx& archive, UInt32 folderIndex, ILookInStreamPtr look,
                        UInt64 dataStart, ByteSink& sink, UInt64 unpackSize, ISzAllocPtr alloc);

// Every folder in order: streamed when it can be, otherwise decoded whole
// into one buffer and written to the sink only when that decode succeeded.
// SZ_ERROR_ARCHIVE, before any decoding, when the archive has folders and no
// file table.
SRes ExtractAllFolders(const CSzArEx& archive, ILookInStreamPtr look, FileSplitSink& sink,
                       ISzAllocPtr allocMain);

}  // namespace SkinUI
