#pragma once

// Closing a WinINet request handle whose reply was not read to its end may
// read the rest of the body first, to keep the connection for another
// request: Wine's WinINet does so inside InternetCloseHandle, for as long as
// the bytes keep coming. A hostile server that declares a huge length and
// never ends would hold the closing thread, and with it a cancel, a deadline
// or a quit, for as long as it likes. So the owner of a request it gives up
// on hands the request over here, with every handle above it (closing a
// parent closes its children), and goes on.
namespace utility {

// Closes handle (an HINTERNET) on a closer thread of its own and returns at
// once. Closer threads start when handles wait and no closer is free, and end
// when nothing is left to close; one still reading an abandoned body when the
// process ends is ended with it, since nothing waits for it. When no thread
// can be started the handle is closed on the caller's thread. A null handle
// is ignored.
void closeInternetHandleLater(void* handle) noexcept;

}  // namespace utility
