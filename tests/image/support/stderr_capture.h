#pragma once

#include <string>

#include "support/temp_path.h"

namespace image_test {

// Sends what this process writes to standard error (the C runtime's
// descriptor 2) into a temporary file from construction until text() or
// destruction, which put the old descriptor back.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // False when the redirection could not be set up.
    bool active() const { return saved_ >= 0; }
    // Ends the capture and answers what was written.
    std::string text();

private:
    void restore();

    TempPath path_;
    int saved_ = -1;
};

}  // namespace image_test
