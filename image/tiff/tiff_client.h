#pragma once

#include <tiffio.h>

class PixFile;
class TiffWarningLog;

// The largest block libtiff may take for one page's directory, strip or
// tile: a bitmap never exceeds it either.
constexpr tmsize_t kTiffMostSingleAllocation = 256 * 1024 * 1024;

// Opens a TIFF handle that reads through the PixFile; closing the handle
// leaves the stream open (its owner closes it). libtiff's warnings about the
// file go to `warnings`, which must outlive the handle. Null when libtiff
// refuses.
TIFF* openTiffOnStream(PixFile& stream, TiffWarningLog& warnings);
