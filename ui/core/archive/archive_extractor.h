#pragma once

#include "ui/core/archive/archive_file_callback.h"

#include <lzma/7zTypes.h>

#include <cstddef>

namespace SkinUI {

class BudgetedAllocator;
class FileSplitSink;

// Unpacks a whole 7z archive held in memory in one pass, calling the callback
// once per file that has data, in archive order. Answers 0 or an
// ArchiveResult; files delivered before an error stay delivered.
int ExtractArchiveFromMemory(const void* data, size_t size, ArchiveFileCallback callback);

// The same; afterwards *peakAllocated holds the most the extraction held at
// once from its budgeted allocator: the archive library's memory, the buffer of
// a folder decoded whole and the room of a file collected from a stream.
int ExtractArchiveFromMemory(const void* data, size_t size, ArchiveFileCallback callback,
                             size_t* peakAllocated);

// Opens the archive read through the look stream and extracts every folder
// into the sink, every allocation of the archive library from the one
// allocator; answers an archive-library result code.
SRes OpenAndExtractArchive(ILookInStreamPtr input, FileSplitSink& sink, BudgetedAllocator& memory);

}  // namespace SkinUI
