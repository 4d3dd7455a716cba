#pragma once

#include <cstdarg>

#include <tiffio.h>

// Where libtiff's warnings about one open file go: the first few into the
// program's log, the rest only counted, so that a damaged file cannot spend
// its decode writing warnings. Installed per handle (never process-wide), so
// decodes on several threads each count their own.
class TiffWarningLog {
public:
    // The most warnings logged per file; the rest are dropped.
    static constexpr unsigned kMostLogged = 10;

    TiffWarningLog() = default;
    TiffWarningLog(const TiffWarningLog&) = delete;
    TiffWarningLog& operator=(const TiffWarningLog&) = delete;
    // Logs how many warnings were dropped, if any.
    ~TiffWarningLog();

    // libtiff's per-handle warning handler; `log` is a TiffWarningLog. Answers
    // that the warning is handled, so libtiff's own handlers stay silent.
    static int Handle(TIFF* tiff, void* log, const char* module, const char* format, va_list arguments);

private:
    unsigned seen_ = 0;
};
