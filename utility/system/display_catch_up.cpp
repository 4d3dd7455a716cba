#include "utility/system/display_catch_up.h"

#include <windows.h>

namespace utility::usystem {

void letDisplayCatchUp()
{
    ::GdiFlush();
    // A wait of no time for no handle: the window system takes the chance to
    // send what it holds (Wine's X11 driver flushes its connection here),
    // while every message stays queued.
    ::MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, 0);
}

}  // namespace utility::usystem
