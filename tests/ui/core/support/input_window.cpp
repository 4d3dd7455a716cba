/*
 * Puts a row of controls into a real window so that tests can drive a manager with input. The
 * constructor builds the tree, attaches it to the host window's manager and hooks up the log and
 * the layout delegate; LayOut then places the controls when the root raises OnSize. Centre and
 * Screen together turn a control into a screen point, and TooltipOf finds a tooltip window through
 * its owner.
 */
#include "support/input_window.h"

#include <commctrl.h>

#include <string>

#include "support/hang_guard.h"
#include "ui/core/control/delegate.h"

namespace testing_support {

void* KeyProbe::LookupInterface(const wchar_t* name)
{
    if (name != nullptr && wcscmp(name, SkinUI::kUITabKeyOwner) == 0) {
        // The cast must come before the conversion to void*: with two base classes, the interface
        // part need not start at the object's own address.
        return static_cast<SkinUI::IUITabKeyOwner*>(this);
    }
    return ProbeControl::LookupInterface(name);
}

InputWindow::InputWindow(int width, int height, const std::vector<KeyProbe*>& row)
    : controls(row), host_(width, height)
{
    static int windows = 0;
    // The process id separates test processes running side by side, the counter the windows within
    // one process.
    title_ = L"manager input " + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++windows);
    SetWindowTextW(host_.hwnd(), title_.c_str());
    // Topmost and away from where the other test windows open.
    SetWindowPos(host_.hwnd(), HWND_TOPMOST, 760, 560, 0, 0, SWP_NOSIZE);
    root = new ProbeContainer;
    root->ApplyAttributeString(L"bkcolor=\"#FF808080\"");
    for (KeyProbe* control : controls) {
        root->Add(control);
    }
    host_.manager().AttachRoot(root);
    host_.manager().AddNotifier(&log);
    root->OnSize.Add(SkinUI::CDelegate<InputWindow, InputWindow>(this, &InputWindow::LayOut));
}

bool InputWindow::LayOut(void*)
{
    for (size_t i = 0; i < controls.size(); ++i) {
        // Controls 0, 1 and 2 start at x = 10, 80 and 150.
        const int left = 10 + 70 * static_cast<int>(i);
        controls[i]->SetBounds(RECT{left, 30, left + 60, 80}, false);
    }
    return true;
}

void InputWindow::Settle()
{
    for (int i = 0; i < 2; ++i) {
        host_.Repaint();
        host_.PumpUntilIdle(kEventHangGuardMs);
    }
}

POINT InputWindow::Screen(int x, int y) const
{
    POINT point = {x, y};
    ClientToScreen(host_.hwnd(), &point);
    return point;
}

POINT InputWindow::Centre(const SkinUI::CControlUI* control)
{
    const RECT& bounds = control->GetBounds();
    return POINT{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
}

HWND TooltipOf(HWND owner)
{
    struct Search {
        HWND owner;
        HWND found;
    } search = {owner, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto* search = reinterpret_cast<Search*>(data);
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            // The owner is checked as well as the class, since the thread may have tooltips that
            // belong to other windows.
            if (_wcsicmp(name, TOOLTIPS_CLASSW) == 0 && GetWindow(window, GW_OWNER) == search->owner) {
                search->found = window;
                // FALSE ends the enumeration at the first match; without a match, found stays
                // null.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace testing_support
