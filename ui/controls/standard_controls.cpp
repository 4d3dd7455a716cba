/*
 * Maps layout tag names to control constructors and makes that mapping available to the layout
 * builders. RegisterStandardControls hands CreateStandardControl to the manager as a creator; when
 * called with a tag, it normalises the spelling, searches kStandardTags and runs the matching Make
 * instance.
 */
#include "ui/controls/standard_controls.h"

#include <algorithm>
#include <cwchar>

#include "ui/controls/activex/activex_ui.h"
#include "ui/controls/button/button_ui.h"
#include "ui/controls/container/trans_bk_container_ui.h"
#include "ui/controls/datetime/date_time_ui.h"
#include "ui/controls/gif/gif_anim_ui.h"
#include "ui/controls/input_controls.h"
#include "ui/controls/label/label_ui.h"
#include "ui/controls/list_controls.h"
#include "ui/controls/option/check_box_ui.h"
#include "ui/controls/progress/progress_ui.h"
#include "ui/controls/slider/slider_ui.h"
#include "ui/controls/text/text_ui.h"
#include "ui/controls/web/web_browser_ui.h"
#include "ui/core/builder/control_factory.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {
namespace {

// Gives every control class a factory of one common signature, so that the table can hold plain
// function pointers. Nothing here keeps the new object; it passes to the caller.
template <typename Control>
CControlUI* Make()
{
    return new Control();
}

struct StandardTag {
    const wchar_t* tag;
    CControlUI* (*make)();
};

constexpr StandardTag kStandardTags[] = {
    {L"Label", &Make<CLabelUI>},
    {L"Button", &Make<CButtonUI>},
    {L"Option", &Make<COptionUI>},
    {L"CheckBox", &Make<CCheckBoxUI>},
    {L"Progress", &Make<CProgressUI>},
    {L"Text", &Make<CTextUI>},
    {L"Slider", &Make<CSliderUI>},
    {L"Sliderex", &Make<CSliderExUI>},
    {L"DateTime", &Make<CDateTimeUI>},
    {L"GifAnim", &Make<CGifAnimUI>},
    {L"TransBkContainer", &Make<CTransBkContainerUI>},
    {L"ActiveX", &Make<CActiveXUI>},
    {L"WebBrowser", &Make<CWebBrowserUI>},
};

}  // namespace

CControlUI* CreateStandardControl(const wchar_t* tag)
{
    // The builder's own spelling rules decide what a tag stands for.
    const wchar_t* canonical = tag != nullptr ? CanonicalControlTag(tag) : nullptr;
    if (canonical == nullptr) {
        return nullptr;
    }
    for (const StandardTag& entry : kStandardTags) {
        // An exact comparison is enough because the tag is already in canonical spelling, which
        // the table entries must therefore use.
        if (wcscmp(canonical, entry.tag) == 0) {
            return entry.make();
        }
    }
    return nullptr;
}

void RegisterStandardControls()
{
    const auto& creators = CUIManager::ControlCreators();
    for (UIControlCreator creator : {&CreateStandardControl, &CreateInputControl}) {
        // Searching the manager's list before adding keeps a repeated call from registering the
        // same creator twice.
        if (std::find(creators.begin(), creators.end(), creator) == creators.end()) {
            CUIManager::AddControlCreator(creator);
        }
    }
    RegisterListControls();
}

}  // namespace SkinUI
