#include "utility/system/window_to_front.h"

namespace utility::usystem {

void bringWindowToFront(HWND window)
{
    if (::IsIconic(window)) {
        ::SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    }
    if ((::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0) {
        ::ShowWindow(window, SW_SHOW);
        return;
    }
    ::SetForegroundWindow(window);
    ::BringWindowToTop(window);
    constexpr UINT kShowInPlace = SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE;
    // The round trip through topmost lifts it even above windows of other
    // processes that the foreground rules would leave on top.
    ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, kShowInPlace);
    ::SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, kShowInPlace);
}

}  // namespace utility::usystem
