/*
 * Empties a part's handle set under its lock and closes or hands over the handles only after the
 * lock is released, so a slow close does not hold up the other thread. The root also serves as the
 * marker: once it is gone, remaining handles are merely forgotten.
 */
#include "downloader/engine/download/kq_mul_part_transport.h"

#include <utility>

void kqMulLetGoOfPartTransport(KQMulPartTransport& transport, bool replyReadToEnd)
{
    utility::InternetHandleChain chain;
    bool nothingLeftToRead = false;
    {
        CriticalSectionLock guard(transport.lock);
        if (!transport.root) {
            transport.request.release();
            transport.connection.release();
            for (utility::ScopedInternetHandle& hop : transport.hops) {
                hop.release();
            }
            transport.hops.clear();
            return;
        }
        // This must be worked out before the hops are moved and cleared below.
        nothingLeftToRead = replyReadToEnd && transport.hops.empty();
        chain.push_back(std::move(transport.request));
        chain.push_back(std::move(transport.connection));
        for (utility::ScopedInternetHandle& hop : transport.hops) {
            chain.push_back(std::move(hop));
        }
        transport.hops.clear();
        chain.push_back(std::move(transport.root));
    }
    if (!nothingLeftToRead) {
        utility::closeInternetHandlesLater(std::move(chain));
        return;
    }
    for (utility::ScopedInternetHandle& handle : chain) {
        handle.reset();
    }
}
