/*
 * Creates the text services behind the text box and carries settings and text to them. Setters
 * store their value in the control first and pass it on if a host exists, so attributes may arrive
 * before or after initialisation. InitializeHook runs its work once, building the host from the
 * style and text gathered so far and then joining the manager's message filters, which the
 * destructor leaves again. Text travels as rich-edit messages through SendMessageResult, which
 * answers 0 while there is no host.
 */
#include "ui/controls/richedit/rich_edit_ui.h"

#include <cwchar>
#include <vector>

#include "ui/controls/common/attribute_values.h"
#include "ui/controls/richedit/txt_win_host.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {

CRichEditUI::CRichEditUI() = default;

CRichEditUI::~CRichEditUI()
{
    // Out of the member first: the host's last release can still call back
    // into this control, which must then see no host.
    utility::ScopedComPtr<CTxtWinHost> host = std::move(host_);
    host.reset();
    // The manager holds a plain pointer to this filter, so it must be taken out before the object
    // is gone.
    if (manager_ != nullptr) {
        manager_->UnregisterMessageFilter(this);
    }
}

const wchar_t* CRichEditUI::GetTypeName() const { return L"RichEdit"; }

void* CRichEditUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr && wcscmp(name, L"RichEdit") == 0) {
        return this;
    }
    // The cast matters: with several base classes the IUITabKeyOwner part lies at another address
    // than the control, and a void pointer cannot be adjusted by the caller afterwards.
    if (name != nullptr && wcscmp(name, kUITabKeyOwner) == 0) {
        return static_cast<IUITabKeyOwner*>(this);
    }
    return CContainerUI::LookupInterface(name);
}

UINT CRichEditUI::GetBehaviorFlags() const
{
    // A control that is not usable offers neither a cursor nor a tab stop. A usable one always
    // wants cursor events, but is a tab stop only if it accepts the keyboard.
    if (!IsUsable()) {
        return 0;
    }
    return kUIBehaviorWantsSetCursor | (AcceptsKeyboard() ? kUIBehaviorTabStop : 0u);
}

// Goes past CContainerUI on purpose of size: the plain control measurement is used, whatever
// children are present.
SIZE CRichEditUI::MeasureSize(SIZE available) { return CControlUI::MeasureSize(available); }

void CRichEditUI::InitializeHook()
{
    if (initialized_) {
        return;
    }
    // Set before the host is created, so a failed creation is not tried again on a later call.
    initialized_ = true;
    // The creation record stands in for the one a native edit window would receive: it brings the
    // style bits collected by ApplyAttribute and the text stored by SetDisplayText while no host
    // existed.
    CREATESTRUCTW creation = {};
    creation.style = static_cast<LONG>(style_);
    creation.lpszName = text_.GetData();
    host_.reset(CTxtWinHost::Create(this, &creation));
    if (!host_) {
        return;
    }
    if (transparent_) {
        host_.get()->SetTransparent(true);
    }
    ITextServices* services = host_.get()->TextServices();
    LRESULT ignored = 0;
    // An lParam of 0 turns off the language options, among them automatic font and keyboard
    // switching.
    services->TxSendMessage(EM_SETLANGOPTIONS, 0, 0, &ignored);
    // The text services report changes only for an event mask that asks for
    // them; without ENM_CHANGE no "textchanged" would ever be raised.
    LRESULT mask = 0;
    services->TxSendMessage(EM_GETEVENTMASK, 0, 0, &mask);
    // The old mask is read first and ENM_CHANGE is added to it, so events that were already asked
    // for stay on.
    services->TxSendMessage(EM_SETEVENTMASK, 0, mask | ENM_CHANGE, &ignored);
    host_.get()->ActivateInPlace(nullptr);
    if (manager_ != nullptr) {
        manager_->RegisterMessageFilter(this);
        // A layered window does not show the system caret, so the control draws its own and needs
        // a timer at the system blink rate. HandleEvent recognises the timer by kCaretTimerId.
        if (manager_->UsesLayeredWindow()) {
            manager_->StartTimer(this, kCaretTimerId, GetCaretBlinkTime());
        }
    }
}

LRESULT CRichEditUI::SendMessageResult(UINT message, WPARAM wParam, LPARAM lParam) const
{
    LRESULT result = 0;
    if (host_) {
        host_.get()->TextServices()->TxSendMessage(message, wParam, lParam, &result);
    }
    return result;
}

LRESULT CRichEditUI::SelectRange(LONG start, LONG end)
{
    // A range of 0 to -1 selects the whole text; SetDisplayText relies on this.
    CHARRANGE range = {start, end};
    return SendMessageResult(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

LRESULT CRichEditUI::ReplaceSelection(const wchar_t* text, bool canUndo)
{
    return SendMessageResult(EM_REPLACESEL, canUndo ? TRUE : FALSE, reinterpret_cast<LPARAM>(text));
}

int CRichEditUI::TextLength() const
{
    GETTEXTLENGTHEX request = {GTL_DEFAULT, 1200};
    return static_cast<int>(SendMessageResult(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&request), 0));
}

CUIString CRichEditUI::GetDisplayText() const
{
    if (!host_) {
        return CUIString();
    }
    // The length request and the copy request below name the same code page, so the count fits the
    // text that is copied.
    const int length = TextLength();
    if (length <= 0) {
        return CUIString();
    }
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
    GETTEXTEX request = {};
    // The size is given in bytes and includes the terminator: 5 characters need a buffer of 6 wide
    // characters, so cb is 12.
    request.cb = static_cast<DWORD>((length + 1) * sizeof(wchar_t));
    request.flags = GT_DEFAULT;
    request.codepage = 1200;
    SendMessageResult(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&request), reinterpret_cast<LPARAM>(buffer.data()));
    // Guarantees a terminated string for the CUIString constructor, whatever was copied.
    buffer.back() = L'\0';
    return CUIString(buffer.data());
}

