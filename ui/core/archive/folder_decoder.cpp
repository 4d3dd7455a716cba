#include "ui/core/archive/folder_decoder.h"

#include "ui/core/archive/budgeted_allocator.h"
#include "ui/core/archive/budgeted_buffer.h"
#include "ui/core/archive/file_split_sink.h"
#include "ui/core/archive/filter_stage_sink.h"
#include "ui/core/archive/folder_crc_sink.h"
#include "ui/core/archive/stream_decoders.h"

#include <lzma/7zCrc.h>

#include <algorithm>
#include <optional>

namespace SkinUI {
namespace {

// Folders up to this size are decoded whole into one buffer, straight from
// the archive library's decoders, when that costs no more memory than
// streaming them would; beyond it they are streamed.
constexpr UInt64 kLargestWholeFolder = UInt64{64} << 20;
// The whole-folder path of a folder that cannot be streamed takes sizes
// below 4 GiB, as the archive library's decoders do.
constexpr UInt64 kLargestUnstreamableFolder = 0xFFFFFFFFu;

bool isStreamDecoder(UInt32 methodId)
{
    return methodId == kMethodCopy || methodId == kMethodLzma2 || methodId == kMethodLzma;
}

bool isStreamFilter(const CSzCoderInfo& coder)
{
    if (coder.MethodID == kMethodDelta) {
        return coder.PropsSize == 1;
    }
    return IsBranchFilter(coder.MethodID) && coder.PropsSize == 0;
}

UInt64 folderPackSize(const CSzAr& db, UInt32 folderIndex)
{
    const UInt64* positions = db.PackPositions;
    return positions[db.FoStartPackStreamIndex[folderIndex + 1]] - positions[db.FoStartPackStreamIndex[folderIndex]];
}

UInt64 largestFileOfFolder(const CSzArEx& archive, UInt32 folderIndex)
{
    UInt64 largest = 0;
    for (UInt32 file = archive.FolderToFile[folderIndex]; file < archive.FolderToFile[folderIndex + 1]; ++file) {
        largest = std::max<UInt64>(largest, SzArEx_GetFileSize(&archive, file));
    }
    return largest;
}

// Whether to try the whole-folder path first: the folder fits the bound and,
// when it can be streamed, decoding it whole takes no more memory than its
// largest file plus the dictionary the streaming decoder would allocate.
bool preferWholeFolder(const CSzArEx& archive, UInt32 folderIndex, UInt64 unpackSize)
{
    if (unpackSize > kLargestWholeFolder) {
        return false;
    }
    const CSzAr& db = archive.db;
    const Byte* coderData = db.CodersData + db.FoCodersOffsets[folderIndex];
    CSzData description = {coderData, db.FoCodersOffsets[folderIndex + 1] - db.FoCodersOffsets[folderIndex]};
    CSzFolder folder;
    if (SzGetNextFolderItem(&folder, &description) != SZ_OK || CheckStreamableFolder(folder) != SZ_OK) {
        return true;
    }
    const CSzCoderInfo& decoder = folder.Coders[0];
    const UInt64 dictionary = StreamDictionarySize(decoder.MethodID, coderData + decoder.PropsOffset,
                                                   decoder.PropsSize, folderPackSize(db, folderIndex), unpackSize);
    return unpackSize <= largestFileOfFolder(archive, folderIndex) + dictionary;
}

// The folder's buffer; null when it is larger than the folder's packed bytes
// can unpack to or the allocator refuses it.
Byte* reserveWholeFolder(const CSzArEx& archive, UInt32 folderIndex, UInt64 unpackSize, BudgetedBuffer& buffer)
{
    if (unpackSize > kLargestUnstreamableFolder || unpackSize > SIZE_MAX ||
        unpackSize > LargestUnpackFrom(folderPackSize(archive.db, folderIndex))) {
        return nullptr;
    }
    return buffer.reserve(static_cast<size_t>(unpackSize));
}

SRes decodeWholeFolder(const CSzArEx& archive, UInt32 folderIndex, ILookInStreamPtr look, Byte* data,
                       UInt64 unpackSize, ByteSink& sink, ISzAllocPtr alloc)
{
    const size_t size = static_cast<size_t>(unpackSize);
    const SRes result = SzAr_DecodeFolder(&archive.db, folderIndex, look, archive.dataPos, data, size, alloc);
    if (result != SZ_OK) {
        // Files without a stored CRC would otherwise arrive corrupt.
        return result;
    }
    return sink.Write(data, size) < size ? SZ_ERROR_OUTPUT_EOF : SZ_OK;
}

}  // namespace

SRes CheckStreamableFolder(const CSzFolder& folder)
{
    if (folder.NumCoders < 1 || folder.NumCoders > 2) {
        return SZ_ERROR_UNSUPPORTED;
    }
    const CSzCoderInfo& first = folder.Coders[0];
    if (!isStreamDecoder(first.MethodID) || first.NumStreams != 1 || folder.NumPackStreams != 1 ||
        folder.PackStreams[0] != 0) {
        return SZ_ERROR_UNSUPPORTED;
    }
    if (folder.NumCoders == 1) {
        return folder.NumBonds == 0 ? SZ_OK : SZ_ERROR_UNSUPPORTED;
    }
    const CSzCoderInfo& second = folder.Coders[1];
    if (second.NumStreams != 1 || folder.NumBonds != 1 || folder.Bonds[0].InIndex != 1 ||
        folder.Bonds[0].OutIndex != 0 || !isStreamFilter(second)) {
        return SZ_ERROR_UNSUPPORTED;
    }
    return SZ_OK;
}

SRes StreamFolderCoders(const CSzFolder& folder, const Byte* coderData, const UInt64* packPositions,
                        ILookInStreamPtr look, UInt64 dataStart, ByteSink& sink, UInt64 unpackSize,
                        ISzAllocPtr alloc)
{
    SRes result = CheckStreamableFolder(folder);
    if (result != SZ_OK) {
        return result;
    }
    std::optional<FilterStageSink> filter;
    ByteSink* target = &sink;
    if (folder.NumCoders == 2) {
        const CSzCoderInfo& stage = folder.Coders[1];
        const Byte deltaProperty = stage.PropsSize == 1 ? coderData[stage.PropsOffset] : 0;
        filter.emplace(sink, stage.MethodID, deltaProperty, unpackSize);
        target = &*filter;
    }
    if (packPositions[1] < packPositions[0] || dataStart + packPositions[0] < dataStart) {
        return SZ_ERROR_ARCHIVE;
    }
    result = LookInStream_SeekTo(look, dataStart + packPositions[0]);
    if (result != SZ_OK) {
        return result;
    }
    const UInt64 packSize = packPositions[1] - packPositions[0];
    const CSzCoderInfo& decoder = folder.Coders[0];
    const Byte* props = coderData + decoder.PropsOffset;
    switch (decoder.MethodID) {
    case kMethodLzma:
        return StreamDecodeLzma(look, props, decoder.PropsSize, packSize, unpackSize, *target, alloc);
    case kMethodLzma2:
        if (decoder.PropsSize != 1) {
            return SZ_ERROR_DATA;
        }
        return StreamDecodeLzma2(look, props[0], packSize, unpackSize, *target, alloc);
    case kMethodCopy:
        return StreamCopy(look, packSize, unpackSize, *target);
    default:
        return SZ_ERROR_UNSUPPORTED;
    }
}

SRes StreamDecodeFolder(const CSzArEx& archive, UInt32 folderIndex, ILookInStreamPtr look,
                        UInt64 dataStart, ByteSink& sink, UInt64 unpackSize, ISzAllocPtr alloc)
{
    const CSzAr& db = archive.db;
    const Byte* coderData = db.CodersData + db.FoCodersOffsets[folderIndex];
    CSzData description = {coderData, db.FoCodersOffsets[folderIndex + 1] - db.FoCodersOffsets[folderIndex]};
    CSzFolder folder;
    SRes result = SzGetNextFolderItem(&folder, &description);
    if (result != SZ_OK) {
        return result;
    }
    if (description.Size != 0 || folder.UnpackStream != db.FoToMainUnpackSizeIndex[folderIndex] ||
        SzAr_GetFolderUnpackSize(&db, folderIndex) != unpackSize) {
        return SZ_ERROR_FAIL;
    }
    // A filter keeps the size; a folder that says otherwise is left to the
    // whole-folder decoder, which checks every coder's size.
    if (folder.NumCoders == 2 && db.CoderUnpackSizes[db.FoToCoderUnpackSizes[folderIndex]] != unpackSize) {
        return SZ_ERROR_UNSUPPORTED;
    }
    const bool hasCrc = SzBitWithVals_Check(&db.FolderCRCs, folderIndex);
    FolderCrcSink crcSink(sink);
    result = StreamFolderCoders(folder, coderData, db.PackPositions + db.FoStartPackStreamIndex[folderIndex],
                                look, dataStart, hasCrc ? static_cast<ByteSink&>(crcSink) : sink,
                                unpackSize, alloc);
    if (result == SZ_OK && hasCrc && crcSink.digest() != db.FolderCRCs.Vals[folderIndex]) {
        result = SZ_ERROR_CRC;
    }
    return result;
}

SRes ExtractAllFolders(const CSzArEx& archive, ILookInStreamPtr look, FileSplitSink& sink,
                       ISzAllocPtr allocMain)
{
    // A header may hold packed streams and no file table: their bytes would
    // belong to no file, and the folder-to-file table is then missing.
    if (archive.db.NumFolders != 0 && archive.FolderToFile == nullptr) {
        return SZ_ERROR_ARCHIVE;
    }
    // The buffer of the whole-folder path, kept for the next such folder when
    // it is large enough.
    BudgetedBuffer buffer(allocMain);
    SRes result = SZ_OK;
    for (UInt32 folderIndex = 0; folderIndex < archive.db.NumFolders && result == SZ_OK; ++folderIndex) {
        const UInt64 unpackSize = SzAr_GetFolderUnpackSize(&archive.db, folderIndex);
        sink.BeginFolder(folderIndex);
        const bool wholeFirst = preferWholeFolder(archive, folderIndex, unpackSize);
        Byte* whole = wholeFirst ? reserveWholeFolder(archive, folderIndex, unpackSize, buffer) : nullptr;
        if (whole == nullptr) {
            // A streamed folder's files take their room from the same budget.
            buffer.release();
            result = StreamDecodeFolder(archive, folderIndex, look, archive.dataPos, sink, unpackSize, allocMain);
            if (result == SZ_ERROR_UNSUPPORTED && !wholeFirst) {
                whole = reserveWholeFolder(archive, folderIndex, unpackSize, buffer);
            }
            if (result == SZ_ERROR_UNSUPPORTED && whole == nullptr) {
                result = SZ_ERROR_MEM;  // it cannot be streamed and its buffer was refused
            }
        }
        if (whole != nullptr) {
            result = decodeWholeFolder(archive, folderIndex, look, whole, unpackSize, sink, allocMain);
        }
        if (result == SZ_OK) {
            result = sink.EndFolder();
        }
    }
    return result;
}

}  // namespace SkinUI
