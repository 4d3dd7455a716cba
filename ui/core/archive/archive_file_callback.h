#pragma once

namespace SkinUI {

// Receives one archived file: its path as stored in the archive (UTF-16,
// terminated), its bytes and their count. The bytes belong to the extractor
// and are valid only during the call; the callee copies what it keeps.
using ArchiveFileCallback = void (*)(const wchar_t* path, const unsigned char* bytes, int size);

}  // namespace SkinUI
