#pragma once

#include "image/jpeg2000/jas_format_readers.h"

class PixFile;

// Whether the tiles that a JPEG 2000 code stream (bare, or inside a JP2
// file) declares in its SIZ segment could all be present in the bytes that
// follow it, and whether the state OpenJPEG keeps for them stays within a
// fixed allowance or in proportion to those bytes. OpenJPEG reserves that
// state for every declared tile as soon as it reads the main header, so a
// file is judged before it is handed on. Reads from the stream's position and
// leaves the stream there. A file whose SIZ cannot be found or makes no sense
// passes: OpenJPEG refuses it on its own.
bool jasTilesFitStream(PixFile& stream, JasFormat format);
