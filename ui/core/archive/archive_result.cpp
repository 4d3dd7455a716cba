/*
 * Translates library result codes one by one, because the two numberings differ in order and
 * adding 1000 would give wrong answers.
 */
#include "ui/core/archive/archive_result.h"

#include <lzma/7zTypes.h>

namespace SkinUI {

int MapArchiveResult(int sdkCode)
{
    switch (sdkCode) {
    case SZ_OK: return kArchiveOk;
    case SZ_ERROR_DATA: return kArchiveDataError;
    case SZ_ERROR_MEM: return kArchiveMemoryError;
    // The library numbers CRC before "unsupported"; our table keeps 1003 for
    // unsupported methods and 1005 for every CRC failure.
    case SZ_ERROR_CRC: return kArchiveCrcError;
    case SZ_ERROR_UNSUPPORTED: return kArchiveUnsupported;
    case SZ_ERROR_PARAM: return kArchiveParamError;
    case SZ_ERROR_INPUT_EOF: return kArchiveInputEof;
    case SZ_ERROR_OUTPUT_EOF: return kArchiveOutputEof;
    case SZ_ERROR_READ: return kArchiveReadError;
    case SZ_ERROR_WRITE: return kArchiveWriteError;
    case SZ_ERROR_PROGRESS: return kArchiveProgressError;
    case SZ_ERROR_FAIL: return kArchiveFail;
    case SZ_ERROR_THREAD: return kArchiveThreadError;
    // The library's numbers jump here: SZ_ERROR_ARCHIVE is 16 and becomes 1013,
    // SZ_ERROR_NO_ARCHIVE is 17 and becomes 1014.
    case SZ_ERROR_ARCHIVE: return kArchiveBroken;
    case SZ_ERROR_NO_ARCHIVE: return kArchiveNotAnArchive;
    // A code not listed above becomes 1000, so it can't pass for success.
    default: return kArchiveUnknownError;
    }
}

}  // namespace SkinUI
