#pragma once

#include <tiffio.h>

class PixFile;

// Opens a TIFF handle that reads through the PixFile; closing the handle
// leaves the stream open (its owner closes it). Null when libtiff refuses.
TIFF* openTiffOnStream(PixFile& stream);
