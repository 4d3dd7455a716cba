/*
 * Answers the calls that windowless text services make on their host. Questions about geometry,
 * formats, limits and style are answered from fields that Initialize and the setters fill.
 * Requests for painting, timers, capture and focus go to the owning control or to its window
 * manager, which is looked up afresh on each call and may be null. Caret handling spans several
 * calls: TxCreateCaret records a size, and TxSetCaretPos uses it to work out the areas to repaint.
 */
#include "ui/controls/richedit/txt_win_host.h"

#include "ui/controls/richedit/rich_edit_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/scroll/scroll_bar_ui.h"

namespace SkinUI {
namespace {

// {C5BDD8D0-D26E-11CE-A89E-00AA006CADC5}
constexpr IID kTextHostIid = {0xc5bdd8d0, 0xd26e, 0x11ce, {0xa8, 0x9e, 0x00, 0xaa, 0x00, 0x6c, 0xad, 0xc5}};

// A control may have no bar in a given direction, so null is accepted and ignored.
void ShowBar(CScrollBarUI* bar, bool show)
{
    if (bar != nullptr) {
        bar->SetShown(show);
    }
}

}  // namespace

HRESULT CTxtWinHost::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr) {
        return E_POINTER;
    }
    // Only these two identities are answered. Success adds a reference that the caller must
    // release; for any other interface the output is cleared, so no stale pointer is left in it.
    if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, kTextHostIid)) {
        AddRef();
        *object = this;
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// The count is a plain integer, so AddRef and Release must not run on several threads at once.
ULONG CTxtWinHost::AddRef() { return ++references_; }

ULONG CTxtWinHost::Release()
{
    // The count is copied to a local because the object may already be deleted when the result is
    // returned.
    const ULONG left = --references_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HDC CTxtWinHost::TxGetDC()
{
    CUIManager* manager = Manager();
    return manager != nullptr ? manager->DeviceContext() : nullptr;
}

// TxGetDC lends the manager's context without acquiring one, so there is nothing to give back and
// success is simply reported.
INT CTxtWinHost::TxReleaseDC(HDC) { return 1; }

WINBOOL CTxtWinHost::TxShowScrollBar(INT bar, WINBOOL show)
{
    const bool visible = show == 1;
    // SB_BOTH passes this test and the next, so one call can switch both bars.
    if (bar == SB_VERT || bar == SB_BOTH) {
        ShowBar(control_->GetVertScrollBar(), visible);
    }
    if (bar == SB_HORZ || bar == SB_BOTH) {
        ShowBar(control_->GetHorzScrollBar(), visible);
    }
    return TRUE;
}

WINBOOL CTxtWinHost::TxEnableScrollBar(INT which, INT arrows)
{
    const bool vertical = which == SB_VERT || which == SB_BOTH;
    const bool horizontal = which == SB_HORZ || which == SB_BOTH;
    if (!vertical && !horizontal) {
        return TRUE;
    }
    // Each argument is true when that bar is asked for or already exists, so enabling one
    // direction does not drop the other. SB_VERT on a control with a horizontal bar passes true
    // twice.
    control_->ConfigureScrollBars(vertical || control_->GetVertScrollBar() != nullptr,
                                  horizontal || control_->GetHorzScrollBar() != nullptr);
    // With ESB_DISABLE_BOTH the bars are still configured above, but this method does not show
    // them.
    if (arrows != ESB_DISABLE_BOTH) {
        if (vertical) {
            ShowBar(control_->GetVertScrollBar(), true);
        }
        if (horizontal) {
            ShowBar(control_->GetHorzScrollBar(), true);
        }
    }
    return TRUE;
}

WINBOOL CTxtWinHost::TxSetScrollRange(INT bar, LONG minimum, INT maximum, WINBOOL)
{
    const LONG span = static_cast<LONG>(maximum) - minimum;
    CScrollBarUI* target = nullptr;
    LONG visible = 0;
    if (bar == SB_VERT) {
        target = control_->GetVertScrollBar();
        visible = clientRect_.bottom - clientRect_.top;
    } else if (bar == SB_HORZ) {
        target = control_->GetHorzScrollBar();
        visible = clientRect_.right - clientRect_.left;
    }
    // Reached with null for a direction the control has no bar for, and also for SB_BOTH, which
    // neither branch above matches.
    if (target == nullptr) {
        return TRUE;
    }
    // The bar's range is the distance the text can travel, not its full length: a span of 500 in a
    // client area 200 high gives 300. A span that exactly fits hides the bar.
    if (span > visible) {
        target->SetShown(true);
        target->SetValueRange(static_cast<int>(span - visible));
    } else {
        target->SetShown(false);
    }
    return TRUE;
}

WINBOOL CTxtWinHost::TxSetScrollPos(INT bar, INT position, WINBOOL)
{
    CScrollBarUI* target = bar == SB_VERT   ? control_->GetVertScrollBar()
                           : bar == SB_HORZ ? control_->GetHorzScrollBar()
                                            : nullptr;
    if (target != nullptr) {
        target->SetScrollValue(position, true);
    }
    return TRUE;
}

void CTxtWinHost::TxInvalidateRect(LPCRECT rect, WINBOOL)
{
    CUIManager* manager = Manager();
    if (manager == nullptr) {
        return;
    }
    // A null rectangle stands for the whole client area.
    RECT area = rect != nullptr ? *rect : clientRect_;
    manager->InvalidateArea(area);
}

void CTxtWinHost::TxViewChange(WINBOOL)
{
    if (control_->RepaintsOnViewChange()) {
        control_->RequestRepaint();
    }
}

WINBOOL CTxtWinHost::TxCreateCaret(HBITMAP bitmap, INT width, INT height)
{
    // GetCaretPos reports a position but no size, so the size is kept here for the repaint areas
    // in TxSetCaretPos.
    caretWidth_ = width;
    caretHeight_ = height;
    return ::CreateCaret(Window(), bitmap, width, height);
}

WINBOOL CTxtWinHost::TxShowCaret(WINBOOL show)
{
    caretShown_ = show != FALSE;
    return show ? ::ShowCaret(Window()) : ::HideCaret(Window());
}

// A layered window has the old and new caret areas repainted at each move. Otherwise only the old
// area is repainted, and only for the first move after NeedFreshCaret. In a layered window, a 2 by
// 16 caret going from (10, 5) to (30, 5) invalidates x 10 to 12 and x 30 to 32, both for y 5 to
// 21.
WINBOOL CTxtWinHost::TxSetCaretPos(INT x, INT y)
{
    CUIManager* manager = Manager();
    const bool layered = manager != nullptr && manager->UsesLayeredWindow();
    // The old position must be read before SetCaretPos below overwrites it.
    POINT old = {0, 0};
    ::GetCaretPos(&old);
    RECT oldCaret = {old.x, old.y, old.x + drawnCaretWidth_, old.y + drawnCaretHeight_};
    if (manager != nullptr) {
        if (layered) {
            manager->InvalidateArea(oldCaret);
        } else if (caretNeedsRefresh_) {
            manager->InvalidateArea(oldCaret);
            caretNeedsRefresh_ = false;
        }
        if (layered) {
            RECT newCaret = {x, y, x + caretWidth_, y + caretHeight_};
            manager->InvalidateArea(newCaret);
        }
    }
    // TxCreateCaret may change the size before the next move, so the size used at this position is
    // kept apart; the next call needs it to cover the old caret.
    drawnCaretWidth_ = caretWidth_;
    drawnCaretHeight_ = caretHeight_;
    return ::SetCaretPos(x, y);
}

WINBOOL CTxtWinHost::TxSetTimer(UINT timerId, UINT timeout)
{
    timerRunning_ = true;
    CUIManager* manager = Manager();
    // The timer is registered under the control and the id together, so TxKillTimer has to pass
    // the same pair.
    return manager != nullptr && manager->StartTimer(control_, static_cast<int>(timerId), timeout) ? TRUE : FALSE;
}

void CTxtWinHost::TxKillTimer(UINT timerId)
{
    if (CUIManager* manager = Manager()) {
        manager->StopTimer(control_, static_cast<int>(timerId));
    }
    timerRunning_ = false;
}

void CTxtWinHost::TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT) {}

void CTxtWinHost::TxSetCapture(WINBOOL capture)
{
    CUIManager* manager = Manager();
    if (manager == nullptr) {
        return;
    }
    if (capture) {
        manager->BeginMouseCapture();
    } else {
        manager->EndMouseCapture();
    }
    // Set only after a manager took the request: without one the early return leaves the value
    // that IsCaptured reports unchanged.
    captured_ = capture != FALSE;
}

void CTxtWinHost::TxSetFocus() { control_->TakeFocus(); }

void CTxtWinHost::TxSetCursor(HCURSOR cursor, WINBOOL) { ::SetCursor(cursor); }

WINBOOL CTxtWinHost::TxScreenToClient(LPPOINT point) { return ::ScreenToClient(Window(), point); }

WINBOOL CTxtWinHost::TxClientToScreen(LPPOINT point) { return ::ClientToScreen(Window(), point); }

HRESULT CTxtWinHost::TxActivate(LONG*) { return S_OK; }

HRESULT CTxtWinHost::TxDeactivate(LONG) { return S_OK; }

HRESULT CTxtWinHost::TxGetClientRect(LPRECT rect)
{
    *rect = clientRect_;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetViewInset(LPRECT rect)
{
    *rect = RECT{0, 0, 0, 0};
    return S_OK;
}

// Hands out a pointer to the host's own field, not a copy. The cast holds because CHARFORMAT2W
// begins with the members of CHARFORMATW, and cbSize tells the reader which of the two it has.
HRESULT CTxtWinHost::TxGetCharFormat(const CHARFORMATW** format)
{
    *format = reinterpret_cast<const CHARFORMATW*>(&charFormat_);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetParaFormat(const PARAFORMAT** format)
{
    *format = &paraFormat_;
    return S_OK;
}

COLORREF CTxtWinHost::TxGetSysColor(int index) { return ::GetSysColor(index); }

HRESULT CTxtWinHost::TxGetBackStyle(TXTBACKSTYLE* style)
{
    *style = transparent_ ? TXTBACK_TRANSPARENT : TXTBACK_OPAQUE;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetMaxLength(DWORD* length)
{
    *length = static_cast<DWORD>(maxLength_);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetScrollBars(DWORD* scrollBars)
{
    *scrollBars = editStyle_ & (WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_DISABLENOSCROLL);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetPasswordChar(TCHAR* character)
{
    *character = passwordChar_;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetAcceleratorPos(LONG* position)
{
    *position = acceleratorPos_;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetExtent(LPSIZEL extent)
{
    *extent = extent_;
    return S_OK;
}

HRESULT CTxtWinHost::OnTxCharFormatChange(const CHARFORMATW*) { return S_OK; }

HRESULT CTxtWinHost::OnTxParaFormatChange(const PARAFORMAT*) { return S_OK; }

// Collects the state from fields and edit styles, then cuts it down to the bits asked for: a mask
// of TXTBIT_READONLY can return that bit or 0, whatever else is set.
HRESULT CTxtWinHost::TxGetPropertyBits(DWORD mask, DWORD* bits)
{
    DWORD value = 0;
    value |= richText_ ? TXTBIT_RICHTEXT : 0;
    value |= (editStyle_ & ES_MULTILINE) ? TXTBIT_MULTILINE : 0;
    value |= (editStyle_ & ES_READONLY) ? TXTBIT_READONLY : 0;
    value |= (editStyle_ & ES_PASSWORD) ? TXTBIT_USEPASSWORD : 0;
    // The sense is reversed here: the style says to keep the selection visible, the property says
    // to hide it, so a missing ES_NOHIDESEL sets the bit.
    value |= (editStyle_ & ES_NOHIDESEL) ? 0 : TXTBIT_HIDESELECTION;
    value |= autoWordSelect_ ? TXTBIT_AUTOWORDSEL : 0;
    value |= wordWrap_ ? TXTBIT_WORDWRAP : 0;
    value |= allowBeep_ ? TXTBIT_ALLOWBEEP : 0;
    value |= saveSelection_ ? TXTBIT_SAVESELECTION : 0;
    *bits = value & mask;
    return S_OK;
}

HRESULT CTxtWinHost::TxNotify(DWORD code, void* data)
{
    // Resize requests are settled by the host and do not reach the control; other codes are passed
    // on to it.
    if (code == EN_REQUESTRESIZE) {
        if (data != nullptr) {
            const RECT& requested = static_cast<REQRESIZE*>(data)->rc;
            // The top left corner stays, and the requested right and bottom serve as width and
            // height: with left at 10, a requested right of 200 puts the new right edge at 210.
            // SetClientRect also reports the change to the services.
            SetClientRect(RECT{clientRect_.left, clientRect_.top, clientRect_.left + requested.right,
                               clientRect_.top + requested.bottom});
        }
        return S_OK;
    }
    control_->HandleTextNotify(code, data);
    return S_OK;
}

// No input context is offered, which is why the matching release has an empty body.
HIMC CTxtWinHost::TxImmGetContext() { return nullptr; }

void CTxtWinHost::TxImmReleaseContext(HIMC) {}

HRESULT CTxtWinHost::TxGetSelectionBarWidth(LONG* width)
{
    *width = selectionBarWidth_;
    return S_OK;
}

}  // namespace SkinUI
