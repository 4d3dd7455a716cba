/*
 * Styles the buttons of a message box's bottom row and lets the box recognise them. The
 * constructor takes over the descriptor and sets text, layout attributes and state images from it;
 * LookupInterface later hands the box the object whose descriptor holds the click action.
 */
#include "downloader/app/msg/selection_ui.h"

#include <cwchar>

namespace msg {
namespace {

struct ButtonImages {
    const wchar_t* normal;
    const wchar_t* hover;
    const wchar_t* pushed;
};

constexpr ButtonImages kPrimaryImages = {
    L"file='common9\\btn_sure_normal.png' corner='6,6,6,6'",
    L"file='common9\\btn_sure_hover.png' corner='6,6,6,6'",
    L"file='common9\\btn_sure_pushed.png' corner='6,6,6,6'",
};

constexpr ButtonImages kSecondaryImages = {
    L"file='common9\\btn_cancel_normal.png' corner='6,6,6,6'",
    L"file='common9\\btn_cancel_hover.png' corner='6,6,6,6'",
    L"file='common9\\btn_cancel_pushed.png' corner='6,6,6,6'",
};

}  // namespace

CSelectionUI::CSelectionUI(MessageBoxButton button) : button_(std::move(button))
{
    // Read from the member, because the parameter has already been moved from.
    SetDisplayText(button_.text.c_str());
    ApplyAttribute(L"height", L"32");
    ApplyAttribute(L"valign", L"vcenter");
    ApplyAttribute(L"textpadding", L"20,0,20,0");
    ApplyAttribute(L"padding", L"10,0,10,0");
    ApplyAttribute(L"showcursor", L"true");
    ApplyAttribute(L"minwidthex", L"100");
    ApplyAttribute(L"font", L"1");
    ApplyAttribute(L"minwidth", L"108");
    ApplyAttribute(L"showhtml", L"true");
    const ButtonImages& images = button_.primary ? kPrimaryImages : kSecondaryImages;
    SetIdleImage(images.normal);
    SetHoverImage(images.hover);
    SetPressedImage(images.pushed);
    ApplyAttribute(L"textcolor", L"#FFFFFFFF");
}

CSelectionUI::~CSelectionUI() = default;

void* CSelectionUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr && std::wcscmp(name, kInterfaceName) == 0) {
        // The box casts this void pointer straight back to CSelectionUI, so exactly that type must
        // be returned. CSelectionUIRemote inherits the answer and is handled alike.
        return this;
    }
    return CButtonUI::LookupInterface(name);
}

}  // namespace msg
