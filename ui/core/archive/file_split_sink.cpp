#include "ui/core/archive/file_split_sink.h"

#include "ui/core/archive/archive_result.h"

#include <lzma/7zCrc.h>

#include <algorithm>
#include <cstring>

namespace SkinUI {
namespace {

// The callback takes the size as int.
constexpr uint64_t kLargestFile = 0x7FFFFFFF;

bool hasData(const CSzArEx* archive, UInt32 index)
{
    return !SzArEx_IsDir(archive, index) && SzArEx_GetFileSize(archive, index) != 0;
}

}  // namespace

FileSplitSink::FileSplitSink(ArchiveFileCallback callback, ISzAllocPtr alloc) : bytes_(alloc), callback_(callback)
{
}

void FileSplitSink::AttachArchive(const CSzArEx* archive)
{
    archive_ = archive;
}

void FileSplitSink::BeginFolder(UInt32 folderIndex)
{
    folderIndex_ = folderIndex;
    bytes_.release();
}

SRes FileSplitSink::EndFolder()
{
    if (error_ != 0) {
        return SZ_OK;  // the sink's own error is the extraction's result
    }
    if (fileOpen_) {
        return SZ_ERROR_DATA;
    }
    for (UInt32 i = fileIndex_; i < archive_->NumFiles; ++i) {
        if (hasData(archive_, i)) {
            return archive_->FileToFolder[i] == folderIndex_ ? SZ_ERROR_DATA : SZ_OK;
        }
    }
    return SZ_OK;
}

bool FileSplitSink::advanceToNextFile()
{
    for (; fileIndex_ < archive_->NumFiles; ++fileIndex_) {
        if (!hasData(archive_, fileIndex_)) {
            continue;
        }
        if (archive_->FileToFolder[fileIndex_] != folderIndex_) {
            return false;  // the rest belongs to a later folder
        }
        const uint64_t size = SzArEx_GetFileSize(archive_, fileIndex_);
        if (size > kLargestFile ||
            SzArEx_GetFileNameUtf16(archive_, fileIndex_, nullptr) > kNameUnits) {
            error_ = kArchiveUnsupported;
            return false;
        }
        SzArEx_GetFileNameUtf16(archive_, fileIndex_, reinterpret_cast<UInt16*>(name_));
        needed_ = size;
        collected_ = 0;
        fileOpen_ = true;
        return true;
    }
    return false;
}

void FileSplitSink::deliverCurrentFile(const unsigned char* bytes, size_t size)
{
    fileOpen_ = false;
    if (SzBitWithVals_Check(&archive_->CRCs, fileIndex_) && CrcCalc(bytes, size) != archive_->CRCs.Vals[fileIndex_]) {
        error_ = kArchiveCrcError;
        return;
    }
    callback_(name_, bytes, static_cast<int>(size));
    ++fileIndex_;
}

bool FileSplitSink::collect(const uint8_t* data, size_t size)
{
    // Room for the whole file before its first byte arrives, taken once. Its
    // size comes from the archive's headers: the budget refuses one that lies
    // beyond what the archive can hold.
    if (collected_ == 0 && bytes_.reserve(static_cast<size_t>(needed_)) == nullptr) {
        error_ = kArchiveMemoryError;
        return false;
    }
    std::memcpy(bytes_.data() + collected_, data, size);
    collected_ += size;
    return true;
}

size_t FileSplitSink::Write(uint8_t* data, size_t size)
{
    if (error_ != 0) {
        return 0;
    }
    size_t consumed = 0;
    while (consumed < size) {
        if (!fileOpen_ && !advanceToNextFile()) {
            return consumed;
        }
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(size - consumed, needed_));
        // A file that lies whole inside this write is handed over from it;
        // only one cut by the write's end is collected.
        const bool whole = collected_ == 0 && piece == needed_;
        if (!whole && !collect(data + consumed, piece)) {
            return consumed;
        }
        const uint8_t* start = data + consumed;
        consumed += piece;
        delivered_ += piece;
        needed_ -= piece;
        if (needed_ == 0) {
            if (whole) {
                deliverCurrentFile(start, piece);
            } else {
                deliverCurrentFile(bytes_.data(), collected_);
                collected_ = 0;
            }
            if (error_ != 0) {
                return consumed;
            }
        }
    }
    return consumed;
}

void FileSplitSink::ReleaseBuffer()
{
    bytes_.release();
    collected_ = 0;
}

}  // namespace SkinUI
