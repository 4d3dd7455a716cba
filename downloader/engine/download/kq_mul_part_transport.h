#pragma once

#include "utility/net/internet_handle.h"
#include "utility/net/internet_handle_closer.h"
#include "utility/tasks/critical_section.h"

// The WinINet handles of a part's running request. The part's thread opens
// them; the download thread may let go of them at any time to cut the part
// short (closing them ends a call blocked on them, the request first), so
// every change happens under the lock.
//
// A request let go of with its body unread may read the rest of that body on
// whichever thread lets go of it last, for as long as the server sends (see
// internet_handle_closer.h). So neither thread closes such a request, nor a
// handle above it, itself: they go to a closer together.
struct KQMulPartTransport {
    CriticalSection lock;
    utility::ScopedInternetHandle root;
    utility::ScopedInternetHandle connection;
    utility::ScopedInternetHandle request;
    // Redirects' requests and connections, their bodies unread.
    utility::InternetHandleChain hops;
};

// Lets go of the handles, from either thread; a later call finds nothing.
// They close in place only when the reply was read to its end and no
// redirect is behind it; otherwise they go to a closer as one chain, every
// handle before its parent. Handles opened after the root was let go of are
// forgotten, not closed: closing the root took them along, and their values
// may already name other handles.
void kqMulLetGoOfPartTransport(KQMulPartTransport& transport, bool replyReadToEnd);
