#pragma once

#include "ui/core/archive/byte_sink.h"

#include <lzma/7zTypes.h>

namespace SkinUI {

// Passes a folder's final output (after any filter) to the next sink and
// keeps the folder's running CRC-32 over what that sink consumed.
class FolderCrcSink : public ByteSink {
public:
    explicit FolderCrcSink(ByteSink& next);

    size_t Write(uint8_t* data, size_t size) override;

    UInt32 digest() const;

private:
    ByteSink& next_;
    UInt32 crc_;
};

}  // namespace SkinUI