void CRichEditUI::SetDisplayText(const wchar_t* text)
{
    // Kept even without a host, because InitializeHook passes it on as the initial text. A null
    // pointer counts as empty text.
    text_ = text != nullptr ? text : L"";
    if (!host_) {
        return;
    }
    // Replaces everything by selecting all and overwriting the selection, without leaving an undo
    // step.
    SelectRange(0, -1);
    ReplaceSelection(text_.GetData(), false);
}

void CRichEditUI::SetTransparentBack(bool transparent)
{
    transparent_ = transparent;
    if (host_) {
        host_.get()->SetTransparent(transparent);
    }
}

void CRichEditUI::SetRichText(bool rich)
{
    rich_ = rich;
    if (host_) {
        host_.get()->SetRichText(rich);
    }
}

void CRichEditUI::SetFontIndex(int index)
{
    fontIndex_ = index;
    // The index is stored in any case, but it takes the manager to turn it into a font handle for
    // the host.
    if (host_ && manager_ != nullptr) {
        host_.get()->SetFont(manager_->FontById(index));
    }
}

void CRichEditUI::SetTextColorValue(DWORD color)
{
    textColor_ = color;
    if (host_) {
        host_.get()->SetColor(color);
    }
}

void CRichEditUI::SetTextMargins(int left, int top, int right, int bottom)
{
    textPadding_ = RECT{left, top, right, bottom};
    RequestRepaint();
}

void CRichEditUI::ApplyAttribute(const wchar_t* name, const wchar_t* value)
{
    using namespace attribute_values;
    // The comparisons below need real strings, so null arguments go straight to the base class.
    if (name == nullptr || value == nullptr) {
        CContainerUI::ApplyAttribute(name, value);
        return;
    }
    const bool isTrue = IsTrue(value);
    if (wcscmp(name, L"vscrollbar") == 0) {
        // A true value adds bits; any other value adds 0 and leaves the style as it is. The
        // container gets the attribute too, since its scroll bars are the ones shown.
        style_ |= isTrue ? static_cast<DWORD>(WS_VSCROLL | ES_DISABLENOSCROLL) : 0u;
        CContainerUI::ApplyAttribute(name, value);
    } else if (wcscmp(name, L"autovscroll") == 0) {
        style_ |= isTrue ? static_cast<DWORD>(ES_AUTOVSCROLL) : 0u;
        CContainerUI::ApplyAttribute(name, value);
    } else if (wcscmp(name, L"hscrollbar") == 0) {
        style_ |= isTrue ? static_cast<DWORD>(WS_HSCROLL | ES_DISABLENOSCROLL) : 0u;
        CContainerUI::ApplyAttribute(name, value);
    } else if (wcscmp(name, L"autohscroll") == 0) {
        style_ |= isTrue ? static_cast<DWORD>(ES_AUTOHSCROLL) : 0u;
    } else if (wcscmp(name, L"wanttab") == 0) {
        SetKeepsTabKey(isTrue);
    } else if (wcscmp(name, L"wantreturn") == 0) {
        SetKeepsReturnKey(isTrue);
    } else if (wcscmp(name, L"wantctrlreturn") == 0) {
        SetKeepsCtrlReturnKey(isTrue);
    } else if (wcscmp(name, L"transparent") == 0) {
        SetTransparentBack(isTrue);
    } else if (wcscmp(name, L"rich") == 0) {
        SetRichText(isTrue);
    } else if (wcscmp(name, L"multiline") == 0) {
        // ES_MULTILINE is on from the start, so only the exact word "false" has an effect here.
        if (wcscmp(value, L"false") == 0) {
            style_ &= ~static_cast<DWORD>(ES_MULTILINE);
        }
    } else if (wcscmp(name, L"readonly") == 0) {
        if (isTrue) {
            style_ |= ES_READONLY;
            readOnly_ = true;
        }
    } else if (wcscmp(name, L"password") == 0) {
        style_ |= isTrue ? static_cast<DWORD>(ES_PASSWORD) : 0u;
    } else if (wcscmp(name, L"align") == 0) {
        // The three tests run one after another on the same value, so the last match wins: "center
        // right" first sets ES_CENTER, then clears it and ends with ES_RIGHT.
        if (wcsstr(value, L"left") != nullptr) {
            style_ &= ~static_cast<DWORD>(ES_CENTER | ES_RIGHT);
        }
        if (wcsstr(value, L"center") != nullptr) {
            style_ = (style_ & ~static_cast<DWORD>(ES_RIGHT)) | ES_CENTER;
        }
        if (wcsstr(value, L"right") != nullptr) {
            style_ = (style_ & ~static_cast<DWORD>(ES_CENTER)) | ES_RIGHT;
        }
    } else if (wcscmp(name, L"font") == 0) {
        SetFontIndex(ToInt(value));
    } else if (wcscmp(name, L"textcolor") == 0) {
        SetTextColorValue(ToColorAfterBlanks(value));
    } else if (wcscmp(name, L"textpadding") == 0) {
        // Starts at zero so that a margin the list does not fill stays 0. The order is left, top,
        // right, bottom.
        int padding[4] = {0, 0, 0, 0};
        ToIntList(value, padding, 4);
        SetTextMargins(padding[0], padding[1], padding[2], padding[3]);
    } else {
        CContainerUI::ApplyAttribute(name, value);
    }
}

}  // namespace SkinUI
