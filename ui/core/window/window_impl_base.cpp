/*
 * Gives a window its default behaviour: it builds the controls from a layout on creation, passes
 * messages along a chain of handlers, and turns button clicks and the Escape key into window
 * commands. HandleMessage offers a message first to its specific handler, then to
 * HandleOtherMessage, then to the manager and finally to the base window class. HandleCreate
 * registers the object with the manager as message filter and notifier, and AfterWindowDestroyed
 * takes both back. Clicks come in through ReceiveNotification and reach HandleButtonClick by way
 * of the notification map.
 */
#include "ui/core/window/window_impl_base.h"

#include <memory>

#include "ui/core/builder/layout_builder.h"
#include "ui/core/control/control_ui.h"
#include "ui/core/window/ui_os_version.h"

namespace SkinUI {
namespace {

// The empty control name accepts clicks from any sender; HandleButtonClick then sorts them by
// name.
const UINotifyMapEntry kWindowImplEntries[] = {
    NotifyEntryForRecord(L"click", L"", &WindowImplBase::HandleButtonClick),
    NotifyTableEnd(),
};

}  // namespace

WindowImplBase::WindowImplBase() : osVersion_(&CUIOsVersion::Instance()) {}

WindowImplBase::~WindowImplBase() = default;

const wchar_t* WindowImplBase::GetSuperclassSource() const { return nullptr; }
UINT WindowImplBase::GetClassStyleBits() const { return CS_DBLCLKS; }

// Clearing the flag makes HandleMessage go on to its next stage, where the 0 returned here is
// dropped.
LRESULT WindowImplBase::DeclineMessage(bool& handled)
{
    handled = false;
    return 0;
}

void WindowImplBase::InitWindow() {}

LRESULT WindowImplBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    using Handler = LRESULT (WindowImplBase::*)(UINT, WPARAM, LPARAM, bool&);
    Handler handler = nullptr;
    switch (message) {
    case WM_CREATE: handler = &WindowImplBase::HandleCreate; break;
    case WM_DESTROY: handler = &WindowImplBase::OnDestroy; break;
    case WM_SIZE: handler = &WindowImplBase::OnSize; break;
    case WM_SETFOCUS: handler = &WindowImplBase::HandleSetFocus; break;
    case WM_KILLFOCUS: handler = &WindowImplBase::HandleKillFocus; break;
    case WM_CLOSE: handler = &WindowImplBase::HandleClose; break;
    case WM_GETMINMAXINFO: handler = &WindowImplBase::HandleGetMinMaxInfo; break;
    case WM_NCCALCSIZE: handler = &WindowImplBase::HandleNcCalcSize; break;
    case WM_NCHITTEST: handler = &WindowImplBase::HandleNcHitTest; break;
    case WM_NCPAINT: handler = &WindowImplBase::HandleNcPaint; break;
    case WM_NCACTIVATE: handler = &WindowImplBase::HandleNcActivate; break;
    case WM_KEYDOWN: handler = &WindowImplBase::HandleKeyDown; break;
    case WM_CHAR: handler = &WindowImplBase::HandleChar; break;
    case WM_SYSCOMMAND: handler = &WindowImplBase::HandleSysCommand; break;
    case WM_MOUSEMOVE: handler = &WindowImplBase::HandleMouseMove; break;
    case WM_LBUTTONDOWN: handler = &WindowImplBase::HandleLButtonDown; break;
    case WM_LBUTTONUP: handler = &WindowImplBase::HandleLButtonUp; break;
    case WM_MOUSEWHEEL: handler = &WindowImplBase::HandleMouseWheel; break;
    case WM_MOUSEHOVER: handler = &WindowImplBase::HandleMouseHover; break;
    default: break;
    }
    // Starts as true, so a specific handler that leaves the flag alone ends the message with its
    // result.
    bool handled = true;
    LRESULT result = 0;
    if (handler != nullptr) {
        result = (this->*handler)(message, wParam, lParam, handled);
        if (handled) {
            return result;
        }
    }
    // Starts as false for the catch-all, which has to set the flag itself to claim a message.
    handled = false;
    result = HandleOtherMessage(message, wParam, lParam, handled);
    if (handled) {
        return result;
    }
    if (manager_.HandleWindowMessage(message, wParam, lParam, result)) {
        return result;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

// Runs in a fixed order: adjust the style, bind the manager, build the layout, attach the root,
// then let InitWindow work on finished controls.
LRESULT WindowImplBase::HandleCreate(UINT, WPARAM, LPARAM, bool& handled)
{
    const HWND window = GetHWND();
    // Windows keeps using the old frame after a style change until SWP_FRAMECHANGED in the
    // SetWindowPos call below makes it recalculate.
    const LONG style = GetStyleWithoutCaption() | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    ::SetWindowLongW(window, GWL_STYLE, style);
    RECT client = {0, 0, 0, 0};
    ::GetClientRect(window, &client);
    ::SetWindowPos(window, nullptr, client.left, client.top, client.right - client.left,
                   client.bottom - client.top, SWP_FRAMECHANGED);

    // The builder receives the manager, so the window is bound to it before any control is
    // created.
    manager_.BindWindow(window, nullptr);
    manager_.AddPreMessageFilter(this);

    CControlUI* root = nullptr;
    {
        CLayoutBuilder builder;
        root = builder.Create(CUIStringOrId(GetLayoutFileName()), nullptr, this, &manager_);
        if (root == nullptr) {
            constexpr int kErrorTextSize = 1024;
            auto location = std::make_unique<wchar_t[]>(kErrorTextSize);
            auto message = std::make_unique<wchar_t[]>(kErrorTextSize);
            // Both texts are fetched while the builder that holds the error is still in scope.
            builder.ErrorLocation(location.get(), kErrorTextSize);
            builder.ErrorMessage(message.get(), kErrorTextSize);
            ReportLayoutFailure(location.get(), message.get());
            // A failed WM_CREATE destroys the window (and unhooks it from the
            // manager); the ended message loop lets the program shut down
            // the ordinary way instead of vanishing mid-message.
            ::PostQuitMessage(kLayoutFailureExitCode);
            handled = true;
            return -1;
        }
        manager_.AttachRoot(root);
        manager_.AddNotifier(this);
        // Looks controls up by name, so it must follow AttachRoot. Running before InitWindow, it
        // lets that method see the reduced window size.
        RemoveShadowMarginOnWindows11();
        InitWindow();
    }
    handled = true;
    return 0;
}

void WindowImplBase::ReportLayoutFailure(const wchar_t* location, const wchar_t* message)
{
    CUIString text(L"load resource errr. location:");
    text += location;
    text += L" msg:";
    text += message;
    ::MessageBoxW(nullptr, text.GetData(), L"SkinUI", MB_ICONERROR);
}

// Clears the padding of the known outer layouts and makes the window smaller by a matching amount.
// Without a layout of these names the window keeps its size.
void WindowImplBase::RemoveShadowMarginOnWindows11()
{
    if (!osVersion_->IsWindows11()) {
        return;
    }
    constexpr int kShadowShrinkSingle = 40;
    constexpr int kShadowShrinkNested = 36;
    const RECT noMargin = {0, 0, 0, 0};
    int shrink = 0;
    if (CControlUI* single = manager_.ControlByName(L"rootLayout_nimbral")) {
        single->SetPaddingRect(noMargin);
        shrink = kShadowShrinkSingle;
    } else {
        // Both layouts may exist and both lose their padding, but the shrink is assigned, not
        // added: it stays 36.
        for (const wchar_t* name : {L"clientContentLayout", L"rootLayout"}) {
            if (CControlUI* layout = manager_.ControlByName(name)) {
                layout->SetPaddingRect(noMargin);
                shrink = kShadowShrinkNested;
            }
        }
    }
    if (shrink == 0) {
        return;
    }
    if (CUIManager::IsScalingEnabled()) {
        // The cast drops the fraction: 36 at a factor of 1.25 gives 45, at 1.1 it gives 39.
        shrink = static_cast<int>(static_cast<float>(shrink) * CUIManager::ScaleFactor());
    }
    // An 800 by 600 window with a shrink of 40 becomes 760 by 560. SWP_NOMOVE makes the zero
    // position count for nothing.
    RECT frame = {0, 0, 0, 0};
    ::GetWindowRect(GetHWND(), &frame);
    ::SetWindowPos(GetHWND(), nullptr, 0, 0, frame.right - frame.left - shrink, frame.bottom - frame.top - shrink,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

void WindowImplBase::AfterWindowDestroyed(HWND)
{
    manager_.RemovePreMessageFilter(this);
    manager_.RemoveNotifier(this);
    // There is no root from HandleCreate when the layout could not be built, hence the test.
    if (CControlUI* root = manager_.RootControl()) {
        manager_.ForgetControl(root);
    }
}

const UINotifyMap* WindowImplBase::GetNotifyMapTable() const
{
    // The qualified call fetches the base class's map directly; a virtual call would re-enter this
    // function while the static is being initialised. The map is built once, on the first call.
    static const UINotifyMap map = {CNotifyPump::GetNotifyMapTable(), kWindowImplEntries};
    return &map;
}

void WindowImplBase::ReceiveNotification(UINotifyRecord& record) { RouteNotification(record); }

LRESULT WindowImplBase::FilterMessage(UINT message, WPARAM wParam, LPARAM, bool&)
{
    if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        return HandleDefaultKey(static_cast<UINT>(wParam));
    }
    return 0;
}

CControlUI* WindowImplBase::CreateControl(const wchar_t*) { return nullptr; }

// Escape posts a close and reports 1. Return reports 0, the same answer FilterMessage gives for
// messages it does not look at.
LRESULT WindowImplBase::HandleDefaultKey(UINT key)
{
    if (key == VK_ESCAPE) {
        PostClose(1);
        return 1;
    }
    return 0;
}

// Acts on four fixed button names and ignores clicks from other senders. The size buttons use the
// system menu's WM_SYSCOMMAND codes, while closebtn posts a close with the same value as Escape.
void WindowImplBase::HandleButtonClick(UINotifyRecord& record)
{
    const CUIString name = NotifySenderName(record);
    if (name == L"closebtn") {
        PostClose(1);
    } else if (name == L"minbtn") {
        SendToWindow(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (name == L"maxbtn") {
        SendToWindow(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    } else if (name == L"restorebtn") {
        SendToWindow(WM_SYSCOMMAND, SC_RESTORE, 0);
    }
}

// WS_CAPTION combines WS_BORDER and WS_DLGFRAME, so clearing it removes those border bits along
// with the title bar.
LONG WindowImplBase::GetStyleWithoutCaption() const
{
    return ::GetWindowLongW(GetHWND(), GWL_STYLE) & ~WS_CAPTION;
}

// Generates the handlers that have nothing to do themselves. Each one declines, so input such as
// mouse moves and key presses travels on through HandleMessage to the manager, which is asked only
// after these handlers.
#define SKINUI_DECLINING_HANDLER(name)                                              \
    LRESULT WindowImplBase::name(UINT, WPARAM, LPARAM, bool& handled)               \
    {                                                                               \
        return DeclineMessage(handled);                                             \
    }
SKINUI_DECLINING_HANDLER(HandleClose)
SKINUI_DECLINING_HANDLER(OnDestroy)
SKINUI_DECLINING_HANDLER(HandleMouseWheel)
SKINUI_DECLINING_HANDLER(HandleMouseHover)
SKINUI_DECLINING_HANDLER(HandleChar)
SKINUI_DECLINING_HANDLER(HandleKeyDown)
SKINUI_DECLINING_HANDLER(HandleKillFocus)
SKINUI_DECLINING_HANDLER(HandleSetFocus)
SKINUI_DECLINING_HANDLER(HandleLButtonDown)
SKINUI_DECLINING_HANDLER(HandleLButtonUp)
SKINUI_DECLINING_HANDLER(HandleMouseMove)
SKINUI_DECLINING_HANDLER(HandleOtherMessage)
#undef SKINUI_DECLINING_HANDLER

}  // namespace SkinUI
