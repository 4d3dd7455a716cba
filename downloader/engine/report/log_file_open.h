#pragma once

#include "utility/scoped_resource.h"

#include <string>

namespace engine {

// An existing log for reading while its writer may hold it open (this
// program's own log is): every sharing mode is granted. Invalid on failure.
utility::ScopedFileHandle openLogForReading(const std::wstring& path);

}  // namespace engine
