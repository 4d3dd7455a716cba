/*
 * Fetches a message parameter with two calls, the first for its size and the second for its bytes.
 */
#include "downloader/engine/download/crypt_message.h"

namespace engine {

bool cryptMessageParam(HCRYPTMSG message, DWORD param, DWORD index, std::vector<std::uint8_t>& out)
{
    DWORD size = 0;
    if (!::CryptMsgGetParam(message, param, index, nullptr, &size) || size == 0) {
        return false;
    }
    out.assign(size, 0);
    if (!::CryptMsgGetParam(message, param, index, out.data(), &size)) {
        return false;
    }
    // The second call reports the size actually written.
    out.resize(size);
    return true;
}

}  // namespace engine
