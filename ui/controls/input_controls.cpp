/*
 * Turns a layout tag into a new control that the caller takes over, trying each known name in
 * turn; null is tested first because _wcsicmp needs a real string.
 */
#include "ui/controls/input_controls.h"

#include <cwchar>

#include "ui/controls/edit/edit_ui.h"
#include "ui/controls/richedit/rich_edit_ui.h"
#include "ui/controls/tab/tab_layout_ui.h"

namespace SkinUI {

CControlUI* CreateInputControl(const wchar_t* tag)
{
    if (tag == nullptr) {
        return nullptr;
    }
    if (_wcsicmp(tag, L"TabLayout") == 0) {
        return new CTabLayoutUI;
    }
    if (_wcsicmp(tag, L"Edit") == 0) {
        return new CEditUI;
    }
    if (_wcsicmp(tag, L"RichEdit") == 0) {
        return new CRichEditUI;
    }
    return nullptr;
}

}  // namespace SkinUI
