#pragma once

#include <string>

#include "utility/scoped_resource.h"

namespace utility::usystem {

// CreateMutexW with default security. Empty when the call fails, and when the
// mutex existed already (another process or another caller holds the name)
// and failIfExists is set: that is how a second copy of the installer finds
// out that it is one.
ScopedHandle createNamedMutex(const std::wstring& name, bool initialOwner, bool failIfExists);

}  // namespace utility::usystem
