/*
 * Writes one byte through WriteBlock for streams without their own PutByte.
 */
#include "image/stream/pix_file.h"

bool PixFile::PutByte(BYTE value)
{
    return WriteBlock(&value, 1, 1) == 1;
}
