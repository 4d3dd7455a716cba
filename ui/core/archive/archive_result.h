#pragma once

namespace SkinUI {

// Results of ExtractArchiveFromMemory. The archive library's own codes map
// onto these; kArchiveCrcError is also what a file whose CRC fails gives.
enum ArchiveResult : int {
    kArchiveOk = 0,
    kArchiveUnknownError = 1000,
    kArchiveDataError = 1001,
    kArchiveMemoryError = 1002,
    kArchiveUnsupported = 1003,
    kArchiveParamError = 1004,
    kArchiveCrcError = 1005,
    kArchiveInputEof = 1006,
    kArchiveOutputEof = 1007,
    kArchiveReadError = 1008,
    kArchiveWriteError = 1009,
    kArchiveProgressError = 1010,
    kArchiveFail = 1011,
    kArchiveThreadError = 1012,
    kArchiveBroken = 1013,
    kArchiveNotAnArchive = 1014,
};

// Turns an archive-library result code into an ArchiveResult.
int MapArchiveResult(int sdkCode);

}  // namespace SkinUI
