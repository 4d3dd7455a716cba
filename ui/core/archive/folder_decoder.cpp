#include "ui/core/archive/folder_decoder.h"

#include "ui/core/archive/file_split_sink.h"
#include "ui/core/archive/filter_stage_sink.h"
#include "ui/core/archive/folder_crc_sink.h"
#include "ui/core/archive/stream_decoders.h"

#include <lzma/7zCrc.h>

#include <optional>

namespace SkinUI {
namespace {

constexpr UInt64 kLargestWholeFolder = 0xFFFFFFFFu;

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

// The buffer of the whole-folder path, kept for the next such folder when it
// is large enough.
class FolderBuffer {
public:
    explicit FolderBuffer(ISzAllocPtr alloc) : alloc_(alloc) {}
    ~FolderBuffer() { ISzAlloc_Free(alloc_, data_); }
    FolderBuffer(const FolderBuffer&) = delete;
    FolderBuffer& operator=(const FolderBuffer&) = delete;

    Byte* reserve(size_t size)
    {
        if (data_ == nullptr || size > size_) {
            ISzAlloc_Free(alloc_, data_);
            size_ = 0;
            data_ = static_cast<Byte*>(ISzAlloc_Alloc(alloc_, size == 0 ? 1 : size));
            if (data_ != nullptr) {
                size_ = size;
            }
        }
        return data_;
    }

private:
    ISzAllocPtr alloc_;
    Byte* data_ = nullptr;
    size_t size_ = 0;
};

SRes decodeWholeFolder(const CSzArEx& archive, UInt32 folderIndex, ILookInStreamPtr look,
                       UInt64 unpackSize, FolderBuffer& buffer, ByteSink& sink, ISzAllocPtr alloc)
{
    if (unpackSize > kLargestWholeFolder || unpackSize > SIZE_MAX) {
        return SZ_ERROR_MEM;
    }
    const size_t size = static_cast<size_t>(unpackSize);
    Byte* data = buffer.reserve(size);
    if (data == nullptr) {
        return SZ_ERROR_MEM;
    }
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
    FolderBuffer buffer(allocMain);
    SRes result = SZ_OK;
    for (UInt32 folderIndex = 0; folderIndex < archive.db.NumFolders && result == SZ_OK; ++folderIndex) {
        const UInt64 unpackSize = SzAr_GetFolderUnpackSize(&archive.db, folderIndex);
        sink.BeginFolder(folderIndex);
        result = StreamDecodeFolder(archive, folderIndex, look, archive.dataPos, sink, unpackSize, allocMain);
        if (result == SZ_ERROR_UNSUPPORTED) {
            result = decodeWholeFolder(archive, folderIndex, look, unpackSize, buffer, sink, allocMain);
        }
        if (result == SZ_OK) {
            result = sink.EndFolder();
        }
    }
    return result;
}

}  // namespace SkinUI
