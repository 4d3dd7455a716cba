#pragma once

#include <cstdint>

namespace utility {

// What a file download may write, asked by the transfer as the body comes (on
// the downloading thread), on the WinINet and the libcurl route alike. A body
// the limit refuses ends the transfer as a failed one; the refused bytes are
// never written.
class IDownloadBodyLimit {
public:
    // Once the reply's headers are in, before the file is written: the
    // body's declared length, or a negative value when the reply declares
    // none (a chunked or close-delimited body). False refuses the body.
    virtual bool admitsDeclaredLength(std::int64_t length) = 0;
    // Before each piece of the body is written: the bytes the file would hold
    // with it. False ends the transfer with the piece unwritten.
    virtual bool admitsReceived(std::uint64_t received) = 0;
    // A piece the limit admitted could not be written (the drive is full,
    // say): the transfer ends as a failed one. error: GetLastError's value.
    virtual void onWriteFailed(unsigned long error) = 0;

protected:
    ~IDownloadBodyLimit() = default;
};

}  // namespace utility
