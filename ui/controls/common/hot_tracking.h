#pragma once

#include <windows.h>

#include "ui/core/manager/ui_event.h"

namespace SkinUI {

class CControlUI;

// The hot state of a control that lights up under the pointer: mouse enter
// inside an enabled control sets `hotBit` once; a leave whose point is still
// inside asks the manager for the next leave and ends the event (true);
// any other leave clears the bit of an enabled control and stops listening.
// `repaint` redraws the control after a change. Other events: false.
bool TrackHotState(CControlUI& control, UINT& state, UINT hotBit, const UIEventRecord& event,
                   void (*repaint)(CControlUI&));

}  // namespace SkinUI
