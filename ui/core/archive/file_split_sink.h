#pragma once

#include "ui/core/archive/archive_file_callback.h"
#include "ui/core/archive/budgeted_buffer.h"
#include "ui/core/archive/byte_sink.h"

#include <lzma/7z.h>

#include <cstdint>

namespace SkinUI {

// Cuts the unpacked stream of one folder after another into the archive's
// files, checks each file's CRC and hands every complete file with data to the
// callback, in archive order. Directories and empty files never reach it.
class FileSplitSink : public ByteSink {
public:
    // Longest stored name, terminator included, that a file may have.
    static constexpr size_t kNameUnits = 260;

    // The bytes of a file cut by the end of a write are collected in room
    // for its whole size taken from alloc.
    FileSplitSink(ArchiveFileCallback callback, ISzAllocPtr alloc);

    // Set once the archive is open; the database outlives the extraction.
    void AttachArchive(const CSzArEx* archive);

    // Bytes written from now on belong to the files of this folder only, so a
    // folder's stream can never spill into the next folder's files. The room
    // collected for an earlier folder's files is given back.
    void BeginFolder(UInt32 folderIndex);
    // SZ_OK when every file of the folder was delivered; SZ_ERROR_DATA when
    // its stream ended before one of them was complete.
    SRes EndFolder();

    size_t Write(uint8_t* data, size_t size) override;

    // 0, or the ArchiveResult that stopped the sink: a file whose CRC failed
    // (1005), a file the extractor refuses (1003: a name longer than
    // kNameUnits or a size of 2 GiB or more, which the callback cannot take),
    // or a file whose room the allocator refuses (1002).
    int error() const { return error_; }
    uint64_t deliveredBytes() const { return delivered_; }

    // Frees the collected bytes of an unfinished file.
    void ReleaseBuffer();

private:
    bool advanceToNextFile();
    // Appends a piece of the current file; false (with the error set) when
    // memory runs out.
    bool collect(const uint8_t* data, size_t size);
    void deliverCurrentFile(const unsigned char* bytes, size_t size);

    const CSzArEx* archive_ = nullptr;
    int error_ = 0;
    wchar_t name_[kNameUnits] = {};
    UInt32 fileIndex_ = 0;
    UInt32 folderIndex_ = 0;
    bool fileOpen_ = false;
    uint64_t delivered_ = 0;
    uint64_t needed_ = 0;
    BudgetedBuffer bytes_;
    size_t collected_ = 0;
    ArchiveFileCallback callback_;
};

}  // namespace SkinUI
