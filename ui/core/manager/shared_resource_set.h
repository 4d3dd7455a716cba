#pragma once

#include "ui/core/manager/ui_resource_set.h"

namespace SkinUI {

// The process-wide resource set that every window falls back on and that
// windows in shared mode register into. Lives until the process ends.
UIResourceSet& SharedResourceSet();

// Fills the shared colours and the shared default font once per process; the
// first manager constructed calls it.
void FillSharedResourceDefaults();

}  // namespace SkinUI
