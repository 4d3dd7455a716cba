/*
 * Keeps a control's hot bit in step with mouse enter and leave events, repainting only when the
 * bit changes. The bit lives in the caller's state word.
 */
#include "ui/controls/common/hot_tracking.h"

#include "ui/core/control/control_ui.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {

bool TrackHotState(CControlUI& control, UINT& state, UINT hotBit, const UIEventRecord& event,
                   void (*repaint)(CControlUI&))
{
    const RECT& bounds = control.GetBounds();
    CUIManager* manager = control.GetOwnerManager();
    if (event.type == kUIEventMouseEnter) {
        if (PtInRect(&bounds, event.mousePoint) && control.IsUsable() && (state & hotBit) == 0) {
            state |= hotBit;
            repaint(control);
        }
        return false;
    }
    if (event.type != kUIEventMouseLeave) {
        return false;
    }
    // A leave whose point is still inside keeps the bit and registers the control as a leave
    // listener with the manager; the true result tells the caller to stop handling the event.
    if (PtInRect(&bounds, event.mousePoint)) {
        if (manager != nullptr) {
            manager->AddMouseLeaveListener(&control);
        }
        return true;
    }
    if (control.IsUsable() && (state & hotBit) != 0) {
        state &= ~hotBit;
        repaint(control);
    }
    // Undoes the registration made above once the pointer is really outside.
    if (manager != nullptr) {
        manager->RemoveMouseLeaveListener(&control);
    }
    return false;
}

}  // namespace SkinUI
