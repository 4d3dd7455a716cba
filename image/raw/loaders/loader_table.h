#pragma once

#include "image/raw/context/raw_context.h"

namespace raw {

// The routine of a loader, or null when this decoder does not carry it.
raw_routine loader_routine(raw_loader_id id);

}  // namespace raw
