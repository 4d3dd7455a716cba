#pragma once

#include "utility/net/internet_handle.h"

#include <vector>

// Closing a WinINet request handle whose reply was not read to its end may
// read the rest of the body first, to keep the connection for another
// request: Wine's WinINet does so inside InternetCloseHandle, for as long as
// the bytes keep coming. A hostile server that declares a huge length and
// never ends would hold the closing thread, and with it a cancel, a deadline
// or a quit, for as long as it likes. So the owner of a request it gives up
// on hands the request over here, with every handle above it, and goes on.
//
// The read happens on whichever thread lets go of the request last, and
// closing a parent lets go of its children: a root closed on the owner's
// thread while a closer has not yet reached the request below it would read
// the body right there. So a request, its connection and its root go over
// together, as one chain, and one closer closes them in the chain's order
// (also, a handle value closed through its parent is freed and may be handed
// out again before a late close of that value).
namespace utility {

// Handles given up together, in the order they are to be closed: every
// handle before its parent.
using InternetHandleChain = std::vector<ScopedInternetHandle>;

// Takes the chain and returns at once; a closer thread of its own closes its
// handles one after the other. Closer threads start when chains wait and no
// closer is free, and end when nothing is left to close; one still reading an
// abandoned body when the process ends is ended with it, since nothing waits
// for it. When no thread can be started the chain is closed on the caller's
// thread.
void closeInternetHandlesLater(InternetHandleChain chain) noexcept;

// While a hold lives, closers take no further chain; chains wait meanwhile.
// A test's way to have the closing run late, as on a loaded machine.
class InternetHandleCloserHold {
public:
    InternetHandleCloserHold() noexcept;
    ~InternetHandleCloserHold();
    InternetHandleCloserHold(const InternetHandleCloserHold&) = delete;
    InternetHandleCloserHold& operator=(const InternetHandleCloserHold&) = delete;
};

}  // namespace utility
