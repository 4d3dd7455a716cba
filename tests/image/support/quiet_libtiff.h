#pragma once

#include <tiffio.h>

namespace image_test {

// Silences libtiff's process-wide error and warning handlers for the
// lifetime of the object: damaged files would print thousands of lines.
class QuietLibtiff {
public:
    QuietLibtiff() : error_(TIFFSetErrorHandler(nullptr)), warning_(TIFFSetWarningHandler(nullptr)) {}
    ~QuietLibtiff()
    {
        TIFFSetErrorHandler(error_);
        TIFFSetWarningHandler(warning_);
    }
    QuietLibtiff(const QuietLibtiff&) = delete;
    QuietLibtiff& operator=(const QuietLibtiff&) = delete;

private:
    TIFFErrorHandler error_;
    TIFFErrorHandler warning_;
};

}  // namespace image_test
