/*
 * Points descriptor 2 at a temporary file and keeps a duplicate of the old one in saved_, where -1
 * means that nothing is being captured.
 */
#include "stderr_capture.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>

namespace image_test {

StderrCapture::StderrCapture()
{
    std::fflush(stderr);
    const int file = _wopen(path_.c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (file < 0) {
        return;
    }
    saved_ = _dup(2);
    if (saved_ >= 0 && _dup2(file, 2) != 0) {
        _close(saved_);
        saved_ = -1;
    }
    _close(file);
}

StderrCapture::~StderrCapture()
{
    restore();
}

void StderrCapture::restore()
{
    if (saved_ < 0) {
        return;
    }
    // Text still buffered has to reach the file before descriptor 2 changes back.
    std::fflush(stderr);
    _dup2(saved_, 2);
    _close(saved_);
    saved_ = -1;
}

std::string StderrCapture::text()
{
    restore();
    return readWholeFile(path_.str());
}

}  // namespace image_test
