#pragma once

#include "ui/core/archive/archive_file_callback.h"

#include <lzma/7zTypes.h>

#include <cstddef>

namespace SkinUI {

class FileSplitSink;

// Unpacks a whole 7z archive held in memory in one pass, calling the callback
// once per file that has data, in archive order. Answers 0 or an
// ArchiveResult; files delivered before an error stay delivered.
int ExtractArchiveFromMemory(const void* data, size_t size, ArchiveFileCallback callback);

// Opens the archive read through the input stream and extracts every folder
// into the sink; answers an archive-library result code.
SRes OpenAndExtractArchive(ISeekInStreamPtr input, FileSplitSink& sink);

}  // namespace SkinUI
