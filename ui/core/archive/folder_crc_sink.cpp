/*
 * Forwards writes and folds the consumed bytes into a running CRC.
 */
#include "ui/core/archive/folder_crc_sink.h"

#include <lzma/7zCrc.h>

namespace SkinUI {

FolderCrcSink::FolderCrcSink(ByteSink& next) : next_(next), crc_(CRC_INIT_VAL) {}

size_t FolderCrcSink::Write(uint8_t* data, size_t size)
{
    size_t consumed = next_.Write(data, size);
    if (consumed > size) {
        consumed = size;
    }
    // Bytes left over are offered again, so counting them now would enter them twice.
    crc_ = CrcUpdate(crc_, data, consumed);
    return consumed;
}

UInt32 FolderCrcSink::digest() const
{
    return CRC_GET_DIGEST(crc_);
}

}  // namespace SkinUI
