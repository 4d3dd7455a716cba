/*
 * Counts the libtiff warnings of one open file, formats the first ten through a fixed 512-byte
 * buffer for the log, and on destruction logs how many went unlogged.
 */
#include "image/tiff/tiff_warning_log.h"

#include <climits>
#include <cstdio>

#include "utility/log/log.h"

namespace {

constexpr size_t kTiffWarningChars = 512;

}  // namespace

TiffWarningLog::~TiffWarningLog()
{
    if (seen_ > kMostLogged) {
        WRITE_LOG(L"%u more libtiff warnings dropped", seen_ - kMostLogged);
    }
}

int TiffWarningLog::Handle(TIFF*, void* log, const char* module, const char* format, va_list arguments)
{
    auto* self = static_cast<TiffWarningLog*>(log);
    if (self == nullptr) {
        return 1;
    }
    // Stops at UINT_MAX, since a wrap to 0 would start the logging again.
    if (self->seen_ < UINT_MAX) {
        ++self->seen_;
    }
    if (self->seen_ <= kMostLogged && format != nullptr) {
        char text[kTiffWarningChars] = {};
        std::vsnprintf(text, sizeof(text), format, arguments);
        WRITE_LOG(L"libtiff warning: %S: %S", module != nullptr ? module : "", text);
    }
    return 1;
}
