/*
 * Turns bytes in memory into a look stream and opens the library's database from it. The folders
 * are then decoded into a sink that cuts out the files and calls back. One budgeted allocator
 * serves database, decoders and sink, so their memory counts against a single limit.
 */
#include "ui/core/archive/archive_extractor.h"

#include "ui/core/archive/archive_result.h"
#include "ui/core/archive/budgeted_allocator.h"
#include "ui/core/archive/file_split_sink.h"
#include "ui/core/archive/folder_decoder.h"
#include "ui/core/archive/memory_in_stream.h"

#include <lzma/7z.h>
#include <lzma/7zCrc.h>

namespace SkinUI {
namespace {

// Releases the opened database whatever way the extraction ends.
class ArchiveDatabase {
public:
    explicit ArchiveDatabase(ISzAllocPtr alloc) : alloc_(alloc) { SzArEx_Init(&db_); }
    ~ArchiveDatabase() { SzArEx_Free(&db_, alloc_); }
    ArchiveDatabase(const ArchiveDatabase&) = delete;
    ArchiveDatabase& operator=(const ArchiveDatabase&) = delete;

    CSzArEx* get() { return &db_; }

private:
    CSzArEx db_;
    ISzAllocPtr alloc_;
};

}  // namespace

SRes OpenAndExtractArchive(ILookInStreamPtr input, FileSplitSink& sink, BudgetedAllocator& memory)
{
    // The library's CRC functions read this table, so it is filled before opening checks the
    // headers.
    CrcGenerateTable();
    ArchiveDatabase archive(memory.get());
    SRes result = SzArEx_Open(archive.get(), input, memory.get(), memory.get());
    if (result != SZ_OK) {
        return result;
    }
    // The sink keeps this pointer, so nothing may be written to it after the database is freed on
    // return.
    sink.AttachArchive(archive.get());
    return ExtractAllFolders(*archive.get(), input, sink, memory.get());
}

int ExtractArchiveFromMemory(const void* data, size_t size, ArchiveFileCallback callback)
{
    size_t peakAllocated = 0;
    return ExtractArchiveFromMemory(data, size, callback, &peakAllocated);
}

int ExtractArchiveFromMemory(const void* data, size_t size, ArchiveFileCallback callback,
                             size_t* peakAllocated)
{
    MemoryInStream input(data, size);
    BudgetedAllocator memory(AllocationBudgetFor(size));
    FileSplitSink sink(callback, memory.get());
    const int result = MapArchiveResult(OpenAndExtractArchive(&input.look, sink, memory));
    sink.ReleaseBuffer();
    *peakAllocated = memory.peak();
    // The sink's error wins: after a bad file CRC the mapped result may be 0 or 1007, which would
    // hide the 1005.
    return sink.error() != 0 ? sink.error() : result;
}

}  // namespace SkinUI
