/*
 * Runs the native edit window that takes over from an edit box while the user types. Init builds
 * the window from the owner's settings, HandleMessage then routes its messages, OnTextChanged
 * copies edits back to the owner, and losing the focus closes the window. Destruction ends in
 * delete this, so the object has to come from new and must not be used once its window is gone.
 * owner_ turns null when the owner detaches, which is why the message paths test it.
 */
#include "ui/controls/edit/edit_wnd.h"

#include <string>

#include "ui/controls/edit/edit_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/ui_render.h"

namespace SkinUI {
namespace {

// With this value in nativeBackColor_, OnControlColor returns 0 and leaves the DC's colours alone.
constexpr DWORD kDefaultColorsMarker = 0xFFFFFFFF;

// COLORREF keeps red in the low byte, so the channels are repacked and alpha is dropped:
// 0xFF112233 becomes 0x00332211.
COLORREF ArgbToColorRef(DWORD argb) { return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }

}  // namespace

const wchar_t* CEditWnd::GetRegisteredClassName() const { return L"EditWnd"; }

const wchar_t* CEditWnd::GetSuperclassSource() const { return L"Edit"; }

RECT CEditWnd::CalcPosition() const
{
    RECT rect = owner_->GetBounds();
    const RECT padding = owner_->GetTextMargins();
    rect.left += padding.left;
    rect.top += padding.top;
    rect.right -= padding.right;
    rect.bottom -= padding.bottom;

    CUIManager* manager = owner_->GetOwnerManager();
    if (const UIFontRecord* font = manager->FontRecordById(owner_->GetFontIndex())) {
        const LONG textHeight = font->metrics.tmHeight;
        // Centres a one-line strip in the box: with top 0, bottom 30 and a font height of 16, the
        // strip runs from 7 to 23. A font as tall as the box or taller keeps the full height.
        if (textHeight < rect.bottom - rect.top) {
            rect.top += (rect.bottom - rect.top - textHeight) / 2;
            rect.bottom = rect.top + textHeight;
        }
    }

    for (CControlUI* ancestor = owner_->GetParentControl(); ancestor != nullptr;
         ancestor = ancestor->GetParentControl()) {
        if (!ancestor->IsShown()) {
            return RECT{0, 0, rect.right, 0};
        }
        const RECT content = ancestor->GetContentRect();
        // IntersectRect returns zero when nothing overlaps, so an edit scrolled out of an ancestor
        // gets the same zero-height rectangle as one under a hidden ancestor.
        if (!IntersectRect(&rect, &rect, &content)) {
            return RECT{0, 0, rect.right, 0};
        }
    }
    rect.right -= 1;
    return rect;
}

void CEditWnd::Init(CEditUI* owner)
{
    // Must be set before CalcPosition, which reads it, and before the window is created, since
    // WM_CREATE registers owner_ with the manager.
    owner_ = owner;
    CUIManager* manager = owner->GetOwnerManager();
    const RECT rect = CalcPosition();

    DWORD style = owner->extraNativeStyle_ | WS_CHILD | ES_AUTOHSCROLL;
    const UINT textStyle = owner->GetTextStyle();
    if (textStyle & DT_CENTER) {
        style |= ES_CENTER;
    } else if (textStyle & DT_RIGHT) {
        style |= ES_RIGHT;
    }
    if (owner->password_) {
        style |= ES_PASSWORD;
    }
    if (CreateInRect(manager->HostWindow(), nullptr, style, 0, rect) == nullptr) {
        // No native edit: the owner stays closed and shows its text.
        owner_->nativeEdit_ = nullptr;
        owner_ = nullptr;
        // The object no longer exists after this; the owner's cleared nativeEdit_ is what tells
        // others so.
        delete this;
        return;
    }
    HWND window = GetHWND();

    HFONT font = manager->FontById(owner->GetFontIndex());
    if (font == nullptr) {
        font = manager->DefaultFontRecord() != nullptr ? manager->DefaultFontRecord()->font : nullptr;
    }
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // This limits what the user can type, not the text set from code below.
    SendMessageW(window, EM_LIMITTEXT, static_cast<WPARAM>(owner->maxChar_), 0);
    if (owner->password_) {
        SendMessageW(window, EM_SETPASSWORDCHAR, static_cast<WPARAM>(owner->passwordChar_), 0);
    }
    // Done while initialized_ is still false, so the change notification this sets off is dropped
    // by OnTextChanged and no "textchanged" is raised for text the owner already has.
    SetWindowTextW(window, owner->text_.GetData());
    SendMessageW(window, EM_SETMODIFY, FALSE, 0);
    SendMessageW(window, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(0, 0));
    EnableWindow(window, owner->IsUsable());
    SendMessageW(window, EM_SETREADONLY, owner->readOnly_ ? TRUE : FALSE, 0);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    SetFocus(window);

    const int length = GetWindowTextLengthW(window);
    // "abc" is selected from 0 to 3 with auto-select; without it the caret goes to 3, behind the
    // last character.
    if (owner->autoSelectAll_) {
        SendMessageW(window, EM_SETSEL, 0, length == 0 ? 1 : length);
    } else {
        SendMessageW(window, EM_SETSEL, length, length);
    }
    // From here on, changes in the window are copied to the owner.
    initialized_ = true;
}

bool CEditWnd::IsLayered() const
{
    return owner_ != nullptr && owner_->GetOwnerManager() != nullptr && owner_->GetOwnerManager()->UsesLayeredWindow();
}

LRESULT CEditWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    CUIManager* manager = owner_ != nullptr ? owner_->GetOwnerManager() : nullptr;
    switch (message) {
    case WM_CREATE:
        if (manager != nullptr) {
            manager->RegisterNativeWindow(owner_, GetHWND());
        }
        // The timer runs for both window kinds, but caretVisible_ only matters to
        // PaintLayeredCaret.
        SetTimer(GetHWND(), kCaretTimerId, GetCaretBlinkTime(), nullptr);
        break;
    case WM_KILLFOCUS:
        return OnKillFocus(wParam, lParam);
    case kReflectedCommand:
        // The notification code sits in the high word of wParam. EN_CHANGE carries the text back
        // to the owner, while EN_UPDATE only asks for a redraw.
        if (HIWORD(wParam) == EN_CHANGE) {
            return OnTextChanged();
        }
        if (HIWORD(wParam) == EN_UPDATE) {
            InvalidateRect(GetHWND(), nullptr, FALSE);
        }
        return 0;
    case WM_KEYDOWN:
        // Enter becomes a "return" notification and goes no further, so the native edit does not
        // act on it.
        if (wParam == VK_RETURN) {
            if (manager != nullptr) {
                manager->RaiseNotification(owner_, L"return", 0, 0, false);
            }
            return 0;
        }
        break;
    case WM_CHAR:
        // The character the Enter key translates to: the native edit never
        // sees Enter at all (it would only beep).
        if (wParam == VK_RETURN) {
            return 0;
        }
        break;
    // Windows asks for colours with the static message when an edit is read-only or disabled, so
    // both go the same way.
    case kReflectedColorEdit:
    case kReflectedColorStatic:
        return OnControlColor(reinterpret_cast<HDC>(wParam));
    case WM_PAINT:
        if (IsLayered() && manager != nullptr) {
            manager->RegisterNativeWindow(owner_, GetHWND());
        }
        break;
    case WM_PRINT: {
        // The edit prints itself first, so that the caret drawn afterwards lies on top.
        const LRESULT result = CWindowWnd::HandleMessage(message, wParam, lParam);
        if (IsLayered()) {
            PaintLayeredCaret(reinterpret_cast<HDC>(wParam));
        }
        return result;
    }
    case WM_TIMER:
        if (wParam == kCaretTimerId) {
            caretVisible_ = !caretVisible_;
            InvalidateRect(GetHWND(), nullptr, FALSE);
            return 0;
        }
        break;
    default:
        break;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

void CEditWnd::PaintLayeredCaret(HDC dc)
{
    // owner_ needs no test here: WM_PRINT calls this only when IsLayered is true, and that
    // requires an owner.
    if (!owner_->IsUsable() || !caretVisible_) {
        return;
    }
    POINT caret = {0, 0};
    GetCaretPos(&caret);
    RECT client = {0, 0, 0, 0};
    GetClientRect(GetHWND(), &client);
    CUIRender::StrokeLine(dc, RECT{caret.x, caret.y, caret.x, caret.y + (client.bottom - client.top)}, 1,
                          owner_->caretColor_, PS_SOLID);
}

// The returned brush stays owned by backBrush_, which keeps it alive while the system paints with
// it; a caller must not delete it. An opaque colour such as 0xFFFF0000 makes a solid brush that is
// kept, while 0x80FF0000, with alpha below 0xFF, gets a new pattern brush at each call.
LRESULT CEditWnd::OnControlColor(HDC dc)
{
    if (owner_ == nullptr) {
        return 0;
    }
    CUIManager* manager = owner_->GetOwnerManager();
    if (IsLayered() && !manager->IsPaintInProgress()) {
        manager->RegisterNativeWindow(owner_, GetHWND());
    }
    const DWORD color = owner_->nativeBackColor_;
    if (color == kDefaultColorsMarker) {
        return 0;
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ArgbToColorRef(owner_->GetEnabledTextColor()));
    if ((color >> 24) < 0xFF) {
        // See-through: a brush of what the window paints under the edit,
        // tinted with the colour; rebuilt each time since that changes.
        const RECT under = manager->WindowRectInClient(GetHWND());
        ScopedBitmap picture(CUIRender::RenderControlToBitmap(manager, under, owner_, color));
        backBrush_.reset(picture ? CreatePatternBrush(picture.get()) : nullptr);
    } else if (!backBrush_) {
        backBrush_.reset(CreateSolidBrush(ArgbToColorRef(color)));
    }
    return reinterpret_cast<LRESULT>(backBrush_.get());
}

LRESULT CEditWnd::OnTextChanged()
{
    if (!initialized_ || owner_ == nullptr) {
        return 0;
    }
    HWND window = GetHWND();
    // One more for the terminator: "abc" needs a buffer of 4, and GetWindowTextW counts the
    // terminator in its limit.
    const int length = GetWindowTextLengthW(window) + 1;
    std::wstring buffer(static_cast<size_t>(length), L'\0');
    GetWindowTextW(window, &buffer[0], length);
    const bool wasEmpty = owner_->text_.IsEmptyText();
    owner_->text_ = buffer.c_str();
    // The tip is painted by the owner around the native edit too (its
    // descenders reach below it): when it appears or goes, repaint.
    const bool tipToggled = wasEmpty != owner_->text_.IsEmptyText() && !owner_->emptyTipText_.IsEmptyText();
    CUIManager* manager = owner_->GetOwnerManager();
    if (manager != nullptr) {
        manager->RaiseNotification(owner_, L"textchanged", 0, 0, false);
        // A layered window repaints the owner after each change; otherwise only a toggled tip
        // does, as when "" becomes "a" and a tip is set.
        if (manager->UsesLayeredWindow() || tipToggled) {
            owner_->RequestRepaint();
        }
    }
    return 0;
}

LRESULT CEditWnd::OnKillFocus(WPARAM wParam, LPARAM lParam)
{
    HWND window = GetHWND();
    const LRESULT result = DefWindowProcW(window, WM_KILLFOCUS, wParam, lParam);
    CUIManager* manager = owner_ != nullptr ? owner_->GetOwnerManager() : nullptr;
    // The host is told that the focus has left, unless the host itself is what receives it.
    if (manager != nullptr && reinterpret_cast<HWND>(wParam) != manager->HostWindow()) {
        SendMessageW(manager->HostWindow(), WM_KILLFOCUS, wParam, lParam);
    }
    // Must come last: closing destroys the window within this call and deletes the object, so only
    // the local result is used afterwards.
    SendMessageW(window, WM_CLOSE, 0, 0);
    return result;
}

// The owner is told before the object goes: its nativeEdit_ is cleared so that it cannot reach
// freed memory. A detached owner is skipped, and delete this has to stay the last statement.
void CEditWnd::AfterWindowDestroyed(HWND window)
{
    backBrush_.reset();
    if (owner_ != nullptr) {
        owner_->RequestRepaint();
        if (CUIManager* manager = owner_->GetOwnerManager()) {
            manager->UnregisterNativeWindow(window);
        }
        owner_->nativeEdit_ = nullptr;
    }
    delete this;
}

}  // namespace SkinUI
