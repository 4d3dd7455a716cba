#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <cstdint>
#include <vector>

namespace engine {

// One parameter of a decoded message (CryptMsgGetParam), whole. False when
// it is missing or empty.
bool cryptMessageParam(HCRYPTMSG message, DWORD param, DWORD index, std::vector<std::uint8_t>& out);

}  // namespace engine
