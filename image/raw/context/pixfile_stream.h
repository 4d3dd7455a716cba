#pragma once

#include "image/raw/context/raw_context.h"

class PixFile;

namespace raw {

// Fills `table` with the PixFile operations and points the context at the
// file; the file stays open when the decoder "closes" it.
void attach_pixfile_stream(raw_stream_ops* table, PixFile* file, raw_context* p);

}  // namespace raw
