/*
 * Reports the window's end to the close callback ahead of the base class's own handling, then
 * deletes the object, and logs each new size.
 */
#include "downloader/app/frames/kq_shadow_bg_frame.h"

#include "utility/log/log.h"

void KQShadowBgFrame::AfterWindowDestroyed(HWND window)
{
    if (closeCallback_) {
        closeCallback_();
    }
    WindowImplBase::AfterWindowDestroyed(window);
    delete this;
}

LRESULT KQShadowBgFrame::OnSize(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    WRITE_LOG(L"OnSize, w = %d, h = %d", static_cast<int>(LOWORD(lParam)), static_cast<int>(HIWORD(lParam)));
    return WindowImplBase::OnSize(message, wParam, lParam, handled);
}
