#pragma once

#include <tiffio.h>

class PixFile;
class TiffWarningLog;

// The image library's PIXIMAGE_MAX_MEMORY, the largest bitmap it creates:
// no single block of a decode, libtiff's for a directory, strip or tile or
// the decoder's own for its strips, may be larger.
constexpr tmsize_t kTiffMostSingleAllocation = 256 * 1024 * 1024;

// Opens a TIFF handle that reads through the PixFile; closing the handle
// leaves the stream open (its owner closes it). libtiff's warnings about the
// file go to `warnings`, which must outlive the handle. Null when libtiff
// refuses.
TIFF* openTiffOnStream(PixFile& stream, TiffWarningLog& warnings);
