// Hover, mouse leave and the tooltip of the control under the mouse.
#include "ui/core/manager/ui_manager.h"

#include <windowsx.h>

#include "ui/core/control/control_ui.h"

namespace SkinUI {

void CUIManager::HideTooltip()
{
    if (tooltipWindow_ != nullptr) {
        SendMessageW(tooltipWindow_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&toolInfo_));
    }
}

bool CUIManager::HandleMouseHover(LPARAM lParam)
{
    if (root_ == nullptr) {
        return false;
    }
    mouseTracking_ = false;
    const POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    CControlUI* control = ControlAtPoint(point);
    if (control == nullptr) {
        return false;
    }
    if (hover_ != nullptr) {
        SendEvent(hover_, MakeEvent(kUIEventMouseHover, hover_, 0, lParam));
    }
    CUIString tip = control->GetTipText();
    if (tip.IsEmptyText()) {
        return true;
    }
    ResolveLanguageText(tip);
    // The tooltip keeps a pointer to the text until the next update.
    tooltipText_ = tip;
    toolInfo_ = {};
    toolInfo_.cbSize = sizeof(toolInfo_);
    toolInfo_.uFlags = TTF_IDISHWND;
    toolInfo_.hwnd = window_;
    toolInfo_.uId = reinterpret_cast<UINT_PTR>(window_);
    toolInfo_.hinst = ModuleInstance();
    toolInfo_.lpszText = const_cast<wchar_t*>(tooltipText_.GetData());
    toolInfo_.rect = control->GetBounds();
    if (tooltipWindow_ == nullptr) {
        // The class is comctl32's, registered once that DLL is loaded: a
        // program that delay-loads it has not necessarily loaded it yet.
        const INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_BAR_CLASSES};
        InitCommonControlsEx(&classes);
        tooltipWindow_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                                         ModuleInstance(), nullptr);
        if (tooltipWindow_ == nullptr) {
            return true;
        }
        SendMessageW(tooltipWindow_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&toolInfo_));
    }
    // The tip speaks in the window's current face; the system's tooltip face
    // may lack the glyphs of the skin's language.
    if (const HFONT font = DefaultFontRecord()->font) {
        SendMessageW(tooltipWindow_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    SendMessageW(tooltipWindow_, TTM_SETMAXTIPWIDTH, 0, control->GetTipWidth());
    SendMessageW(tooltipWindow_, TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&toolInfo_));
    SendMessageW(tooltipWindow_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&toolInfo_));
    return true;
}

void CUIManager::HandleMouseLeave()
{
    if (root_ == nullptr) {
        return;
    }
    HideTooltip();
    // Not only while the tracking is armed: WM_MOUSEHOVER disarms it, yet
    // the system still reports the leave, and the hover must end with it.
    // A window that is disabled, minimised or whose mouse another window
    // holds has the pointer no longer.
    POINT cursor;
    GetCursorPos(&cursor);
    RECT frame;
    GetWindowRect(window_, &frame);
    const HWND capture = GetCapture();
    const bool pointerIsOurs = !IsIconic(window_) && IsWindowEnabled(window_) && GetActiveWindow() == window_ &&
                               (capture == nullptr || capture == window_) && PtInRect(&frame, cursor) &&
                               SendMessageW(window_, WM_NCHITTEST, 0, MAKELPARAM(cursor.x, cursor.y)) == HTCLIENT;
    // Marked armed so that the move does not arm the tracking again: the
    // system would answer with another leave at once.
    mouseTracking_ = true;
    if (pointerIsOurs) {
        ScreenToClient(window_, &cursor);
        SendMessageW(window_, WM_MOUSEMOVE, 0, MAKELPARAM(cursor.x, cursor.y));
    } else {
        SendMessageW(window_, WM_MOUSEMOVE, 0, static_cast<LPARAM>(-1));
    }
    mouseTracking_ = false;
}

}  // namespace SkinUI
